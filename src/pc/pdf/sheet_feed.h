#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/paper_layout.h"
#include "pc/pdf/label_sheets.h"
#include "pc/printer.h"

namespace orvanel::pc {

// A sheet of labels as the PDF printer draws on it, with the user's
// correction for a printer whose feed is off: every label's corner is
// scaled about the page's top left corner and then shifted, the labels
// keeping their size.
struct SheetPrinting {
  LabelSheet sheet;
  double offset_x = 0, offset_y = 0;  // points
  double scale_x = 1, scale_y = 1;
  int first_label = 1;   // where the first page begins, from 1
  bool outline = false;  // every label's outline and number drawn too

  LabelSheet::Corner Corner(int n) const;
};

// One label as printed: its place on its page (from 0, across then down)
// and its label lines, code page 437, without trailing blanks.
struct SheetLabel {
  int slot = 0;
  std::vector<std::string> lines;

  friend bool operator==(const SheetLabel&, const SheetLabel&) = default;
};

// A page of the PDF: a page of the printer's paper, or a sheet of labels.
struct FeedPage {
  bool sheet = false;
  PrintedPage paper;               // when not a sheet
  std::vector<SheetLabel> labels;  // when a sheet, in the order printed

  friend bool operator==(const FeedPage&, const FeedPage&) = default;
};

// The printer stream as the paper takes it (PaperFeed), but that label
// rows go onto the labels of a sheet, one after another: each row takes as
// many labels as it has, across and then down, page after page. A row's
// label lines are cut out of its printed lines by its shape; its filler
// lines print nothing. Anything else begins a new page of paper, and
// labels after it a new sheet. The first sheet begins at the first label
// asked for.
class SheetFeed {
 public:
  // labels_per_page 0: there is no sheet, everything goes onto the paper.
  SheetFeed(int lines_per_page, int labels_per_page, int first_label);

  void Feed(char byte);
  void Feed(std::string_view bytes);
  // An entry begins: a label row, or (nothing) one for the paper.
  void Begin(const std::optional<Printer::LabelRowShape>& row);

  std::vector<FeedPage> Pages() const;
  // The pages finished so far (sheets whose every label has been printed
  // among them), handed over: Pages() no longer has them.
  std::vector<FeedPage> TakeDone();

 private:
  void EndLine();
  // The sheets being filled are done: all of them, or those before the
  // page of the next label.
  void EndSheet(bool all = true);

  int lines_per_page_;
  int labels_per_page_;
  std::vector<FeedPage> done_;
  PaperFeed paper_;
  // The labels of the sheets being filled, numbered from the first slot of
  // their first page.
  std::vector<SheetLabel> labels_;
  int next_slot_;
  std::optional<Printer::LabelRowShape> row_;
  size_t row_first_ = 0;  // the row's first label in labels_
  int row_line_ = 0;
  std::string line_;  // the row's line being printed, from column 0
  int column_ = 0;
};

// How the text of a label is drawn: lines `pitch` points apart at `size`
// points, each cut where it would run past the label's edge.
struct LabelFit {
  double size = 0;
  double pitch = 0;
  std::vector<std::string> lines;
  bool cut = false;  // a line was cut
};

// The text starts at the label's inner margin; its lines are 1/6 inch
// apart, or closer where they would not fit the label's height; the font is
// the largest up to 12 points (and no taller than the lines are apart) at
// which the longest line fits the label's width inside its margins, never
// below 6 points. `advance` is the monospaced font's advance for 1 point.
LabelFit FitLabel(const std::vector<std::string>& lines, const LabelSheet& sheet, double advance);

}  // namespace orvanel::pc
