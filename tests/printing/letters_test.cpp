#include "printing/letters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "printing/print_rig.h"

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
       {{"Less", {20, 4}}, {" 4", {22, 26}}, {" 3", {23, 26}}}},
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
  EXPECT_EQ(check.over_box,
            (std::vector<BoxOverwrite>{{"Less", {20, 4}}, {" 3", {22, 26}}, {" 2", {23, 26}}}));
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

// --- the whole function -------------------------------------------------------

namespace e = letter_entry;
using testing::Del;
using testing::Enter;
using testing::Esc;
using testing::Keys;
using testing::KeyScript;
using testing::Text;
using testing::Then;
using testing::Up;

const Lines kBob = {"Bob Baker", "2 Oak Ave", "Shelbyville 40202", "", "Bob"};

class LettersTest : public ::testing::Test, public testing::PrintRig {
 protected:
  LettersTest() { m.clock.date = {1987, 3, 7}; }

  void WriteLetter(const std::string& bytes, const std::string& file = "LETTER.TXT") {
    std::ofstream(m.PathOf(file), std::ios::binary) << bytes;
  }
  // The set-up with the letter file named, every other entry as it stands:
  // Enter on entries 1 to 4, the name typed after the drive at 5, Enter on
  // 6 and 7.
  static KeyScript SetUp(const std::string& letter = "LETTER.TXT") {
    return Times(Enter(), 4) + Text(letter) + Enter() + Enter() + Enter();
  }
  // Runs PrintLetters over the keys; every key must be used.
  void Letters(const KeyScript& keys) {
    Feed(m, keys);
    letters.PrintLetters();
    EXPECT_EQ(m.keyboard.Waiting(), 0u) << "keys left over";
  }
  ::testing::AssertionResult Shows(int row, int column, const std::string& text) const {
    std::string seen = m.TextAt(row, column, static_cast<int>(text.size()));
    if (seen == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << ": \"" << seen << "\"";
  }
};

TEST_F(LettersTest, EveryNameGetsItsLetterWithTheDateAndAFormFeed) {
  Load({kBob, kAnn});
  letters.LetterSetup[e::kLines] = "15";
  letters.LetterSetup[e::kZipOrder] = "N";
  WriteLetter("DATE\r\nDear BLANK,\r\nHello BLANK.\r\n\x1A");
  Letters(SetUp() + Keys("N"));
  const std::string ann = "March 7, 1987\r\nDear Ann Adams,\r\nHello Ann.\r\n\f";
  const std::string bob = "March 7, 1987\r\nDear Bob Baker,\r\nHello Bob.\r\n\f";
  EXPECT_EQ(printer.bytes, ann + bob);
  EXPECT_EQ(index.CurrentLine, 1);
  EXPECT_EQ(printer.jobs, 1);
}

TEST_F(LettersTest, LettersWrittenOnLinuxPrintWithCrLf) {
  Load({kAnn});
  letters.LetterSetup[e::kLines] = "1";
  letters.LetterSetup[e::kMargin] = "2";
  WriteLetter("Dear BLANK,\nmixed\r\nlines\nend");
  Letters(SetUp() + Keys("N"));
  EXPECT_EQ(printer.bytes, "  Dear Ann Adams,\r\n  mixed\r\n  lines\r\n  end\f");
}

// A letter saved as UTF-8 prints in the printer's code page 437, the
// characters the page lacks as near as they can (the dash as "-"), else as
// "?"; one saved in code page 437 prints as it
// stands.
TEST_F(LettersTest, AUtf8LetterPrintsInCodePage437) {
  Load({{"Zo\x89 \x8Fngstr\x94m"}});
  letters.LetterSetup[e::kLines] = "1";
  letters.LetterSetup[e::kFormFeed] = "N";
  WriteLetter(
      "\xEF\xBB\xBFLiebe BLANK,\r\nGr\xC3\xBC\xC3\x9F"
      "e \xE2\x80\x93 \xE2\x82\xAC 5\r\n");
  Letters(SetUp() + Keys("N"));
  EXPECT_EQ(printer.bytes,
            "Liebe Zo\x89 \x8Fngstr\x94m,\r\nGr\x81\xE1"
            "e - ? 5\r\n");

  printer.bytes.clear();
  WriteLetter(
      "Liebe BLANK,\r\nGr\x81\xE1"
      "e\r\n");
  Letters(SetUp() + Keys("N"));
  EXPECT_EQ(printer.bytes,
            "Liebe Zo\x89 \x8Fngstr\x94m,\r\nGr\x81\xE1"
            "e\r\n");
}

// The 20000 bytes are those of the file: a UTF-8 letter that would be
// shorter in code page 437 is still too long.
TEST_F(LettersTest, TheLengthOfAUtf8LetterIsThatOfItsFile) {
  Load({kAnn});
  letters.LetterSetup[e::kLines] = "1";
  std::string letter = "Dear BLANK,\r\n";
  for (int i = 0; i < 6000; ++i) letter += "\xC3\xA9";
  letter.resize(20001, 'x');
  WriteLetter(letter);
  Letters(SetUp() + Then([&] { EXPECT_TRUE(Shows(20, 4, "  NON-ASCII FILE SPECIFIED FOR LETTER")); }) +
          Esc());
  EXPECT_EQ(printer.bytes, "");
}

TEST_F(LettersTest, PrintAgainAndOneAtATime) {
  Load({kAnn, kBob});
  letters.LetterSetup[e::kLines] = "1";
  letters.LetterSetup[e::kFormFeed] = "N";
  WriteLetter("To BLANK\r\n");
  // R before anything was printed has no letter to print again.
  Letters(SetUp() + Keys("R") + Then([&] {
            EXPECT_EQ(printer.bytes, "");
            EXPECT_EQ(ErrorBeeps(), 1);
          }) +
          Keys("PRPP"));
  EXPECT_EQ(printer.bytes, "To Ann Adams\r\nTo Ann Adams\r\nTo Bob Baker\r\n");
}

TEST_F(LettersTest, ALetterThatIsNoFileIsNotFoundAndNothingIsCreated) {
  Load({kAnn});
  Letters(SetUp("NOSUCH") + Then([&] {
            EXPECT_TRUE(Shows(20, 10, "FILE NOT FOUND ON DISK"));
            EXPECT_EQ(Cursor(), (std::pair<int, int>{14, 68}));  // the letter entry again
          }) +
          Esc());
  EXPECT_FALSE(std::ifstream(m.PathOf("NOSUCH")).good());
  EXPECT_EQ(letters.LetterSetup[e::kLetter], "A:NOSUCH");
  EXPECT_EQ(printer.bytes, "");
}

// A name too short for a file ("FILE NAME INVALID") at FILE W/NAMES of
// both set-ups and at FILE W/LETTER: the value before is edited again, and
// it is what the field shows, so Enter takes what is seen and a key typed
// changes what is seen.
TEST_F(LettersTest, AShortFileNameShowsThePreviousValueAndEditsIt) {
  struct Case {
    const char* what;
    bool labels;             // the label set-up, else the letter set-up
    KeyScript to_entry;      // from the first entry to the one tried
    int row;                 // of the entry tried
    std::string previous;    // its value
    std::string typed_over;  // after a Q typed on its third place
  };
  const Case cases[] = {
      {"labels, FILE W/NAMES", true, {}, 10, "A:NAMES", "A:QAMES"},
      {"letters, FILE W/NAMES", false, {}, 10, "A:NAMES", "A:QAMES"},
      {"letters, FILE W/LETTER", false, Times(Enter(), 4), 14, "A:LETTER.TXT", "A:QETTER.TXT"},
  };
  WriteLetter("Dear BLANK\r\n");
  WriteLetter("Dear BLANK\r\n", "QETTER.TXT");
  const KeyScript too_short = Times(Del(), 12) + Enter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool type_over : {false, true}) {
      SCOPED_TRACE(type_over ? "Q typed" : "Enter");
      Load({kBob}, "A:QAMES");
      Load({kAnn});
      letters.LetterSetup[e::kLines] = "1";
      letters.LetterSetup[e::kLetter] = "A:LETTER.TXT";
      const std::string& value = type_over ? c.typed_over : c.previous;
      KeyScript keys = c.to_entry + too_short + Then([&] {
                         EXPECT_EQ(console.MessageAreaScreen, screen::kFileNameInvalid);
                         EXPECT_TRUE(Shows(c.row, 66, PadTo(c.previous, 14)));
                         EXPECT_EQ(Cursor(), (std::pair<int, int>{c.row, 68}));
                       });
      if (type_over) keys = keys + Keys("Q") + Then([&] { EXPECT_TRUE(Shows(c.row, 66, PadTo(value, 14))); });
      // Enter takes the name shown and goes on to the next entry.
      keys = keys + Enter() + Then([&] {
               EXPECT_EQ(c.labels ? labels.LabelSetup[c.row - 9] : letters.LetterSetup[c.row - 9], value);
               EXPECT_EQ(Cursor().first, c.row + 1);
               EXPECT_TRUE(Shows(c.row, 66, PadTo(value, 14)));
             }) +
             Esc();
      Feed(m, keys);
      if (c.labels) {
        labels.PrintLabels();
      } else {
        letters.PrintLetters();
      }
      EXPECT_EQ(m.keyboard.Waiting(), 0u) << "keys left over";
      // A file of names typed over is loaded.
      if (c.row == 10) {
        EXPECT_EQ(names.FileName, value);
      }
    }
  }
}

TEST_F(LettersTest, TheLetterIsExaminedWhenItsEntryIsAccepted) {
  struct Case {
    const char* what;
    std::string letter;
    std::string lines_to_use;
    std::vector<std::pair<int, std::string>> box;  // column 4 onwards of rows 20 to 23
    std::pair<int, int> next;                      // where the user is sent
  };
  const Case cases[] = {
      {"exactly 20000 bytes", LetterOfSize(20000), "1", {}, {15, 66}},
      {"20001 bytes", LetterOfSize(20001), "1", {{20, "  NON-ASCII FILE SPECIFIED FOR LETTER"}}, {14, 68}},
      {"no places", "Hello\r\n", "1", {{20, "      LETTER FILE MISSING \"BLANK\"s"}}, {14, 68}},
      {"four places, LINES TO USE 123",
       "BLANK\r\nBLANK\r\nBLANK\r\nBLANK\r\n",
       "123",
       {{20, "Less LINES-TO-USE than BLANKS in Letter"}, {22, "    BLANKS in Letter:  4"}, {23, "        LINES-TO-USE:  3"}},
       {13, 66}},
      {"two places, LINES TO USE 123",
       "BLANK BLANK\r\n",
       "123",
       {{20, "More LINES-TO-USE than BLANKS in Letter"}, {22, "    BLANKS in Letter:   "}},
       {13, 66}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load({kAnn});
    letters.LetterSetup[e::kLines] = c.lines_to_use;
    letters.LetterSetup[e::kLetter] = "A:";
    WriteLetter(c.letter);
    Letters(Times(Enter(), 4) + Text("LETTER.TXT") + Enter() + Then([&] {
              for (const auto& [row, text] : c.box) EXPECT_TRUE(Shows(row, 4, text));
              EXPECT_EQ(Cursor(), c.next);
            }) +
            Esc());
  }
}

TEST_F(LettersTest, LinesToUseChangedAfterTheLetterIsCheckedAgainAtTheEnd) {
  Load({kAnn});
  letters.LetterSetup[e::kLines] = "1";
  WriteLetter("Dear BLANK\r\n");
  // Back up from MARGIN OFFSET to LINES TO USE and make it 12.
  Letters(Times(Enter(), 4) + Text("LETTER.TXT") + Enter() + Up() + Up() + Keys("12") + Enter() + Enter() +
          Enter() + Enter() + Then([&] {
            EXPECT_TRUE(Shows(20, 4, "More LINES-TO-USE than BLANKS in Letter"));
            EXPECT_EQ(Cursor(), (std::pair<int, int>{13, 66}));
          }) +
          Keys("1 ") + Enter() + Enter() + Enter() + Enter() + Keys("N"));
  EXPECT_EQ(printer.bytes, "Dear Ann Adams\r\n\f");
}

TEST_F(LettersTest, APrinterFailureShowsItsBoxAndRPrintsTheLetterFromItsTop) {
  Load({kAnn, kBob});
  letters.LetterSetup[e::kLines] = "1";
  WriteLetter("Dear BLANK,\r\nYours\r\n");
  printer.fail_at = 20;  // in the second line of the first letter
  Letters(SetUp() + Keys("N") + Then([&] {
            EXPECT_TRUE(Shows(20, 18, "PRINTER PROBLEM"));
            EXPECT_EQ(letters.PrintLetter(), 1);  // still failing
            printer.bytes.clear();
            printer.Fix();
          }) +
          Keys("R") + Keys("N"));
  EXPECT_EQ(printer.bytes, "Dear Ann Adams,\r\nYours\r\n\fDear Bob Baker,\r\nYours\r\n\f");
}

// The end of a non-stop run that cannot get its letters out (a full disk
// at the end of the run) is shown with box #80 at the prompt and takes back
// the last letter; R prints it once more, and nothing is doubled.
TEST_F(LettersTest, AFailedEndOfTheRunShowsItsBoxAndRPrintsTheLastLetter) {
  Load({kAnn, kBob});
  letters.LetterSetup[e::kLines] = "1";
  WriteLetter("Dear BLANK,\r\n");
  printer.failing_ends = 1;
  Letters(SetUp() + Keys("N") + Then([&] {
            EXPECT_TRUE(Shows(20, 18, "PRINTER PROBLEM"));
            EXPECT_EQ(console.PromptAreaScreen, 28);
            EXPECT_EQ(printer.bytes, "Dear Ann Adams,\r\n\f");
          }) +
          Keys("R") + Keys("N"));
  EXPECT_EQ(printer.bytes, "Dear Ann Adams,\r\n\fDear Bob Baker,\r\n\f");
}

TEST_F(LettersTest, EscWhilePrintingDropsTheRestOfTheLetter) {
  Load({kAnn, kBob});
  letters.LetterSetup[e::kLines] = "1";
  WriteLetter("Dear BLANK,\r\nYours\r\n");
  printer.esc_after = 5;
  Letters(SetUp() + Keys("N") + Keys("X"));
  EXPECT_EQ(printer.bytes, "Dear Ann Adams,\r\n");
}

}  // namespace
}  // namespace orvanel
