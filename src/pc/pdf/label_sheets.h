#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel::pc {

// Sheets of labels: where each label lies on the page, in points from the
// page's top left corner, 72 to the inch.
//
// The program knows the common sheets by their makers' product codes, and
// reads the label-template files of Debian's glabels-data package where it
// is installed (<Template brand= part= size=|width= height= | equiv=>, its
// <Label-rectangle width= height= round=> with <Markup-margin size=> and one
// or more <Layout nx= ny= x0= y0= dx= dy=>; lengths in pt (no unit), in,
// mm, cm or pc). Labels of other shapes (round, elliptical, discs) are
// known by name and refused.

// Labels in rows and columns: `across` × `down`, the first one's corner at
// (x0, y0), the next across dx further, the next down dy further.
struct SheetLayout {
  int across = 0;
  int down = 0;
  double x0 = 0, y0 = 0, dx = 0, dy = 0;
};

struct LabelSheet {
  std::string brand;  // the maker, as its files spell it; may be empty
  std::string part;   // the maker's product code
  std::string description;
  double page_width = 0, page_height = 0;
  double label_width = 0, label_height = 0;
  double corner = 0;  // the radius of its rounded corners
  double margin = 0;  // from the label's edge to its text
  std::vector<SheetLayout> layouts;
  // Why the sheet cannot be printed on (a label shape other than a
  // rectangle); empty when it can.
  std::string refused;

  // "5160", or "Avery 5160" where a brand is given.
  std::string Name() const;
  // Labels on one page.
  int Count() const;
  // The top left corner of label n (from 0), counted across then down
  // within each layout, layout after layout.
  struct Corner {
    double x = 0, y = 0;
  };
  Corner LabelCorner(int n) const;
};

// The sheets the program knows without any file, in the maker's published
// measures.
std::span<const LabelSheet> BuiltInSheets();

// Where Debian's glabels-data package puts its templates.
constexpr const char* kTemplateDir = "/usr/share/libglabels-3.0/templates";

// The paper sizes of a paper-sizes file (<Paper-size id= width= height=>),
// and the sheets of one template file, with an `equiv=` sheet left with
// its part in `description` ("=PART") to be settled by SettleEquivalents.
// Empty, and why in *problem, when the text is not well-formed XML.
struct PaperSize {
  std::string id;
  double width = 0, height = 0;
};
std::vector<PaperSize> ReadPaperSizes(std::string_view xml, std::string* problem);
std::vector<LabelSheet> ReadTemplates(std::string_view xml, std::span<const PaperSize> papers,
                                      std::string* problem);
// Gives every `equiv=` sheet the geometry of the sheet of the same brand it
// names (following chains); one whose sheet is missing is dropped.
void SettleEquivalents(std::vector<LabelSheet>* sheets);

// Every sheet of the template files in `dir` (its paper-sizes.xml and its
// *-templates.xml), settled; nothing when there is no such directory. A
// file that cannot be read or parsed is skipped and named in *problems.
std::vector<LabelSheet> ReadTemplateDir(const std::string& dir, std::vector<std::string>* problems);

// The sheet the user named among the built-in ones, then the package's:
// without regard to case, the product code alone or after the brand
// ("5160", "avery 5160"). Nothing, and a line saying why in *problem, for
// an unknown name, a code that several makers use (name the brand), or a
// sheet of labels that are not rectangles.
std::optional<LabelSheet> FindSheet(std::string_view name, std::span<const LabelSheet> built_in,
                                    std::span<const LabelSheet> package, std::string* problem);

// `--sheet list`: every sheet, one a line: name, page size, labels across
// × down, label size. A package sheet of the same name as a built-in one
// is not listed twice.
std::string SheetList(std::span<const LabelSheet> built_in, std::span<const LabelSheet> package);

}  // namespace orvanel::pc
