#include "printing/letters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text.h"

namespace orvanel {
namespace {

using Lines = std::vector<std::string>;
using Outcome = LetterCheck::Outcome;

// A record as read from the name file: every line padded with blanks to its
// stored width.
NameRecord StoredRecord(const Lines& lines) {
  NameRecord record;
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n) {
    std::string line = n <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(n - 1)] : "";
    record.Line(n) = PadTo(line, static_cast<size_t>(NameRecord::kWidths[static_cast<size_t>(n - 1)]));
  }
  return record;
}

const Lines kAnn = {"Ann Adams", "1 Elm St", "Springfield 40201", "", "Ann"};
const Lines kJohn = {"John Smith", "2 Oak Ave", "Shelbyville 40202", "", "John"};

// A letter of exactly `size` bytes holding one place.
std::string LetterOfSize(size_t size) {
  std::string letter = "Dear BLANK,\r\n";
  letter.resize(size, 'x');
  return letter;
}

TEST(LetterDateTest, DateText) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  const Case cases[] = {
      {1987, 1, 5, "January 5, 1987"},     {1987, 3, 7, "March 7, 1987"},
      {2024, 7, 4, "July 4, 2024"},  // the blank after July comes from the second text
      {1999, 9, 30, "September 30, 1999"}, {2001, 10, 1, "October 1, 2001"},
      {2000, 12, 31, "December 31, 2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateText(c.year, c.month, c.day), c.text);
  }
}

TEST(LetterDateTest, EveryCapitalDateIsReplaced) {
  const std::pair<const char*, const char*> cases[] = {
      {"DATE", "March 7, 1987"},         {"Date: DATE\r\n", "Date: March 7, 1987\r\n"},
      {"UPDATED", "UPMarch 7, 1987D"},   {"DATEDATE date", "March 7, 1987March 7, 1987 date"},
      {"DADATETE", "DAMarch 7, 1987TE"}, {"no date here", "no date here"},
  };
  for (const auto& [letter, dated] : cases) {
    SCOPED_TRACE(letter);
    EXPECT_EQ(InsertDate(letter, 1987, 3, 7), dated);
  }
}

// Accepting the letter entry: the length limit, the count of places, and the
// boxes a refusal shows.
TEST(LetterCheckTest, ExamineLetter) {
  struct Case {
    const char* what;
    std::string letter;
    const char* lines_to_use;
    Outcome outcome;
    int blanks;
    int err_flag;
    int box;
    int entry;
    std::vector<BoxOverwrite> over_box;
  };
  const std::string four = "BLANK\r\nBLANK\r\nBLANK\r\n\r\nDear BLANK,\r\n";
  const Case cases[] = {
      {"one place, one digit", "Dear BLANK,\r\n", "5", Outcome::kAccepted, 1, 0, 0, 0, {}},
      {"places inside words, side by side",
       "XBLANKS BLANKBLANK\r\n",
       "120",
       Outcome::kAccepted,
       3,
       0,
       0,
       0,
       {}},
      {"small letters are no place", "Dear Blank, blank\r\n", "1", Outcome::kNoBlanks, 0, 0, 72, 5, {}},
      {"an empty letter", "", "12345", Outcome::kNoBlanks, 0, 0, 72, 5, {}},
      {"LINES TO USE shorter: Less and both counts",
       four,
       "123",
       Outcome::kCountDiffers,
       4,
       0,
       73,
       4,
       {{"Less", 2004}, {" 4", 2226}, {" 3", 2326}}},
      {"LINES TO USE longer: More and no counts",
       "BLANK\r\nBLANK\r\n",
       "123",
       Outcome::kCountDiffers,
       2,
       0,
       73,
       4,
       {}},
      {"exactly the limit", LetterOfSize(kLetterLimit), "5", Outcome::kAccepted, 1, 0, 0, 0, {}},
      {"one byte over the limit", LetterOfSize(kLetterLimit + 1), "5", Outcome::kTooLong, 0, 81, 71, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LetterCheck check = ExamineLetter(c.letter, c.lines_to_use);
    EXPECT_EQ(check.outcome, c.outcome);
    EXPECT_EQ(check.BlankCount, c.blanks);
    EXPECT_EQ(check.ErrFlag, c.err_flag);
    EXPECT_EQ(check.box, c.box);
    EXPECT_EQ(check.entry, c.entry);
    EXPECT_EQ(check.over_box, c.over_box);
  }
}

TEST(LetterCheckTest, LinesToUseChangedAfterTheLetterWasRead) {
  EXPECT_EQ(CompareBlanks(3, "123").outcome, Outcome::kAccepted);
  const LetterCheck check = CompareBlanks(3, "12");
  EXPECT_EQ(check.outcome, Outcome::kCountDiffers);
  EXPECT_EQ(check.box, 73);
  EXPECT_EQ(check.entry, 4);
  EXPECT_EQ(check.over_box, (std::vector<BoxOverwrite>{{"Less", 2004}, {" 3", 2226}, {" 2", 2326}}));
}

// Letter, name and set-up → the bytes of each send, as the printer gets them.
TEST(LetterPrintingTest, GoldenPrinterBytes) {
  struct Case {
    const char* what;
    std::string letter;
    Lines person;
    LetterLayout layout;  // LINES TO USE, margin, form feed
    Lines printed;
    int month = 11;
    int day = 23;
  };
  const Case cases[] = {
      {"DEAR loses its trailing blanks", "Dear BLANK,\r\n", kJohn, {"5", 0, true}, {"Dear John,\r\n"}},
      {"two places on a line, a short NAME",
       "BLANK BLANK\r\n",
       {"Al", "1 Elm St"},
       {"12", 0, true},
       {"Al 1 Elm St\r\n"}},
      {"a BLANK inside a name is not filled again",
       "BLANK BLANK\r\n",
       {"THE BLANK CO", "1 Elm St"},
       {"12", 0, true},
       {"THE BLANK CO 1 Elm St\r\n"}},
      {"digit 0 puts in nothing; the places count on over the lines",
       "To: BLANK\r\nBLANK\r\nat BLANK.\r\n",
       kAnn,
       {"102", 0, true},
       {"To: Ann Adams\r\n", "\r\n", "at 1 Elm St.\r\n"}},
      {"the sort mark goes from digit 1 only, wherever it stands",
       "BLANK\r\nBLANK\r\n",
       {"Jane Doe*DOE", "12 *Elm St"},
       {"21", 0, true},
       {"12 *Elm St\r\n", "Jane Doe\r\n"}},
      {"UPDATED gets the date, Date does not",
       "Date: DATE\r\nUPDATED for BLANK\r\n",
       kAnn,
       {"1", 0, true},
       {"Date: November 23, 2024\r\n", "UPNovember 23, 2024D for Ann Adams\r\n"}},
      {"the seventh of March", "DATE\r\n", kAnn, {"", 0, true}, {"March 7, 2024\r\n"}, 3, 7},
      {"a DATE in a name's line stays",
       "BLANK\r\n",
       {"Ann Adams", "1 UPDATE RD"},
       {"2", 0, true},
       {"1 UPDATE RD\r\n"}},
      {"a last line without a line end is sent without one",
       "Dear BLANK,\r\nYours",
       kJohn,
       {"5", 0, true},
       {"Dear John,\r\n", "Yours"}},
      {"the end-of-file mark after the last line end is not sent",
       "Hello BLANK\r\n\x1A",
       kAnn,
       {"5", 0, true},
       {"Hello Ann\r\n"}},
      {"margin 2 on every line, blank ones too",
       "BLANK\r\n\r\nYours\r\n",
       kAnn,
       {"1", 2, true},
       {"  Ann Adams\r\n", "  \r\n", "  Yours\r\n"}},
      {"ADD FORMFEED N", "Dear BLANK,\r\n", kAnn, {"5", 0, false}, {"Dear Ann,\r\n"}},
      {"more places than digits: the last ones take nothing",
       "BLANK and BLANK\r\n",
       kAnn,
       {"1", 0, true},
       {"Ann Adams and \r\n"}},
      {"a letter with LF alone: each line sent with CR LF",
       "Dear BLANK,\n\nYours\n\x1A",
       kJohn,
       {"5", 0, true},
       {"Dear John,\r\n", "\r\n", "Yours\r\n"}},
      {"CR LF, LF alone and CR alone mixed",
       "To BLANK\r\nat BLANK\nin BLANK\rbye\r\n",
       kAnn,
       {"123", 1, true},
       {" To Ann Adams\r\n", " at 1 Elm St\r\n", " in Springfield 40201\r", " bye\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dated = InsertDate(c.letter, 2024, c.month, c.day);
    const FilledLetter filled = FillLetter(dated, StoredRecord(c.person), c.layout);
    EXPECT_EQ(filled.lines, c.printed);
    EXPECT_EQ(filled.form_feed, c.layout.form_feed ? "\f" : "");
  }
}

}  // namespace
}  // namespace orvanel
