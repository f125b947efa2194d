#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel::pc {

// Distances on paper are in points, 72 to the inch. The printer puts 10
// characters and 6 lines in an inch.
constexpr double kPointsPerInch = 72;
constexpr double kColumnPitch = kPointsPerInch / 10;
constexpr double kLinePitch = kPointsPerInch / 6;

// A sheet of paper and where the printer's lines lie on it. The print area
// is 80 columns wide and as many whole half inches high as leave at least
// half an inch above and below, centred on the sheet: on letter paper 60
// lines half an inch from the top, on A4 63 lines 15.15 mm from the top.
// Sheets of labels are made to the same measures, so that rows of labels
// 1, 1.5 or 2 inches high start on a page's first line.
struct Paper {
  std::string_view name;
  double width = 0;  // points
  double height = 0;
  int lines = 0;    // lines on a page
  double left = 0;  // from the left edge to column 0
  double top = 0;   // from the top edge to the top of line 0
};

// "letter" (the default) or "a4", in either case; nothing for another name.
std::optional<Paper> PaperNamed(std::string_view name);
const Paper& LetterPaper();

// What one pass of the print head put on a line: code page 437 bytes,
// none of them a control byte, in columns one after another.
struct PrintedText {
  int line = 0;    // from 0, the page's first line
  int column = 0;  // from 0, the left margin
  std::string text;

  friend bool operator==(const PrintedText&, const PrintedText&) = default;
};

struct PrintedPage {
  std::vector<PrintedText> texts;  // in the order printed

  friend bool operator==(const PrintedPage&, const PrintedPage&) = default;
};

// The printer's head and paper, fed the printer stream a byte at a time:
//
// - CR returns the head to column 0; LF moves the paper up a line, the
//   head staying in its column; FF goes to the first line of the next page
//   and column 0; a line feed from a page's last line goes on to the first
//   line of the next page. BS moves the head back a column (none from
//   column 0), Tab on to the next multiple of 8.
// - Every other control byte (below 32, and 127) prints nothing and takes
//   no place. Every other byte prints at the head and moves it on a column.
// - A text is what prints between two movements of the head: blanks inside
//   it are kept, blanks before and after it are not. Printing over text
//   already there (after CR or BS) adds a second text at the same place, as
//   the ribbon strikes twice; nothing is ever wrapped or cut, even past the
//   right edge of the paper.
class PaperFeed {
 public:
  explicit PaperFeed(int lines_per_page);

  void Feed(char byte);
  void Feed(std::string_view bytes);

  // The pages finished so far (by a form feed or the last line, blank ones
  // too), then the page under the head if anything was printed on it or the
  // paper moved on it.
  std::vector<PrintedPage> Pages() const;
  // The pages finished so far, handed over: Pages() no longer has them.
  std::vector<PrintedPage> TakeDone();

 private:
  // The head moves without printing: the text being printed ends.
  void EndText();
  void NextPage();

  int lines_per_page_;
  std::vector<PrintedPage> done_;
  PrintedPage page_;
  bool page_moved_ = false;
  int line_ = 0;
  int column_ = 0;
  // The text the head is printing, as an index into page_.texts, or -1.
  int open_ = -1;
};

// All pages of a printer stream.
std::vector<PrintedPage> LayOutPages(std::string_view bytes, int lines_per_page);

}  // namespace orvanel::pc
