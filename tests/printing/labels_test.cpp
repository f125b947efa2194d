/*
 * Checks how labels and listings are set up, built and sent to a printer. The first tests call the
 * building blocks directly: the rule for accepting an entry, the cutting and padding of one label
 * line, the row buffers and the listing lines. The later ones run PrintLabels from start to
 * finish: names are loaded, the set-up is preset, printer faults are armed, and a script of keys
 * is queued before the call, since PrintLabels reads its keys until the script makes it leave.
 * Then steps inside the script look at the screen, the counters and the printer's bytes part way
 * through a run. The bytes are compared whole, so an extra blank or a missing line end fails a
 * test.
 */
#include "printing/labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "namefile/keys.h"
#include "namefile/record_layout.h"
#include "pc/headless/headless_machine.h"
#include "printing/print_rig.h"
#include "support/keys.h"
#include "support/name_writer.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
namespace e = label_entry;

using Entries = std::map<int, std::string>;

// The text padded with blanks to width: one label of a row as printed.
std::string Pad(const std::string& text, size_t width) {
  std::string padded = text;
  // The larger of the two lengths keeps a text longer than the width whole; resizing to the width
  // alone would cut it and hide an overlong line in the expected bytes.
  padded.resize(std::max(width, text.size()), ' ');
  return padded;
}

constexpr std::string_view kCrLf = "\r\n";


// --- the pure pieces ----------------------------------------------------------

TEST(LabelEntryTest, AcceptanceRules) {
  struct Case {
    int entry;
    const char* text;  // trimmed and upper-cased, as the entry loop checks it
    bool accepted;
  };
  // Number entries are tried on both sides of their limits: 2 and 3, then 18 and 19 for the
  // height, 25 and 26, then 60 and 61 for the width. LINES TO USE takes digits, or a word that
  // starts with LIST, which is why LISX fails while LIST passes. A letter among the digits or a
  // blank between them is refused.
  const Case cases[] = {
      {e::kFile, "A:N", true},      {e::kFile, "A:", false},    {e::kAllNames, "Y", true},
      {e::kAllNames, "N", true},    {e::kAllNames, " ", false}, {e::kZipOrder, "N", true},
      {e::kZipOrder, "YES", false}, {e::kLines, "1234", true},  {e::kLines, "0", true},
      {e::kLines, "LISTING", true}, {e::kLines, "LIST", true},  {e::kLines, "LISX", false},
      {e::kLines, "12A", false},    {e::kLines, " ", false},    {e::kLines, "1 2", false},
      {e::kSets, "0", false},       {e::kSets, "1", true},      {e::kSets, "999", true},
      {e::kSets, "1.5", true},      {e::kSets, "0.5", false},  // whole value 0: halves go to even
      {e::kSets, "2X", true},       {e::kSets, "X2", false},   // the leading number only
      {e::kHeight, "2", false},     {e::kHeight, "3", true},    {e::kHeight, "18", true},
      {e::kHeight, "19", false},    {e::kAcross, "0", false},   {e::kAcross, "4", true},
      {e::kAcross, "5", false},     {e::kWidth, "25", false},   {e::kWidth, "26", true},
      {e::kWidth, "60", true},      {e::kWidth, "61", false},   {e::kMargin, "0", true},
      {e::kMargin, " ", true},      {e::kMargin, "60", true},  // no number reads as 0
      {e::kMargin, "61", false},    {e::kMargin, "-1", false},
  };
  for (const Case& c : cases) {
    // The trace names the entry and its text, because the expectation below is the same line for
    // the whole table and would not tell which case failed.
    SCOPED_TRACE(std::to_string(c.entry) + " \"" + c.text + "\"");
    EXPECT_EQ(LabelEntryAcceptable(c.entry, c.text), c.accepted);
  }
}

// Where a line stands on the label decides whether its sort mark is touched, so the digit (which
// line of the record) and the position (which line of the label) are given separately. At position
// 1 a mark straight after a letter takes the rest of the line with it, while a mark after a blank
// is removed and the words stay. At position 2 both would be printed as stored.
TEST(LabelRowTest, PiecesAreCutStrippedAndPadded) {
  LabelLayout layout;
  layout.width = 26;
  // The layout is filled in by hand here, so the cut has to be set along with the width; LayoutOf,
  // which works from the set-up texts, is not called.
  layout.cut = 26;
  struct Case {
    const char* what;
    std::string line;
    char digit;
    int position;
    std::string piece;
  };
  // The cut case has 29 characters and comes back as the first 26, with no room left for padding.
  // The shorter texts are filled up to 26, so that the next label of a row starts in its own
  // column.
  const Case cases[] = {
      {"a sort word after the mark goes", "Jane Doe*DOE", '1', 1, Pad("Jane Doe", 26)},
      {"a mark before a blank goes alone", "Mary *Van Buren", '1', 1, Pad("Mary Van Buren", 26)},
      {"the mark stays on a later line", "Jane Doe*DOE", '1', 2, Pad("Jane Doe*DOE", 26)},
      {"the first line is stripped whatever it holds", "12 *Elm St", '2', 1, Pad("12 Elm St", 26)},
      {"cut to the width", "Bartholomew Fitzgerald-Smythe", '1', 2, "Bartholomew Fitzgerald-Smy"},
      {"line 0 is empty", "Ann Adams", '0', 2, Pad("", 26)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameRecord record;
    record.Line(c.digit == '2' ? 2 : 1) = c.line;
    EXPECT_EQ(LabelPiece(record, c.digit, c.position, layout), c.piece);
  }
}

TEST(LabelRowTest, PaddingComparesWithTheWidthAsRead) {
  // A width of 30.5 cuts lines to 30 but pads by the whole value of
  // 30.5 - length: 1.5 gives 2 blanks, 0.5 gives none.
  LabelLayout layout;
  layout.width = 30.5;
  layout.cut = 30;
  NameRecord record;
  // 29 characters and 2 blanks make a piece of 31, one more than the cut of 30. A padded piece can
  // therefore be longer than the cut, and code that sizes a row by the cut would be one short
  // here.
  record.Line(2) = std::string(29, 'x');
  EXPECT_EQ(LabelPiece(record, '2', 2, layout), std::string(29, 'x') + "  ");
  record.Line(2) = std::string(30, 'x');
  EXPECT_EQ(LabelPiece(record, '2', 2, layout), std::string(30, 'x'));
}

// Joins two labels into printed lines. The blanks that pad the last text of a line are dropped,
// but the margin is kept even when nothing follows it, so a line without text still prints as
// three blanks and a line end.
TEST(LabelRowTest, RowLinesCarryTheMarginAndLoseTrailingBlanks) {
  LabelSetupEntries setup;
  setup[e::kLines] = "1204";
  setup[e::kAcross] = "2";
  setup[e::kWidth] = "26";
  setup[e::kMargin] = "3";
  const LabelLayout layout = LayoutOf(setup);
  LabelRowBuffers row;
  // Names are placed from left to right in the order they are added, and count goes up by one for
  // each of these two.
  row.Add(RecordOf({"Ann Adams", "1 Elm St", "", "Springfield"}), layout);
  row.Add(RecordOf({"Bob Baker", "", "", "Shelbyville"}), layout);
  EXPECT_EQ(row.count, 2);
  EXPECT_EQ(row.PrintLine(1, layout), "   " + Pad("Ann Adams", 26) + "Bob Baker\r\n");
  EXPECT_EQ(row.PrintLine(2, layout), "   1 Elm St\r\n");
  EXPECT_EQ(row.PrintLine(3, layout), "   \r\n");
  EXPECT_EQ(row.PrintLine(4, layout), "   " + Pad("Springfield", 26) + "Shelbyville\r\n");
  row.Clear();
  EXPECT_EQ(row.count, 0);
  // Clearing empties the texts, but the margin comes from the layout and is printed still.
  EXPECT_EQ(row.PrintLine(1, layout), "   \r\n");
}

// Close-up, one label at a time: the lines a name leaves empty are taken
// out, the rest move up, blanks fill the foot; without it each line keeps
// its place.
TEST(LabelRowTest, CloseUpMovesLinesUpOverEmptyOnes) {
  struct Case {
    const char* what;
    Lines person;
    std::string lines;
    std::vector<std::string> closed;  // each label line, trailing blanks off
    std::vector<std::string> open;
  };
  const Case cases[] = {
      {"an empty ADD2 between ADD1 and ADD3",
       {"Ann Adams", "1 Elm St", "", "Springfield 40201"},
       "1234",
       {"Ann Adams", "1 Elm St", "Springfield 40201", ""},
       {"Ann Adams", "1 Elm St", "", "Springfield 40201"}},
      {"blanks only count as empty",
       {"Ann Adams", "   ", "Apt 2", "Springfield"},
       "1234",
       {"Ann Adams", "Apt 2", "Springfield", ""},
       {"Ann Adams", "", "Apt 2", "Springfield"}},
      {"several empty lines, the first among them",
       {"", "", "Apt 2", "", "", "555-0100"},
       "12346",
       {"Apt 2", "555-0100", "", "", ""},
       {"", "", "Apt 2", "", "555-0100"}},
      {"a 0 line is kept and moves up with the rest",
       {"Ann Adams", "", "", "Springfield"},
       "12034",
       {"Ann Adams", "", "Springfield", "", ""},
       {"Ann Adams", "", "", "", "Springfield"}},
      {"a name with every line empty gives a blank label", {}, "123", {"", "", ""}, {"", "", ""}},
      {"nothing empty: nothing moves",
       {"Ann Adams", "1 Elm St", "Apt 2"},
       "123",
       {"Ann Adams", "1 Elm St", "Apt 2"},
       {"Ann Adams", "1 Elm St", "Apt 2"}},
      {"the line that moves to the top loses its sort mark",
       {"", "12 *Elm St"},
       "12",
       {"12 Elm St", ""},
       {"", "12 *Elm St"}},
      {"a first line that is only a sort word prints as nothing: left out",
       {"*ADAMS", "1 Elm St"},
       "12",
       {"1 Elm St", ""},
       {"", "1 Elm St"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool close_up : {true, false}) {
      SCOPED_TRACE(close_up ? "closed up" : "as chosen");
      // Both the layout and the row are made anew inside the loop, so the run without close-up
      // can't find texts left behind by the run with it.
      LabelLayout layout;
      layout.lines = c.lines;
      layout.width = 26;
      layout.cut = 26;
      layout.close_up = close_up;
      LabelRowBuffers row;
      row.Add(RecordOf(c.person), layout);
      const std::vector<std::string>& want = close_up ? c.closed : c.open;
      // This has to stop the test, not just record a failure, because the loop below uses the size
      // of the expected list to index the row's buffers.
      ASSERT_EQ(want.size(), c.lines.size());
      for (size_t i = 0; i < want.size(); ++i) {
        // Close-up fills the freed lines at the foot with blanks of full width, not with empty
        // strings. Otherwise a label to the right would slide left on those lines.
        EXPECT_EQ(row.buffer[i], Pad(want[i], 26)) << "label line " << i + 1;
      }
      // Buffers past the chosen lines must stay really empty; padding there would mean that the
      // row had been built with more lines than LINES TO USE asks for.
      for (size_t i = want.size(); i < row.buffer.size(); ++i) EXPECT_EQ(row.buffer[i], "");
    }
  }
}

TEST(LabelRowTest, ListingLinesKeepStoredWidthsAndTheMark) {
  const NameRecord record =
      RecordOf({"Jane *Doe", "1 Elm St", "Apt 2", "Springfield", "Jane", "555-0100", "Board", "Donor", "A1"});
  const std::array<std::string, 4> lines = ListingLines(record, 2);
  EXPECT_EQ(lines[0], "  " + Pad("Jane *Doe", 35) + Pad("Jane", 30) + "A1  \r\n");
  EXPECT_EQ(lines[1], "  " + Pad("1 Elm St", 35) + Pad("555-0100", 25) + "\r\n");
  EXPECT_EQ(lines[2], "  " + Pad("Apt 2", 35) + Pad("Board", 25) + "\r\n");
  EXPECT_EQ(lines[3], "  " + Pad("Springfield", 35) + Pad("Donor", 25) + "\r\n");
  // Four letters are enough to ask for a listing, as the runs with LIST show; three are not.
  EXPECT_TRUE(IsListing("LISTING"));
  EXPECT_FALSE(IsListing("LIS"));
}

// --- the whole function -------------------------------------------------------

const Lines kAnn = {"Ann Adams", "1 Elm St", "Springfield 40201"};
// From Ann to Gus the ZIP codes go up from 40201 to 40207 in the same order as the names, so a run
// prints these people in one order whether it goes by ZIP or by alphabet. Someone added to the
// list should fit in both ways, or expected bytes may depend on the order entry.
const Lines kBob = {"Bob Baker", "2 Oak Ave", "Shelbyville 40202"};
const Lines kCid = {"Cid Clark", "3 Ash Rd", "Ogdenville 40203"};
const Lines kDan = {"Dan Davis", "4 Fir Ln", "North Haverbrook 40204"};
const Lines kEve = {"Eve Evans", "5 Yew Ct", "Capital City 40205"};
const Lines kFay = {"Fay Fox", "6 Elm St", "Brockway 40206"};
const Lines kGus = {"Gus Gray", "7 Oak Ave", "Cypress Creek 40207"};

// A rig that can be made as a plain local object, so that tests driven by a table can start each
// case with a new printer, disk and set-up. LabelsTest uses the same helpers through inheritance.
class Rig : public PrintRig {
 public:
  // Writes the texts straight into the set-up without the checks of the entry loop. Entries that
  // are not named keep their present value.
  void Preset(const Entries& entries) {
    for (const auto& [entry, text] : entries) labels.LabelSetup[entry] = text;
  }

  // Enter on every entry (W only when A is not 1): the set-up as it stands.
  KeyScript AcceptSetUp() const { return Times(Enter(), labels.LabelSetup[e::kAcross] == "1" ? 8 : 9); }
  // Types over the whole field of an entry (entry 1 after its drive).
  static KeyScript Over(int entry, const std::string& text) {
    // The cursor starts behind the two characters of the drive in the file entry, so there is room
    // for two characters fewer than the field holds. Blanks fill the rest of the room, which wipes
    // out what is left of a longer old value.
    size_t room = static_cast<size_t>(LabelField(entry).width - (entry == e::kFile ? 2 : 0));
    return Text(PadTo(text, room));
  }

  // Runs PrintLabels over the keys; every key must be used.
  void Labels(const KeyScript& keys) {
    // The whole script must be queued before the call, because PrintLabels comes back only when it
    // has finished. A script therefore has to end in a key that leaves, such as Esc in the set-up
    // or X at the prompt.
    Feed(m, keys);
    labels.PrintLabels();
    // Keys still waiting mean that PrintLabels came back too early, perhaps before a Then step had
    // run. Without this check the expectations in that step could be skipped unnoticed.
    EXPECT_EQ(m.keyboard.Waiting(), 0u) << "keys left over";
  }

  // Gives the row and column where the cursor stands when an entry is first edited, in the form
  // that Cursor() is compared with; for the file entry that is two columns in, behind the drive.
  static std::pair<int, int> FieldAt(int entry) {
    const SetupField& field = LabelField(entry);
    return {field.pos.row, field.pos.col + (entry == e::kFile ? 2 : 0)};
  }
};

// A TEST_F gets a new rig, but the cases looped over inside one test share it. Those loops have to
// load the names again and clear the printer's bytes or the tones themselves.
class LabelsTest : public ::testing::Test, public Rig {};

// Printer bytes of whole runs: the set-up, the keys at the prompt, and the
// bytes the printer got.
TEST(LabelPrintingTest, GoldenPrinterBytes) {
  struct Case {
    const char* what;
    std::vector<Lines> people;
    Entries setup;
    const char* prompt_keys;
    std::string bytes;
  };
  const std::vector<Lines> seven = {kAnn, kBob, kCid, kDan, kEve, kFay, kGus};
  // A row takes H lines or the number of lines to use, whichever is more: H 9 with four lines adds
  // five filler lines, and H 3 with five lines takes five. A listing entry takes at least four.
  // Several sets of a single name share a row, but with two names the second set starts a new one.
  // In PRPP, P prints Ann, R prints her again, the next P prints Bob and the last finds nobody
  // left.
  const Case cases[] = {
      {"A = 1: each name is its own row of H lines",
       {kAnn, kBob},
       {{e::kLines, "12"}, {e::kHeight, "3"}, {e::kWidth, "45"}},
       "N",
       "Ann Adams\r\n1 Elm St\r\n\r\nBob Baker\r\n2 Oak Ave\r\n\r\n"},
      {"A = 3, seven names: rows of 3, 3 and 1",
       seven,
       {{e::kLines, "1"}, {e::kHeight, "3"}, {e::kAcross, "3"}, {e::kWidth, "26"}},
       "N",
       Pad("Ann Adams", 26) + Pad("Bob Baker", 26) + "Cid Clark\r\n\r\n\r\n" + Pad("Dan Davis", 26) +
           Pad("Eve Evans", 26) + "Fay Fox\r\n\r\n\r\nGus Gray\r\n\r\n\r\n"},
      {"one name, three sets across",
       {kAnn},
       {{e::kLines, "12"}, {e::kHeight, "3"}, {e::kAcross, "3"}, {e::kWidth, "26"}, {e::kSets, "3"}},
       "N",
       Pad("Ann Adams", 26) + Pad("Ann Adams", 26) + "Ann Adams\r\n" + Pad("1 Elm St", 26) +
           Pad("1 Elm St", 26) + "1 Elm St\r\n\r\n"},
      {"two names, two sets: each set on a row of its own",
       {kAnn, kBob},
       {{e::kLines, "1"}, {e::kHeight, "3"}, {e::kAcross, "3"}, {e::kWidth, "26"}, {e::kSets, "2"}},
       "N",
       Pad("Ann Adams", 26) + "Bob Baker\r\n\r\n\r\n" + Pad("Ann Adams", 26) + "Bob Baker\r\n\r\n\r\n"},
      {"LINES TO USE 1204: the third line is blank",
       {{"Ann Adams", "1 Elm St", "Apt 2", "Springfield 40201"},
        {"Bob Baker", "2 Oak Ave", "", "Shelbyville 40202"}},
       {{e::kLines, "1204"}, {e::kHeight, "4"}, {e::kAcross, "2"}, {e::kWidth, "26"}},
       "N",
       Pad("Ann Adams", 26) + "Bob Baker\r\n" + Pad("1 Elm St", 26) + "2 Oak Ave\r\n\r\n" +
           Pad("Springfield 40201", 26) + "Shelbyville 40202\r\n"},
      {"H 3 with 12345: a row takes 5 lines",
       {kAnn},
       {{e::kLines, "12345"}, {e::kHeight, "3"}},
       "N",
       "Ann Adams\r\n1 Elm St\r\nSpringfield 40201\r\n\r\n\r\n"},
      {"H 9 with 1234: 4 lines of text and 5 filler lines",
       {kAnn},
       {{e::kLines, "1234"}, {e::kHeight, "9"}},
       "N",
       "Ann Adams\r\n1 Elm St\r\nSpringfield 40201\r\n\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"margins go before every row line, not before filler",
       {kAnn, kBob},
       {{e::kLines, "102"}, {e::kHeight, "4"}, {e::kAcross, "2"}, {e::kWidth, "26"}, {e::kMargin, "4"}},
       "N",
       "    " + Pad("Ann Adams", 26) + "Bob Baker\r\n    \r\n    " + Pad("1 Elm St", 26) +
           "2 Oak Ave\r\n\r\n"},
      {"NUMBER OF SETS 1.5 makes one pass",
       {kAnn, kBob},
       {{e::kLines, "1"}, {e::kHeight, "3"}, {e::kSets, "1.5"}},
       "N",
       "Ann Adams\r\n\r\n\r\nBob Baker\r\n\r\n\r\n"},
      {"sort marks: the first label line loses its mark",
       {{"Jane Doe*DOE", "Mary *Van Buren"}, {"Mary *Van Buren"}},
       {{e::kZipOrder, "N"}, {e::kLines, "12"}, {e::kHeight, "3"}},
       "N",
       "Jane Doe\r\nMary *Van Buren\r\n\r\nMary Van Buren\r\n\r\n\r\n"},
      {"LINES TO USE 21: ADD1 is stripped, NAME keeps its mark",
       {{"Jane Doe*DOE", "12 *Elm St"}},
       {{e::kLines, "21"}, {e::kHeight, "3"}},
       "N",
       "12 Elm St\r\nJane Doe*DOE\r\n\r\n"},
      {"P and R print one name as a row; P past the last name ends",
       {kAnn, kBob},
       {{e::kLines, "1"}, {e::kHeight, "3"}, {e::kAcross, "3"}, {e::kWidth, "26"}},
       "PRPP",
       "Ann Adams\r\n\r\n\r\nAnn Adams\r\n\r\n\r\nBob Baker\r\n\r\n\r\n"},
      {"listing with H 6: six lines an entry, the mark kept",
       {{"Jane *Doe", "1 Elm St", "", "", "Jane", "555-0100", "", "", "A1"}},
       {{e::kLines, "LISTING"}, {e::kHeight, "6"}, {e::kMargin, "1"}},
       "N",
       " " + Pad("Jane *Doe", 35) + Pad("Jane", 30) + "A1  \r\n " + Pad("1 Elm St", 35) +
           Pad("555-0100", 25) + "\r\n " + Pad("", 35) + Pad("", 25) + "\r\n " + Pad("", 35) + Pad("", 25) +
           "\r\n\r\n\r\n"},
      {"listing with H 3 takes 4 lines an entry",
       {kAnn, kBob},
       {{e::kLines, "LIST"}, {e::kHeight, "3"}},
       "N",
       Pad("Ann Adams", 65) + "    \r\n" + Pad("1 Elm St", 60) + "\r\n" + Pad("Springfield 40201", 60) +
           "\r\n" + Pad("", 60) + "\r\n" + Pad("Bob Baker", 65) + "    \r\n" + Pad("2 Oak Ave", 60) + "\r\n" +
           Pad("Shelbyville 40202", 60) + "\r\n" + Pad("", 60) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.Load(c.people);
    r.Preset(c.setup);
    // AcceptSetUp looks at the A entry to decide between 8 and 9 Enters, so it must come after
    // Preset. With the count of another set-up, the N meant for the prompt would land in the wrong
    // place.
    r.Labels(r.AcceptSetUp() + Keys(c.prompt_keys));
    EXPECT_EQ(r.printer.bytes, c.bytes);
    EXPECT_EQ(r.errors.ErrFlag, 0);
    EXPECT_EQ(r.ErrorBeeps(), 0);
    // A finished run owes the printer nothing and has put the index back on its first line, so a
    // row left waiting here would turn up at the head of the next printing.
    EXPECT_EQ(r.labels.LabelRow.count, 0);
    EXPECT_EQ(r.index.CurrentLine, 1);
    // One across prints with a width of 30, whatever W said before.
    if (r.labels.LabelSetup[e::kAcross] == "1") {
      // The first case presets a width of 45, so it shows the value being replaced and not merely
      // left alone.
      EXPECT_EQ(r.labels.LabelSetup[e::kWidth], "30");
    }
  }
}

// Close-up in whole runs: labels side by side close up each on its own,
// and rows, filler lines and sets are as without it.
TEST(LabelPrintingTest, CloseUpGoldenPrinterBytes) {
  struct Case {
    const char* what;
    std::vector<Lines> people;
    Entries setup;
    std::string bytes;
  };
  // The three people have no empty line, one and two, so side by side their labels end at
  // different heights.
  const Lines ann = {"Ann Adams", "1 Elm St", "Apt 2", "Springfield 40201"};
  const Lines bob = {"Bob Baker", "", "2 Oak Ave", "Shelbyville 40202"};
  const Lines cid = {"Cid Clark", "", "", "Ogdenville 40203"};
  // In the row of three, the second line holds Ann's street, Bob's third line and Cid's fourth,
  // and by the fourth line only Ann has text left. That makes four lines with a margin, and H 6
  // adds two filler lines without one. A listing ignores close-up: Cid's two empty lines stay
  // where they are.
  const Case cases[] = {
      {"one across: the freed line goes below the label's text",
       {bob},
       {{e::kLines, "1234"}, {e::kHeight, "6"}},
       "Bob Baker\r\n2 Oak Ave\r\nShelbyville 40202\r\n\r\n\r\n\r\n"},
      {"three across: each label closes up on its own",
       {ann, bob, cid},
       {{e::kZipOrder, "N"},
        {e::kLines, "1234"},
        {e::kHeight, "6"},
        {e::kAcross, "3"},
        {e::kWidth, "28"},
        {e::kMargin, "1"}},
       " " + Pad("Ann Adams", 28) + Pad("Bob Baker", 28) + "Cid Clark\r\n " + Pad("1 Elm St", 28) +
           Pad("2 Oak Ave", 28) + "Ogdenville 40203\r\n " + Pad("Apt 2", 28) + "Shelbyville 40202\r\n " +
           "Springfield 40201\r\n\r\n\r\n"},
      {"two sets of one name: the same closed-up label side by side",
       {cid},
       {{e::kLines, "1234"}, {e::kHeight, "4"}, {e::kAcross, "2"}, {e::kWidth, "26"}, {e::kSets, "2"}},
       Pad("Cid Clark", 26) + "Cid Clark\r\n" + Pad("Ogdenville 40203", 26) + "Ogdenville 40203\r\n\r\n\r\n"},
      {"a listing is printed whole",
       {cid},
       {{e::kLines, "LIST"}, {e::kHeight, "3"}},
       Pad("Cid Clark", 65) + "    \r\n" + Pad("", 60) + "\r\n" + Pad("", 60) + "\r\n" +
           Pad("Ogdenville 40203", 60) + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    // Close-up is switched on at the labels object and not through one of the nine entries, so
    // Preset can't do it. It has to be on before the run builds its first row.
    r.labels.SetCloseUp(true);
    r.Load(c.people);
    r.Preset(c.setup);
    r.Labels(r.AcceptSetUp() + Keys("N"));
    EXPECT_EQ(r.printer.bytes, c.bytes);
    EXPECT_EQ(r.errors.ErrFlag, 0);
    EXPECT_EQ(r.labels.LabelRow.count, 0);
  }
}

TEST_F(LabelsTest, SetUpScreenAndLeaving) {
  Load({kAnn});
  // The Then step comes first in the script, so it looks at the screen after it has been drawn and
  // before a key has changed anything.
  Labels(Then([&] {
           EXPECT_EQ(console.MultiUseScreen, 21);
           EXPECT_EQ(m.TextAt(8, 56, 12), "LABEL SET-UP");
           EXPECT_EQ(m.TextAt(10, 66, 7), "A:NAMES");
           EXPECT_EQ(m.TextAt(13, 66, 4), "1234");
           EXPECT_EQ(m.TextAt(15, 50, 27), " LABEL SPACING: H-6  A-1 W-");
           EXPECT_EQ(m.TextAt(8, 2, 2), " 1");
           EXPECT_EQ(m.TextAt(16, 2, 2), " 9");
           EXPECT_EQ(Cursor(), FieldAt(e::kFile));
         }) +
         Esc());
  // The entry numbers 1 to 9 stand in column 2 of rows 8 to 16, outside the set-up box itself, and
  // leaving must wipe them. The first and the last row are checked.
  EXPECT_EQ(m.TextAt(8, 2, 2), "  ");
  EXPECT_EQ(m.TextAt(16, 2, 2), "  ");
  EXPECT_EQ(index.CurrentLine, 1);
  EXPECT_EQ(printer.bytes, "");
}

TEST_F(LabelsTest, LeavingAfterSelectingAllEndsTheSelection) {
  Load({kAnn});
  // The first Enter accepts the file, the second accepts ALL NAMES as it stands, and that is what
  // selects the names. Esc then arrives while the selection is still open.
  Labels(Enter() + Enter() + Then([&] { EXPECT_TRUE(selection.Selecting()); }) + Esc());
  EXPECT_FALSE(selection.Selecting());
  EXPECT_EQ(index.SelectedCount, 1);  // the marks stay for the next printing
}

// Each entry's rule through the entry loop: the entry is typed over and
// left with cursor-up. Accepted: the trimmed, upper-cased text is kept and
// the previous entry is edited (A, not W, before MARGIN while A is 1).
// Rejected: the error sound, the text as typed kept, the same entry again.
TEST(LabelEntryLoopTest, EachEntryIsAcceptedOrAskedAgain) {
  struct Case {
    int entry;
    const char* typed;
    bool accepted;
    int across = 1;
  };
  const Case cases[] = {
      {e::kMargin, "60", true},     {e::kMargin, "61", false},   {e::kSets, "0", false},
      {e::kSets, "1.5", true},      {e::kWidth, "25", false, 2}, {e::kWidth, "61", false, 2},
      {e::kWidth, "26", true, 2},   {e::kHeight, "2", false},    {e::kHeight, "19", false},
      {e::kHeight, "18", true},     {e::kAcross, "5", false},    {e::kAcross, "4", true},
      {e::kLines, "listing", true}, {e::kLines, "LISX", false},  {e::kLines, "12A", false},
      {e::kZipOrder, "n", true},    {e::kZipOrder, "X", false},  {e::kMargin, "60", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entry) + " \"" + c.typed + "\" across " + std::to_string(c.across));
    Rig r;
    r.Load({kAnn});
    // A and W are given valid values so that the Enters on the way to the tested entry are
    // accepted. A also decides whether W is visited at all.
    r.Preset({{e::kAcross, std::to_string(c.across)}, {e::kWidth, "30"}});
    const bool skip_width = c.across == 1;
    // Entries count from 1, so reaching entry n takes n - 1 Enters, less one when W is passed
    // over. For the margin, entry 9, that is 7 Enters while A is 1 and 8 while A is 2; cursor-up
    // then leads to A in the first case and to W in the second.
    int before = c.entry - 1 - (skip_width && c.entry > e::kWidth ? 1 : 0);
    int previous = c.entry - 1 == e::kWidth && skip_width ? e::kAcross : c.entry - 1;
    const int width = LabelField(c.entry).width;
    // Filling the last place of a field does not leave it; the cursor-up after the text does, and
    // that is when the entry is checked.
    r.Labels(Rig::Times(Enter(), before) + Rig::Over(c.entry, c.typed) + Up() + Then([&] {
               if (c.accepted) {
                 EXPECT_EQ(r.Cursor(), Rig::FieldAt(previous));
                 EXPECT_EQ(r.labels.LabelSetup[c.entry], UpperLetters(c.typed));
                 EXPECT_EQ(r.ErrorBeeps(), 0);
               } else {
                 EXPECT_EQ(r.Cursor(), Rig::FieldAt(c.entry));
                 // The rejected text still has the blanks that Over typed behind it and its own
                 // capitals: trimming and upper-casing show up in an accepted value alone.
                 EXPECT_EQ(r.labels.LabelSetup[c.entry], PadTo(c.typed, static_cast<size_t>(width)));
                 EXPECT_EQ(r.ErrorBeeps(), 1);
               }
               // A bad value raises a sound and no message box; boxes come up for trouble with the
               // file entry.
               EXPECT_EQ(r.console.MessageAreaScreen, 0);
             }) +
             Esc());
    // Esc leaves the entry as it stood: a rejected text waits to be corrected.
    EXPECT_EQ(r.labels.LabelSetup[c.entry],
              c.accepted ? UpperLetters(c.typed) : PadTo(c.typed, static_cast<size_t>(width)));
  }
}

TEST_F(LabelsTest, CursorKeysMoveBetweenEntries) {
  Load({kAnn});
  // The entry number is captured by value because the step runs later, inside PrintLabels, when
  // the call to this helper has long returned. A reference to its parameter would be dangling by
  // then.
  auto at = [&](int entry) { return Then([&, entry] { EXPECT_EQ(Cursor(), FieldAt(entry)); }); };
  // The walk also covers both ends: Up on the first entry and Down on the last stay where they
  // are. Once A is 2 the width takes part, so the five Ups from the margin pass W, A, H and the
  // sets and end on LINES TO USE.
  Labels(Up() + at(e::kFile) + Down() + at(e::kAllNames) + Times(Enter(), 5) + at(e::kAcross) +
         // While A is 1 the width is passed over both ways.
         Enter() + at(e::kMargin) + Up() + at(e::kAcross) + Over(e::kAcross, "2") + Enter() + at(e::kWidth) +
         Over(e::kWidth, "30") + Up() + at(e::kAcross) + Down() + Down() + at(e::kMargin) + Down() +
         at(e::kMargin) +
         // A key that ends the field but moves nowhere: the text as typed,
         // the error sound, the same entry.
         Up() + Up() + Up() + Up() + Up() + at(e::kLines) + Over(e::kLines, "12") + PgDn() + at(e::kLines) +
         Then([&] {
           EXPECT_EQ(labels.LabelSetup[e::kLines], "12       ");
           EXPECT_EQ(ErrorBeeps(), 1);
         }) +
         F(1) + at(e::kLines) + Esc());
  EXPECT_EQ(ErrorBeeps(), 2);
  EXPECT_EQ(labels.LabelSetup[e::kAcross], "2");
  EXPECT_EQ(labels.LabelSetup[e::kWidth], "30");
}

TEST_F(LabelsTest, FileEntryLoadsAnotherFile) {
  // This puts a second name file on the disk. The later loads, given no file name, write A:NAMES
  // and leave A:OTHER there to be found by the cases below.
  Load({{"Oscar Other", "9 Far Rd"}}, "A:OTHER");
  // A file that exists but holds no names, to be told apart from one that is missing.
  std::ofstream(m.PathOf("JUNK"), std::ios::binary) << std::string(300, 'x');
  struct Case {
    const char* what;
    KeyScript typing;
    int box;            // shown when the entry is asked again; 0 = accepted
    std::string value;  // of the entry afterwards
    std::string file_name;
    int name_count;
  };
  // The failures differ in what stays loaded. A name that is too short or a missing file leaves
  // the two names as they were, but a file that turns out not to be a name file has already cost
  // them: the file name is down to the drive and the count is 0.
  const Case cases[] = {
      {"shorter than 3: box #65 and the value before", Times(Del(), 12), 65, "A:NAMES", "A:NAMES", 2},
      {"a missing file: box #60, the loaded names stay", Over(e::kFile, "MISSING"), 60, "A:MISSING     ",
       "A:NAMES", 2},
      {"no name file: box #70 stays, nothing is loaded", Over(e::kFile, "junk"), 70, "A:junk        ",
       "A:", 0},
      {"the loaded file itself", Enter(), 0, "A:NAMES", "A:NAMES", 2},
      {"another name file is loaded", Over(e::kFile, "other"), 0, "A:OTHER", "A:OTHER", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading again for each case brings back the two names that the case before may have lost or
    // replaced, and clearing the tones makes the count of error sounds that of one case.
    Load({kAnn, kBob});
    m.speaker.tones.clear();
    KeyScript typing = c.typing;
    // Typing over the field or deleting its text does not end the entry, so these cases need an
    // Enter. The case of the loaded file consists of an Enter already, and a second one would move
    // on past ALL NAMES.
    if (c.box != 0 || c.value != "A:NAMES") typing = typing + Enter();
    Labels(typing + Then([&] {
             EXPECT_EQ(Cursor(), FieldAt(c.box == 0 ? e::kAllNames : e::kFile));
             EXPECT_EQ(console.MessageAreaScreen, c.box);
             EXPECT_EQ(labels.LabelSetup[e::kFile], c.value);
             EXPECT_EQ(ErrorBeeps(), c.box == 0 ? 0 : 1);
           }) +
           Esc());
    EXPECT_EQ(names.FileName, c.file_name);
    EXPECT_EQ(index.NameCount, c.name_count);
  }
  // The names printed are those of the file loaded.
  Load({kAnn, kBob});
  printer.bytes.clear();
  Preset({{e::kLines, "12"}, {e::kHeight, "3"}});
  // The first of the eight Enters accepts the file name just typed, and the other seven accept the
  // remaining entries, W being passed over while A is 1.
  Labels(Over(e::kFile, "OTHER") + Times(Enter(), 8) + Keys("N"));
  EXPECT_EQ(printer.bytes, "Oscar Other\r\n9 Far Rd\r\n\r\n");
}

TEST_F(LabelsTest, ZipOrAlphabeticalOrder) {
  // The ZIP codes are deliberately out of step with the names, 40203, 40201, 40202, so that the
  // two orders give different output.
  const std::vector<Lines> people = {{"Ann Adams", "", "Springfield 40203"},
                                     {"Bob Baker", "", "Shelbyville 40201"},
                                     {"Cid Clark", "", "Ogdenville 40202"}};
  struct Case {
    const char* zip_order;
    std::string bytes;
    IndexOrder index_order;
  };
  const Case cases[] = {
      {"Y", "Bob Baker\r\nCid Clark\r\nAnn Adams\r\n", IndexOrder::kZip},
      {"N", "Ann Adams\r\nBob Baker\r\nCid Clark\r\n", IndexOrder::kAlpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zip_order);
    Load(people);
    printer.bytes.clear();
    Preset({{e::kZipOrder, c.zip_order}, {e::kLines, "1"}, {e::kHeight, "3"}});
    Labels(AcceptSetUp() + Keys("N"));
    std::string names_only;
    // Collects the lines that have text and skips the filler lines, which are empty between two
    // line ends. The step of 2 passes the line end, and the walk relies on the printer's bytes
    // ending with one.
    for (size_t at = 0; at < printer.bytes.size();) {
      size_t end = printer.bytes.find("\r\n", at);
      if (end > at) names_only += printer.bytes.substr(at, end - at) + "\r\n";
      at = end + 2;
    }
    EXPECT_EQ(names_only, c.bytes);
    // The index keeps the order it was printed in.
    EXPECT_EQ(index.IndexOrder, c.index_order);
  }
}

TEST_F(LabelsTest, EscMidRowDropsTheRestAndNGoesOn) {
  Load({kAnn, kBob, kCid});
  Preset({{e::kLines, "123"}, {e::kHeight, "4"}});
  // The count is reached inside "Ann Adams", yet that line is finished with its line end before
  // the run stops. The rest of Ann's row is dropped and not kept, so N goes on with Bob.
  printer.esc_after = 3;  // while Ann's first line is printing
  Labels(AcceptSetUp() + Keys("N") + Then([&] {
           EXPECT_EQ(printer.bytes, "Ann Adams\r\n");
           EXPECT_EQ(console.PromptAreaScreen, 28);
           EXPECT_EQ(labels.LabelRow.count, 0);
         }) +
         Keys("N"));
  EXPECT_EQ(printer.bytes,
            "Ann Adams\r\n"
            "Bob Baker\r\n2 Oak Ave\r\nShelbyville 40202\r\n\r\n"
            "Cid Clark\r\n3 Ash Rd\r\nOgdenville 40203\r\n\r\n");
}

TEST_F(LabelsTest, NothingSelectedPrintsNothing) {
  Load({kAnn, kBob});
  Preset({{e::kAllNames, "N"}, {e::kSets, "3"}});
  // The selection box takes X at once: no name is selected.
  Labels(Enter() + Enter() + Keys("X") + Then([&] { EXPECT_EQ(Cursor(), FieldAt(e::kZipOrder)); }) +
         Times(Enter(), 6) + Keys("N"));
  EXPECT_EQ(printer.bytes, "");
  EXPECT_EQ(index.SelectedCount, 0);
  // The three sets are still counted through although there is nobody to print, and the counter
  // stops one past the last, at 4.
  EXPECT_EQ(labels.SetCounter, 4);
}

TEST_F(LabelsTest, RWithNothingPrintedYetOnlySounds) {
  Load({kAnn});
  Preset({{e::kLines, "1"}, {e::kHeight, "3"}});
  // R repeats the name printed last, and at this point there is none. It must neither send bytes
  // nor start a job, which is why the count of jobs is still 1 after the P that follows.
  Labels(AcceptSetUp() + Keys("R") + Then([&] {
           EXPECT_EQ(ErrorBeeps(), 1);
           EXPECT_EQ(printer.bytes, "");
         }) +
         Keys("P") + Then([&] { EXPECT_EQ(printer.jobs, 1); }) + Keys("R") + Keys("X"));
  EXPECT_EQ(printer.bytes, "Ann Adams\r\n\r\n\r\nAnn Adams\r\n\r\n\r\n");
  // Each print at the prompt is a job of its own.
  EXPECT_EQ(printer.jobs, 2);
}

TEST_F(LabelsTest, ChangeSetUpStartsAgainFromTheFirstName) {
  Load({kAnn, kBob});
  Preset({{e::kLines, "1"}, {e::kHeight, "3"}});
  // Three Enters lead to LINES TO USE; the five after the new text accept it, the sets, H, A and
  // the margin. The next P prints "1 Elm St", Ann's second line, which shows that the names start
  // over; going on would have given Bob's "2 Oak Ave".
  Labels(AcceptSetUp() + Keys("P") + Keys("C") + Then([&] { EXPECT_EQ(Cursor(), FieldAt(e::kFile)); }) +
         Times(Enter(), 3) + Over(e::kLines, "2") + Times(Enter(), 5) + Keys("P") + Keys("X"));
  EXPECT_EQ(printer.bytes, "Ann Adams\r\n\r\n\r\n1 Elm St\r\n\r\n\r\n");
}

// A printer that runs out of paper at a chosen byte and stays so until it is
// fixed at the prompt: box #80, the prompt, and the row that was not sent
// goes out whole before anything new.
TEST(LabelFailureTest, AKeptRowIsSentWholeFirst) {
  const std::string row1 = Pad("Ann Adams", 26) + "Bob Baker\r\n" + Pad("1 Elm St", 26) + "2 Oak Ave\r\n\r\n";
  const std::string row2 = Pad("Cid Clark", 26) + "Dan Davis\r\n" + Pad("3 Ash Rd", 26) + "4 Fir Ln\r\n\r\n";
  const std::string first_line = Pad("Ann Adams", 26) + "Bob Baker\r\n";
  const Entries two_across = {{e::kLines, "12"}, {e::kHeight, "3"}, {e::kAcross, "2"}, {e::kWidth, "26"}};
  Entries one_line = {
      {e::kLines, "1"}, {e::kHeight, "3"}, {e::kAcross, "3"}, {e::kWidth, "26"}, {e::kSets, "2"}};
  struct Case {
    const char* what;
    std::vector<Lines> people;
    Entries setup;
    size_t fail_at;
    const char* after_fix;  // prompt keys once the printer is fixed
    std::string before_fix;
    std::string bytes;
    int beeps;  // error sounds: each failing send shows box #80
  };
  // The first line of the row is 26 + 9 + 2 = 37 bytes, so a failure at byte 41 lets "1 El" of the
  // second line out. That part can't be called back from the paper, and the whole row follows it.
  // P and R then print their one name as a row of its own, R taking Bob because he was the last
  // name put into the kept row. The two cases that fail at byte 0 stop in a row that is not full,
  // one between two sets and one at the end.
  const Case cases[] = {
      {"mid-row: N sends the whole row, then goes on",
       {kAnn, kBob, kCid, kDan},
       two_across,
       first_line.size() + 4,
       "N",
       first_line + "1 El",
       first_line + "1 El" + row1 + row2,
       2},
      {"P sends the kept row, then the next name",
       {kAnn, kBob, kCid, kDan},
       two_across,
       first_line.size() + 4,
       "PX",
       first_line + "1 El",
       first_line + "1 El" + row1 + "Cid Clark\r\n3 Ash Rd\r\n\r\n",
       2},
      {"R sends the kept row, then the last name again",
       {kAnn, kBob, kCid, kDan},
       two_across,
       first_line.size() + 4,
       "RX",
       first_line + "1 El",
       first_line + "1 El" + row1 + "Bob Baker\r\n2 Oak Ave\r\n\r\n",
       2},
      {"the row between two sets",
       {kAnn, kBob},
       one_line,
       0,
       "N",
       "",
       Pad("Ann Adams", 26) + "Bob Baker\r\n\r\n\r\n" + Pad("Ann Adams", 26) + "Bob Baker\r\n\r\n\r\n",
       1},
      {"the last row of the run",
       {kAnn},
       one_line,
       0,
       "N",
       "",
       Pad("Ann Adams", 26) + "Ann Adams\r\n\r\n\r\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.Load(c.people);
    r.Preset(c.setup);
    r.printer.fail_at = c.fail_at;
    r.Labels(r.AcceptSetUp() + Keys("N") + Then([&] {
               EXPECT_EQ(r.printer.bytes, c.before_fix);
               EXPECT_EQ(r.console.MessageAreaScreen, 80);
               EXPECT_EQ(r.errors.ErrFlag, 90);
               EXPECT_EQ(r.console.PromptAreaScreen, 28);
               // While a row is kept, count holds this special value and not the number of labels
               // in the row. It goes back to 0 when the row has been sent or dropped.
               EXPECT_EQ(r.labels.LabelRow.count, LabelRowBuffers::kForceOut);
               r.printer.Fix();
             }) +
             Keys(c.after_fix));
    EXPECT_EQ(r.printer.bytes, c.bytes);
    EXPECT_EQ(r.labels.LabelRow.count, 0);
    // A stopped run's flush tries the row once more; the row sent once the
    // printer works raises no box.
    EXPECT_EQ(r.ErrorBeeps(), c.beeps);
  }
}

// A run whose end cannot get its labels out (a full disk at the end of the
// run) shows box #80; the printer took back the last row, which is kept and
// sent whole by the next N, once.
TEST(LabelFailureTest, AFailedEndOfTheRunKeepsTheLastRow) {
  Rig r;
  r.Load({kAnn, kBob, kCid});
  r.Preset({{e::kLines, "1"}, {e::kHeight, "3"}, {e::kAcross, "2"}, {e::kWidth, "26"}});
  // Sending works throughout, and just the end of the job fails, once. Cid is alone in the second
  // row, so the bytes seen at the prompt stop after the full row of Ann and Bob.
  r.printer.failing_ends = 1;
  const std::string row1 = Pad("Ann Adams", 26) + "Bob Baker\r\n\r\n\r\n";
  r.Labels(r.AcceptSetUp() + Keys("N") + Then([&] {
             EXPECT_EQ(r.console.MessageAreaScreen, 80);
             EXPECT_EQ(r.console.PromptAreaScreen, 28);
             EXPECT_EQ(r.printer.bytes, row1);
           }) +
           Keys("N"));
  EXPECT_EQ(r.printer.bytes, row1 + "Cid Clark\r\n\r\n\r\n");
  EXPECT_EQ(r.ErrorBeeps(), 1);
}

// Esc stops a row part way; the failed end of the job takes that row back
// (a file ends after the row before), and nothing is sent again: the row
// before is in the file, and the stopped row was dropped by Esc.
TEST(LabelFailureTest, AFailedEndAfterEscTakesBackOnlyTheStoppedRow) {
  Rig r;
  r.Load({kAnn, kBob, kCid});
  r.Preset({{e::kLines, "12"}, {e::kHeight, "3"}});
  const std::string ann_row = "Ann Adams\r\n1 Elm St\r\n\r\n";
  r.printer.esc_after = ann_row.size() + std::string("Bob Baker\r\n").size();
  r.printer.failing_ends = 1;
  r.Labels(r.AcceptSetUp() + Keys("N") + Then([&] {
             EXPECT_EQ(r.console.MessageAreaScreen, 80);
             EXPECT_EQ(r.printer.bytes, ann_row);
             // Taking back Bob's line leaves 23 bytes, and Cid's first line, also 11 long, brings
             // the total to 34 again. Switching the Esc off keeps the second N from being stopped
             // at that point.
             r.printer.esc_after = TestPrinter::kNever;
           }) +
           Keys("N"));
  EXPECT_EQ(r.printer.bytes, ann_row + "Cid Clark\r\n3 Ash Rd\r\n\r\n");
}

TEST(LabelFailureTest, XDropsAKeptRow) {
  Rig r;
  r.Load({kAnn});
  r.Preset({{e::kLines, "1"}, {e::kHeight, "3"}});
  r.printer.fail_at = 0;
  // The printer is still failing when X is pressed, and X must leave all the same. The count shows
  // that a row was being kept, so the empty buffer afterwards comes from dropping it and not from
  // there having been none.
  r.Labels(r.AcceptSetUp() + Keys("P") + Then([&] { EXPECT_EQ(r.labels.LabelRow.count, 999); }) + Keys("X"));
  EXPECT_EQ(r.printer.bytes, "");
  EXPECT_EQ(r.labels.LabelRow.count, 0);
  EXPECT_EQ(r.labels.LabelRow.buffer[0], "");
}

// A name that cannot be read is left out with its box and stops the run;
// no label is made of the lines the record held before (the name read
// last). N then goes on with the next name.
TEST(LabelFailureTest, ANameThatCannotBeReadIsLeftOutWithItsBox) {
  Rig r;
  r.Load({kAnn, kBob});
  r.Preset({{e::kLines, "12"}, {e::kHeight, "3"}});
  // The fault is armed after Load, so the read that fails is the one for Ann during printing and
  // not one made while setting up. Her name is passed over for good: N goes on with Bob and does
  // not try her again.
  r.m.disk.FailNth(pc::FaultyDisk::Op::kRead, 1, pc::err::kDiskMedia);
  r.Labels(r.AcceptSetUp() + Keys("N") + Then([&] {
             EXPECT_EQ(r.printer.bytes, "");
             EXPECT_NE(r.console.MessageAreaScreen, 80);
             EXPECT_EQ(r.errors.ErrFlag, pc::err::kDiskMedia);
             EXPECT_EQ(r.console.PromptAreaScreen, 28);
           }) +
           Keys("N"));
  EXPECT_EQ(r.printer.bytes, "Bob Baker\r\n2 Oak Ave\r\n\r\n");
  EXPECT_EQ(r.ErrorBeeps(), 1);  // the read's box only
}

// A listing entry a printer failure stopped is sent again whole by the
// flush that follows the stop (here on a device, which keeps what it
// printed before the failure; a file takes it back); one Esc stopped owes
// only its filler lines. A failed end of the job takes back the part begun
// last, which is sent again once.
TEST(LabelListingTest, AStoppedEntryIsSentAgainWholeOrOwesItsFiller) {
  const std::string blank_pair = Pad("", 60) + "\r\n";
  // The people here have a name and nothing else, so an entry is one line with text and three of
  // blanks. The first line has 65 + 4 characters and the others 60, before the line end.
  const std::string ann_text = Pad("Ann Adams", 65) + "    \r\n" + blank_pair + blank_pair + blank_pair;
  const std::string bob_text = Pad("Bob Baker", 65) + "    \r\n" + blank_pair + blank_pair + blank_pair;
  const std::string filler = "\r\n\r\n";  // H 6
  // 65 characters, the 4 of the last column and the 2 of the line end make 71 bytes.
  const size_t first_line = Pad("Ann Adams", 65).size() + 6;
  constexpr size_t kNever = TestPrinter::kNever;
  struct Case {
    const char* what;
    const char* height;
    size_t fail_at;
    size_t esc_after;
    int failing_ends;
    const char* keys;        // at the prompt, until the printer is fixed
    const char* after_fix;   // at the prompt after that
    std::string before_fix;  // the bytes when the printer is fixed
    std::string bytes;
  };
  // An entry and its filler lines are two parts that are sent, and taken back, separately. A
  // failure one byte into the filler leaves a single "\r" behind and repeats the two filler lines,
  // not the entry. When the end of the run fails with H 6, the last filler is what comes back;
  // with H 4 there is no filler, so Bob's entry comes back instead.
  const Case cases[] = {
      {"Esc after an entry: its filler follows, then the prompt", "6", kNever, ann_text.size(), 0, "N", "X",
       ann_text + filler, ann_text + filler},
      {"a failure part way through a line: the entry again from its top", "6", first_line + 10, kNever, 0,
       "N", "N", ann_text.substr(0, first_line + 10),
       ann_text.substr(0, first_line + 10) + ann_text + filler + bob_text + filler},
      {"a failure before the entry reached the paper: the entry once", "6", 0, kNever, 0, "P", "N", "",
       ann_text + filler + bob_text + filler},
      {"a failure in the filler lines: the filler again", "6", ann_text.size() + 1, kNever, 0, "N", "N",
       ann_text + "\r", ann_text + "\r" + filler + bob_text + filler},
      {"a failed end of the run takes back the last entry: sent once more", "4", kNever, kNever, 1, "N", "N",
       ann_text, ann_text + bob_text},
      {"a failed end of the run takes back the last filler: sent once more", "6", kNever, kNever, 1, "N", "N",
       ann_text + filler + bob_text, ann_text + filler + bob_text + filler},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.Load({{"Ann Adams"}, {"Bob Baker"}});
    // These people have no ZIP code, so the order is set to the alphabet, which puts Ann first.
    r.Preset({{e::kZipOrder, "N"}, {e::kLines, "LISTING"}, {e::kHeight, c.height}});
    r.printer.fail_at = c.fail_at;
    r.printer.esc_after = c.esc_after;
    r.printer.failing_ends = c.failing_ends;
    // Esc is not a failure, so the case that stops that way must reach the prompt without box #80.
    const bool fails = c.fail_at != kNever || c.failing_ends > 0;
    r.Labels(r.AcceptSetUp() + Keys(c.keys) + Then([&] {
               EXPECT_EQ(r.printer.bytes, c.before_fix);
               EXPECT_EQ(r.console.MessageAreaScreen, fails ? 80 : 0);
               EXPECT_EQ(r.console.PromptAreaScreen, 28);
               r.printer.Fix();
             }) +
             Keys(c.after_fix));
    EXPECT_EQ(r.printer.bytes, c.bytes);
  }
}

}  // namespace
}  // namespace orvanel
