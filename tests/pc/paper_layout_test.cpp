/*
 * Turns printer bytes into pages of placed texts and checks the result against tables written by
 * hand, with lines and columns counted from 0. One test lays out whole streams in a single call,
 * the next feeds one PaperFeed piece by piece and asks for its pages between the pieces, and the
 * last looks papers up by name and checks their measures. The PrintTo functions serve the
 * comparisons: when pages differ, the failure message spells them out.
 */
#include "pc/paper_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanel::pc {

// Found by the test framework next to the types, so a failure shows pages.
void PrintTo(const PrintedText& text, std::ostream* out) {
  *out << "{line " << text.line << ", column " << text.column << ", \"" << text.text << "\"}";
}

// A page without texts prints as the bare word, so a blank page can still be told from a missing
// one in a failure message.
void PrintTo(const PrintedPage& page, std::ostream* out) {
  *out << "page";
  for (const PrintedText& text : page.texts) {
    *out << " ";
    PrintTo(text, out);
  }
}

namespace {

using Pages = std::vector<PrintedPage>;

TEST(PaperLayoutTest, BytesToPages) {
  struct Case {
    const char* what;
    std::string bytes;
    // The braces matter here: {} is no page at all, while {{}} is one page with no text on it.
    Pages pages;
  };
  // Pages of three lines keep the page ends short.
  const Case cases[] = {
      {"nothing printed, no page", "", {}},
      {"CR LF starts each line at column 0",
       "Ann Adams\r\n1 Elm St\r\n",
       {{{{0, 0, "Ann Adams"}, {1, 0, "1 Elm St"}}}}},
      {"LF alone keeps the column", "Ann\nBob", {{{{0, 0, "Ann"}, {1, 3, "Bob"}}}}},
      {"blanks inside a text stay, before and after it they go",
       "   Ann   Adams   \r\n",
       {{{{0, 3, "Ann   Adams"}}}}},
      {"three labels across are one text",
       "Ann" + std::string(25, ' ') + "Bob\r\n",
       {{{{0, 0, "Ann" + std::string(25, ' ') + "Bob"}}}}},
      {"CR alone prints over the line",
       "Ann Adams\r_________\r\n",
       {{{{0, 0, "Ann Adams"}, {0, 0, "_________"}}}}},
      {"backspace strikes a column again", "ab\b_", {{{{0, 0, "ab"}, {0, 1, "_"}}}}},
      {"backspace stops at column 0", "\b\ba", {{{{0, 0, "a"}}}}},
      {"tab goes to the next multiple of 8", "a\tb\tc", {{{{0, 0, "a"}, {0, 8, "b"}, {0, 16, "c"}}}}},
      {"other control bytes print nothing and take no place",
       std::string("A\x1b\x07\x00\x7F\x42", 6),
       {{{{0, 0, "AB"}}}}},
      {"code page 437 letters and lines are bytes like the others",
       "\xC9\xCD\xBB Zo\x89\r\n",
       {{{{0, 0, "\xC9\xCD\xBB Zo\x89"}}}}},
      {"a line past the paper's edge is kept whole",
       std::string(120, 'x'),
       {{{{0, 0, std::string(120, 'x')}}}}},
      {"a form feed starts the next page at column 0",
       "Dear Ann,\fDear Bob,",
       {{{{0, 0, "Dear Ann,"}}}, {{{0, 0, "Dear Bob,"}}}}},
      {"a line feed from the last line starts the next page",
       "1\r\n2\r\n3\r\n4\r\n",
       {{{{0, 0, "1"}, {1, 0, "2"}, {2, 0, "3"}}}, {{{0, 0, "4"}}}}},
      {"the head keeps its column onto the next page",
       "1\r\n2\r\n3\n4",
       {{{{0, 0, "1"}, {1, 0, "2"}, {2, 0, "3"}}}, {{{0, 1, "4"}}}}},
      {"filling the last line exactly makes no new page",
       "1\r\n2\r\n3\r\n",
       {{{{0, 0, "1"}, {1, 0, "2"}, {2, 0, "3"}}}}},
      {"a form feed at the end makes no new page", "Ann\f", {{{{0, 0, "Ann"}}}}},
      {"a form feed alone is a blank page", "\f", {{}}},
      {"two form feeds put a blank page between", "Ann\f\fBob", {{{{0, 0, "Ann"}}}, {}, {{{0, 0, "Bob"}}}}},
      {"paper moved without print is a page", "\r\n\r\n", {{}}},
      {"a blank line moves the paper", "Ann\r\n\r\nBob", {{{{0, 0, "Ann"}, {2, 0, "Bob"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tab case shows how columns count: "a" leaves the head at column 1, the tab moves it to
    // 8, "b" leaves it at 9, and the next tab moves it to 16.
    EXPECT_EQ(LayOutPages(c.bytes, 3), c.pages);
  }
}

// The stream arrives job by job; the paper goes on where the last job left
// it, and what is still being printed counts without trailing blanks.
TEST(PaperLayoutTest, FedInPieces) {
  PaperFeed feed(3);
  feed.Feed("Ann  ");
  // Asking for the pages must not disturb the stream. The two blanks after "Ann" are left out
  // here, yet they have to come back once "Adams" follows on the same line.
  EXPECT_EQ(feed.Pages(), (Pages{{{{0, 0, "Ann"}}}}));
  feed.Feed("Adams\r\n1 Elm St\r\n");
  feed.Feed("2 Oak Ave\r\n");
  feed.Feed("Bob");
  EXPECT_EQ(feed.Pages(),
            (Pages{{{{0, 0, "Ann  Adams"}, {1, 0, "1 Elm St"}, {2, 0, "2 Oak Ave"}}}, {{{0, 0, "Bob"}}}}));
}

TEST(PaperLayoutTest, Papers) {
  struct Case {
    const char* name;
    const char* paper;  // null: no such paper
    double width, height;
    int lines;
    double left, top;
  };
  // The margins are half of what the print area leaves over. On A4, 63 lines of 12 points are 756,
  // and 841.890 less 756 is 85.890, so the top is 42.945.
  const Case cases[] = {
      {"letter", "letter", 612, 792, 60, 18, 36},
      {"LETTER", "letter", 612, 792, 60, 18, 36},
      // 210 x 297 mm; 63 lines are 10.5 inches.
      {"a4", "a4", 595.276, 841.890, 63, 9.638, 42.945},
      {"A4", "a4", 595.276, 841.890, 63, 9.638, 42.945},
      {"legal", nullptr, 0, 0, 0, 0, 0},
      {"", nullptr, 0, 0, 0, 0, 0},
      {"a", nullptr, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Paper> paper = PaperNamed(c.name);
    // This has to stop the test on a mismatch, because the checks below dereference the paper.
    ASSERT_EQ(paper.has_value(), c.paper != nullptr);
    if (!paper) continue;
    EXPECT_EQ(paper->name, c.paper);
    EXPECT_NEAR(paper->width, c.width, 0.001);
    EXPECT_NEAR(paper->height, c.height, 0.001);
    EXPECT_EQ(paper->lines, c.lines);
    EXPECT_NEAR(paper->left, c.left, 0.001);
    EXPECT_NEAR(paper->top, c.top, 0.001);
  }
  EXPECT_EQ(LetterPaper().name, "letter");
  // Six-line rows of labels fill a letter page, nine-line rows an A4 page.
  EXPECT_EQ(PaperNamed("letter")->lines % 6, 0);
  // 63 lines hold seven whole rows of nine, and 60 hold ten of six, so no row is split by the page
  // end.
  EXPECT_EQ(PaperNamed("a4")->lines % 9, 0);
}

}  // namespace
}  // namespace orvanel::pc
