/*
 * Holds label sheets, built in or read from XML template files, and finds one by name.
 * ReadTemplateDir reads the paper sizes first, since templates name their page by id, then each
 * template file through Parse and TemplateReader, and last settles the templates that only point
 * to another. A sheet that cannot be used stays in the list with the reason in refused, so that
 * FindSheet and SheetList can tell it. Lengths are kept in points and turn into inches or
 * millimetres only for display.
 */
#include "pc/pdf/label_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "pc/pdf/expat_calls.h"

namespace orvanel::pc {

namespace {

constexpr double kInch = 72;
constexpr double kMm = kInch / 25.4;
constexpr double kLetterWidth = 8.5 * kInch, kLetterHeight = 11 * kInch;
constexpr double kA4Width = 210 * kMm, kA4Height = 297 * kMm;
// A label's text keeps this far from its edge where the sheet says nothing.
constexpr double kDefaultMargin = kInch / 16;

// Takes inches and gives points; across and down are counts and stay as they are. For 5160 the
// width 2.625 becomes 189 points and x0, 3/16, becomes 13.5.
LabelSheet Letter(const char* part, const char* what, double w, double h, double margin, SheetLayout in) {
  return {"Avery",
          part,
          what,
          kLetterWidth,
          kLetterHeight,
          w * kInch,
          h * kInch,
          margin * kInch,
          margin * kInch,
          {{in.across, in.down, in.x0 * kInch, in.y0 * kInch, in.dx * kInch, in.dy * kInch}},
          ""};
}

LabelSheet A4(const char* part, const char* what, double w, double h, SheetLayout mm) {
  return {"Avery",
          part,
          what,
          kA4Width,
          kA4Height,
          w * kMm,
          h * kMm,
          1.5 * kMm,
          kDefaultMargin,
          {{mm.across, mm.down, mm.x0 * kMm, mm.y0 * kMm, mm.dx * kMm, mm.dy * kMm}},
          ""};
}

// The makers' sheets, measured as they publish them; the labels of each lie
// evenly on the page, as far from the right edge as from the left.
const std::vector<LabelSheet>& BuiltIn() {
  // Made at the first call and then kept, so spans of it stay valid. A row can be checked by
  // adding it up: for 5160, 3/16 + 2 * 2.75 + 2.625 is 8.3125 inches, which leaves 3/16 of the 8.5
  // at the right.
  static const std::vector<LabelSheet> kSheets = {
      Letter("5160", "Address labels, 30 a sheet", 2.625, 1, 1.0 / 16, {3, 10, 3.0 / 16, 0.5, 2.75, 1}),
      Letter("5161", "Address labels, 20 a sheet", 4, 1, 1.0 / 16, {2, 10, 5.0 / 32, 0.5, 4.1875, 1}),
      Letter("5162", "Address labels, 14 a sheet", 4, 4.0 / 3, 1.0 / 16,
             {2, 7, 5.0 / 32, 5.0 / 6, 4.1875, 4.0 / 3}),
      Letter("5163", "Shipping labels, 10 a sheet", 4, 2, 1.0 / 8, {2, 5, 5.0 / 32, 0.5, 4.1875, 2}),
      Letter("5164", "Shipping labels, 6 a sheet", 4, 10.0 / 3, 1.0 / 8,
             {2, 3, 5.0 / 32, 0.5, 4.1875, 10.0 / 3}),
      Letter("5167", "Return address labels, 80 a sheet", 1.75, 0.5, 1.0 / 16,
             {4, 20, 9.0 / 32, 0.5, 2.0625, 0.5}),
      A4("L7160", "Address labels, 21 a sheet", 63.5, 38.1, {3, 7, 7.21, 15.15, 66.04, 38.1}),
      A4("L7161", "Address labels, 18 a sheet", 63.5, 46.6, {3, 6, 7.21, 8.7, 66.04, 46.6}),
      A4("L7163", "Address labels, 14 a sheet", 99.1, 38.1, {2, 7, 4.65, 15.15, 101.6, 38.1}),
      A4("L7162", "Address labels, 16 a sheet", 99.1, 33.9, {2, 8, 4.65, 12.9, 101.6, 33.9}),
      A4("L7159", "Address labels, 24 a sheet", 63.5, 33.9, {3, 8, 7.21, 12.9, 66.04, 33.9}),
      A4("L7173", "Shipping labels, 10 a sheet", 99.1, 57, {2, 5, 4.65, 6, 101.6, 57}),
      A4("L7651", "Mini address labels, 65 a sheet", 38.1, 21.2, {5, 13, 4.75, 10.7, 40.6, 21.2}),
  };
  return kSheets;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// Lower case, blanks at the ends gone and runs of blanks made one.
std::string Normal(std::string_view text) {
  std::string out;
  for (char c : Lower(text)) {
    const bool blank = c == ' ' || c == '\t';
    // A blank is put out only after a nonblank, so at most one is left at the end for the step
    // after the loop: " Avery  5160 " becomes "avery 5160".
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out.push_back(blank ? ' ' : c);
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A length as the template files write it; NaN when it is not one.
double Length(const char* text) {
  if (text == nullptr) return NAN;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || !std::isfinite(value)) return NAN;
  // The unit may be in either case but must follow the number directly: 2.625in is 189 points,
  // while a blank before the unit gives NaN.
  const std::string unit = Lower(end);
  if (unit.empty() || unit == "pt") return value;
  if (unit == "in") return value * kInch;
  if (unit == "mm") return value * kMm;
  if (unit == "cm") return value * 10 * kMm;
  if (unit == "pc") return value * 12;
  return NAN;
}

int Whole(const char* text) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Zero stands for missing, malformed or out of range. The upper bound keeps across times down at
  // 100,000,000 or less, which fits an int.
  return *end == '\0' && value > 0 && value <= 10000 ? static_cast<int>(value) : 0;
}

// expat hands over names and values in turn, ended by a null pointer, hence the steps of two.
const char* Attr(const XML_Char** attrs, const char* name) {
  for (; *attrs != nullptr; attrs += 2)
    if (std::string_view(attrs[0]) == name) return attrs[1];
  return nullptr;
}

// Runs expat over the text with the handler's Start and End.
template <class Handler>
bool Parse(std::string_view xml, Handler* handler, std::string* problem) {
  const ExpatCalls* xml_calls = LoadExpat(problem);
  if (xml_calls == nullptr) return false;
  XML_Parser parser = xml_calls->ParserCreate(nullptr);
  if (parser == nullptr) {
    *problem = "out of memory";
    return false;
  }
  // The callbacks capture nothing, so that they convert to C function pointers; the handler
  // reaches them as user data.
  xml_calls->SetUserData(parser, handler);
  xml_calls->SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attrs) {
        static_cast<Handler*>(data)->Start(name, attrs);
      },
      [](void* data, const XML_Char* name) { static_cast<Handler*>(data)->End(name); });
  // The final 1 says that this is the whole text, so a document cut short is an error too.
  const bool ok = xml_calls->Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  // The error code and line are read from the parser, so this must come before ParserFree.
  if (!ok)
    *problem = std::string(xml_calls->ErrorString(xml_calls->GetErrorCode(parser))) + " at line " +
               std::to_string(xml_calls->GetCurrentLineNumber(parser));
  xml_calls->ParserFree(parser);
  return ok;
}

struct PaperReader {
  std::vector<PaperSize> papers;
  void Start(std::string_view name, const XML_Char** attrs) {
    if (name != "Paper-size") return;
    const char* id = Attr(attrs, "id");
    const double width = Length(Attr(attrs, "width")), height = Length(Attr(attrs, "height"));
    // NaN compares false, so a size with an unreadable measure is left out.
    if (id != nullptr && width > 0 && height > 0) papers.push_back({id, width, height});
  }
  void End(std::string_view) {}
};

// A template's sheet with its maker, part and description, and the margin
// it has where it names none.
LabelSheet NamedSheet(const XML_Char** attrs) {
  LabelSheet sheet;
  const char* brand = Attr(attrs, "brand");
  const char* part = Attr(attrs, "part");
  sheet.brand = brand != nullptr ? brand : "";
  sheet.part = part != nullptr ? part : "";
  const char* description = Attr(attrs, "_description");
  if (description == nullptr) description = Attr(attrs, "description");
  if (description != nullptr) sheet.description = description;
  sheet.margin = kDefaultMargin;
  return sheet;
}

// A label shape other than a rectangle, as a refusal names it.
std::string ShapeName(std::string_view shape) {
  if (shape == "round" || shape == "cd") return "round";
  if (shape == "ellipse") return "elliptical";
  return std::string(shape);
}

// Builds sheets from the elements of a template file. StartTemplate appends a sheet, the elements
// inside fill in that last one, and End closes it. sheet() needs a sheet in the list, which
// in_template guards.
struct TemplateReader {
  std::span<const PaperSize> papers;
  std::vector<LabelSheet> sheets;
  bool in_template = false;
  int labels = 0;  // label elements in the template

  LabelSheet& sheet() { return sheets.back(); }
  // The first reason stays. The sheet is still kept, so that a user who names it learns why it
  // cannot be used.
  void Refuse(const std::string& why) {
    if (sheet().refused.empty()) sheet().refused = why;
  }

  void Start(std::string_view name, const XML_Char** attrs) {
    if (name == "Template") {
      StartTemplate(attrs);
      return;
    }
    if (!in_template) return;
    if (name.starts_with("Label-"))
      StartLabel(name.substr(6), attrs);
    else if (name == "Markup-margin")
      StartMargin(attrs);
    else if (name == "Layout")
      StartLayout(attrs);
  }

  void StartTemplate(const XML_Char** attrs) {
    in_template = true;
    labels = 0;
    sheets.push_back(NamedSheet(attrs));
    // A template that points to another part carries "=" and that part as its description until
    // SettleEquivalents replaces it. It gets no page here, so it must not reach the paper check
    // below.
    if (const char* equiv = Attr(attrs, "equiv")) {
      sheet().description = std::string("=") + equiv;
      return;
    }
    const char* size = Attr(attrs, "size");
    const std::string id = size != nullptr ? size : "";
    SetPage(id, attrs);
    // Negated, so that NaN from an unreadable width or height is refused as well.
    if (!(sheet().page_width > 0 && sheet().page_height > 0))
      Refuse("its paper size '" + id + "' is not known");
  }

  // The page of a template: its own width and height, or a paper size by
  // its id (the last of that id where there are several).
  void SetPage(const std::string& id, const XML_Char** attrs) {
    if (id == "Other" || id.empty()) {
      sheet().page_width = Length(Attr(attrs, "width"));
      sheet().page_height = Length(Attr(attrs, "height"));
      return;
    }
    for (const PaperSize& paper : papers)
      if (paper.id == id) {
        sheet().page_width = paper.width;
        sheet().page_height = paper.height;
      }
  }

  // The element is Label-<shape>.
  void StartLabel(std::string_view shape, const XML_Char** attrs) {
    if (++labels > 1) Refuse("it has labels of more than one size");
    if (shape != "rectangle") {
      Refuse("its labels are " + ShapeName(shape) + ", not rectangles");
      return;
    }
    sheet().label_width = Length(Attr(attrs, "width"));
    sheet().label_height = Length(Attr(attrs, "height"));
    const double round = Length(Attr(attrs, "round"));
    sheet().corner = std::isnan(round) ? 0 : round;
    if (!(sheet().label_width > 0 && sheet().label_height > 0)) Refuse("its label size cannot be read");
  }

  void StartMargin(const XML_Char** attrs) {
    const double margin = Length(Attr(attrs, "size"));
    // A missing or unreadable size is NaN and fails the test, which leaves the 4.5 points that
    // NamedSheet set.
    if (margin >= 0) sheet().margin = margin;
  }

  // A template may have several layouts; they are kept in the file's order, in which LabelCorner
  // numbers the labels. One unreadable layout refuses the whole sheet.
  void StartLayout(const XML_Char** attrs) {
    SheetLayout layout{Whole(Attr(attrs, "nx")),  Whole(Attr(attrs, "ny")),  Length(Attr(attrs, "x0")),
                       Length(Attr(attrs, "y0")), Length(Attr(attrs, "dx")), Length(Attr(attrs, "dy"))};
    // One label across or down needs no pitch that way.
    if (layout.across == 1 && std::isnan(layout.dx)) layout.dx = 0;
    if (layout.down == 1 && std::isnan(layout.dy)) layout.dy = 0;
    if (layout.across < 1 || layout.down < 1 || std::isnan(layout.x0) || std::isnan(layout.y0) ||
        std::isnan(layout.dx) || std::isnan(layout.dy))
      Refuse("a layout of its labels cannot be read");
    else
      sheet().layouts.push_back(layout);
  }

  void End(std::string_view name) {
    if (name != "Template" || !in_template) return;
    in_template = false;
    // A template that points to another needs no labels of its own, so the test passes it over.
    if (!sheet().description.starts_with("=") && sheet().refused.empty() &&
        (labels == 0 || sheet().layouts.empty()))
      Refuse("it has no labels");
    // A sheet without a part has no name to be found by. It is removed last, as Refuse above still
    // works on it.
    if (sheet().part.empty()) sheets.pop_back();
  }
};

std::string FileText(const std::filesystem::path& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  *ok = static_cast<bool>(in) || in.eof();
  return text;
}

std::string Number(double value) {
  char text[32];
  // Four significant digits hide what converting to points and back leaves: 4/3 inches shows as
  // 1.333.
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string PageName(const LabelSheet& sheet) {
  // Within a point, so that rounded measures still count: 595 by 842 points is A4, which is 595.28
  // by 841.89. A sheet lying sideways matches neither and is given in millimetres.
  auto near = [](double a, double b) { return std::abs(a - b) < 1; };
  if (near(sheet.page_width, kLetterWidth) && near(sheet.page_height, kLetterHeight)) return "letter";
  if (near(sheet.page_width, kA4Width) && near(sheet.page_height, kA4Height)) return "A4";
  return Number(sheet.page_width / kMm) + "x" + Number(sheet.page_height / kMm) + "mm";
}

}  // namespace

std::string LabelSheet::Name() const { return brand.empty() ? part : brand + " " + part; }

int LabelSheet::Count() const {
  int count = 0;
  for (const SheetLayout& layout : layouts) count += layout.across * layout.down;
  return count;
}

// Labels are numbered from 0, row by row through one layout and then the next; n must not be
// negative. On 5160 label 4 is in column 4 % 3 = 1 and row 4 / 3 = 1, so its corner is at 13.5 +
// 198 = 211.5 and 36 + 72 = 108 points.
LabelSheet::Corner LabelSheet::LabelCorner(int n) const {
  for (const SheetLayout& layout : layouts) {
    const int here = layout.across * layout.down;
    if (n < here)
      return {layout.x0 + (n % layout.across) * layout.dx, layout.y0 + (n / layout.across) * layout.dy};
    n -= here;
  }
  // Reached when n is Count() or more.
  return {};
}

std::span<const LabelSheet> BuiltInSheets() { return BuiltIn(); }

// On a parse error the sizes read before it are dropped. *problem is written only on failure, so a
// caller that tests it must hand in an empty string.
std::vector<PaperSize> ReadPaperSizes(std::string_view xml, std::string* problem) {
  PaperReader reader;
  if (!Parse(xml, &reader, problem)) return {};
  return std::move(reader.papers);
}

// An error anywhere in the text gives up all its templates. Those that point to another come out
// unsettled, as their source may be in another file.
std::vector<LabelSheet> ReadTemplates(std::string_view xml, std::span<const PaperSize> papers,
                                      std::string* problem) {
  TemplateReader reader{papers, {}};
  if (!Parse(xml, &reader, problem)) return {};
  return std::move(reader.sheets);
}

// Replaces each template that points to another part of the same maker by a copy of that one under
// its own name. Pointers into *sheets are in use until the loop ends, so the result grows in a
// list of its own.
void SettleEquivalents(std::vector<LabelSheet>* sheets) {
  std::map<std::pair<std::string, std::string>, size_t> by_name;
  // emplace keeps the first of several sheets with the same maker and part.
  for (size_t n = 0; n < sheets->size(); ++n)
    by_name.emplace(std::pair(Lower((*sheets)[n].brand), Lower((*sheets)[n].part)), n);
  std::vector<LabelSheet> settled;
  for (const LabelSheet& sheet : *sheets) {
    const LabelSheet* source = &sheet;
    // A chain longer than the sheets are many goes round in a circle.
    for (size_t steps = 0; source != nullptr && source->description.starts_with("="); ++steps) {
      // Two sheets that point to each other are followed for steps 0 to 2 and given up at step 3,
      // which is more than the 2 sheets.
      auto found = by_name.find({Lower(sheet.brand), Lower(source->description.substr(1))});
      source = found == by_name.end() || steps > sheets->size() ? nullptr : &(*sheets)[found->second];
    }
    // A template whose chain ends at no sheet, or in a circle, is left out.
    if (source == nullptr) continue;
    // The copy brings the source's sizes, layouts and description, and its refusal if it has one.
    LabelSheet copy = *source;
    copy.brand = sheet.brand;
    copy.part = sheet.part;
    settled.push_back(std::move(copy));
  }
  *sheets = std::move(settled);
}

// A missing directory gives no sheets and no problem. A file that fails adds a line to *problems,
// and reading goes on with the others.
std::vector<LabelSheet> ReadTemplateDir(const std::string& dir, std::vector<std::string>* problems) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return {};
  std::vector<PaperSize> papers;
  bool ok = false;
  std::string problem;
  const fs::path paper_file = fs::path(dir) / "paper-sizes.xml";
  if (fs::exists(paper_file, error)) {
    const std::string text = FileText(paper_file, &ok);
    papers = ok ? ReadPaperSizes(text, &problem) : std::vector<PaperSize>{};
    if (!ok || !problem.empty())
      problems->push_back(paper_file.string() + ": " + (ok ? problem : "unreadable"));
  }
  // Stands in when the file is absent, fails or holds no usable size, so that templates naming
  // these two ids still find their page.
  if (papers.empty()) papers = {{"A4", kA4Width, kA4Height}, {"US-Letter", kLetterWidth, kLetterHeight}};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, error))
    if (entry.path().filename().string().ends_with("-templates.xml")) files.push_back(entry.path());
  // A directory lists its files in no fixed order. Sorting settles which of two sheets with the
  // same name comes first, and the first wins in SettleEquivalents and FindSheet.
  std::sort(files.begin(), files.end());
  std::vector<LabelSheet> sheets;
  for (const fs::path& file : files) {
    // Parse writes it only on failure, so the message of an earlier file would otherwise be blamed
    // on this one.
    problem.clear();
    const std::string text = FileText(file, &ok);
    std::vector<LabelSheet> read = ok ? ReadTemplates(text, papers, &problem) : std::vector<LabelSheet>{};
    if (!ok || !problem.empty()) problems->push_back(file.string() + ": " + (ok ? problem : "unreadable"));
    for (LabelSheet& sheet : read) sheets.push_back(std::move(sheet));
  }
  // Done once all files are read, since a template may point into a later file.
  SettleEquivalents(&sheets);
  return sheets;
}

// A match among the built-in sheets ends the search, so a part that the package has too is never
// ambiguous. In the package a part made by several makers must be named with its maker.
std::optional<LabelSheet> FindSheet(std::string_view name, std::span<const LabelSheet> built_in,
                                    std::span<const LabelSheet> package, std::string* problem) {
  const std::string wanted = Normal(name);
  auto matches = [&](const LabelSheet& sheet) {
    return wanted == Lower(sheet.part) || wanted == Normal(sheet.brand + " " + sheet.part);
  };
  const LabelSheet* found = nullptr;
  for (const LabelSheet& sheet : built_in)
    if (matches(sheet)) {
      found = &sheet;
      break;
    }
  if (found == nullptr) {
    std::set<std::string> brands;
    for (const LabelSheet& sheet : package) {
      if (!matches(sheet)) continue;
      if (found == nullptr) found = &sheet;
      brands.insert(sheet.brand);
    }
    if (brands.size() > 1) {
      std::string names;
      for (const std::string& brand : brands)
        names += (names.empty() ? "" : ", ") + brand + " " + found->part;
      *problem = "sheet '" + std::string(name) + "' is made by several makers; name one: " + names;
      return std::nullopt;
    }
  }
  if (found == nullptr) {
    *problem = "unknown sheet '" + std::string(name) + "' (--sheet list shows the sheets known)";
    return std::nullopt;
  }
  // Tested last, so that a refused sheet is told apart from an unknown one.
  if (!found->refused.empty()) {
    *problem = "sheet '" + found->Name() + "' cannot be printed on: " + found->refused;
    return std::nullopt;
  }
  return *found;
}

// Gives one line for each name, the built-in sheet going before one of the package as in
// FindSheet. For 5160 the line is "Avery 5160" padded to 28 columns, "letter" to 16, "3 x 10" to
// 10, and then "2.625 x 1 in".
std::string SheetList(std::span<const LabelSheet> built_in, std::span<const LabelSheet> package) {
  std::string list;
  std::set<std::string> listed;
  auto add = [&](const LabelSheet& sheet) {
    if (!listed.insert(Normal(sheet.Name())).second) return;
    std::string line = sheet.Name();
    // The size plus one keeps a blank after a name too long for the column.
    line.resize(std::max<size_t>(line.size() + 1, 28), ' ');
    std::string page = PageName(sheet);
    page.resize(std::max<size_t>(page.size() + 1, 16), ' ');
    line += page;
    if (!sheet.refused.empty()) {
      line += "cannot be printed on: " + sheet.refused;
    } else {
      std::string count;
      if (sheet.layouts.size() == 1)
        count = std::to_string(sheet.layouts[0].across) + " x " + std::to_string(sheet.layouts[0].down);
      else
        count = std::to_string(sheet.Count()) + " labels";
      count.resize(std::max<size_t>(count.size() + 1, 10), ' ');
      // Sizes as the makers give them: inches on letter paper.
      const bool inches = PageName(sheet) == "letter";
      const double unit = inches ? kInch : kMm;
      line += count + Number(sheet.label_width / unit) + " x " + Number(sheet.label_height / unit) +
              (inches ? " in" : " mm");
    }
    list += line + "\n";
  };
  for (const LabelSheet& sheet : built_in) add(sheet);
  for (const LabelSheet& sheet : package) add(sheet);
  return list;
}

}  // namespace orvanel::pc
