/*
 * Walks through the "!" exams with scripted keys and compares whole screen rows, printed bytes,
 * bells and tones with what each exam should give. A test usually writes NAMES.KIV first, then
 * runs one script whose Then steps check or change the machine between keys; the checks after Run
 * see the state where the script ended. Memory exams show the index of the loaded file, while disk
 * exams give that file up and read the named one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "namefile/file_bytes.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

// "!" at the menu prompt, as a user meets it: the exam choice, the memory
// and disk exams on the screen and on the printer, and the way back.
class DiagnosticsTest : public Scenario {
 protected:
  void SetUp() override {
    // Printed headers carry the date and time, so the clock is fixed at 13:05:09 on 7 March 2024.
    m.clock.date = {2024, 3, 7};
    m.clock.seconds = 13 * 3600 + 5 * 60 + 9;
  }

  void MakeFile(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete when the script opens it.
    std::ofstream(m.PathOf(name), std::ios::binary) << bytes;
  }
  bool OnDisk(const std::string& name) const { return std::filesystem::exists(m.PathOf(name)); }

  // Three names and a deleted one: records ADAMS, CLARK, BAKER, deleted
  // (pointers 1-4), stored in alphabetical order.
  static std::vector<std::string> Records() {
    // A record's place in this list, counted from 1, is the pointer that Index() uses for it.
    return {NameRecordBytes({"Al Adams", "", "ADAMS", "02101 "}),
            NameRecordBytes({"Cy Clark", "", "CLARK", "80201 "}),
            NameRecordBytes({"Bo Baker", "", "BAKER", "60601 "}),
            DeletedRecordBytes({"Di Davis", "", "DAVIS", "73301 "})};
  }
  static std::vector<std::string> Index() {
    // Sorted by name, so the pointers run 1, 3, 2. The deleted line comes last.
    return {StoredLine(1, "ADAMS", "02101"), StoredLine(3, "BAKER", "60601"), StoredLine(2, "CLARK", "80201"),
            StoredLine(4, "|DEL|", "|DEL| ")};
  }
  // Has to run before a script retrieves or examines the file.
  void MakeNames() const { MakeFile("NAMES.KIV", NameFileBytes(Records(), Index())); }

  static KeyScript Line(const std::string& text) { return Text(text) + Enter(); }
  // The retrieve field offers "A:" already.
  static KeyScript Retrieve() { return Keys("R") + Line("NAMES.KIV"); }
  // From the menu prompt to the first block of a memory exam.
  static KeyScript Memory(const std::string& choice, const std::string& start) {
    // The four answers in order: the exams, the memory side, the menu choice and the starting
    // position.
    return Keys("!") + Line("M") + Line(choice) + Line(start);
  }
  // From the menu prompt to the first block of a disk exam.
  static KeyScript Disk(const std::string& file, const std::string& choice, const std::string& start) {
    // One answer more than for memory, because the disk exams ask for a filename before their
    // menu.
    return Keys("!") + Line("D") + Line(file) + Line(choice) + Line(start);
  }

  // A screen row without its trailing blanks.
  std::string Trimmed(int row) const {
    std::string text = Row(row);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::vector<std::string> Rows(int first, int last) const {
    std::vector<std::string> rows;
    for (int row = first; row <= last; ++row) rows.push_back(Trimmed(row));
    return rows;
  }
  // The position at column 1, as the dumps write numbers.
  static std::string Position(int p) {
    // A blank stands where a minus sign would, and the text is filled to 7 characters but never
    // cut: 5 gives a blank, "5" and five blanks; -1 gives "-1" and five blanks.
    std::string text = (p < 0 ? "" : " ") + std::to_string(p) + " ";
    text.resize(std::max<size_t>(text.size(), 7), ' ');
    return text;
  }
  // A line of the index in memory that no load has written.
  static std::string UnusedMemoryLine(int p) { return Position(p) + std::string(17, ' ') + " 8224 "; }
  static std::string NoSuchEntry(int p) { return Position(p) + "no such entry"; }
  static std::string Trim(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static std::string PrintedLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
  }
  // Bells are counted apart from the tones of the error sound, so a test can tell which of the two
  // was heard.
  int Bells() const { return m.speaker.bells; }

  static constexpr const char* kWhen = "03-07-2024 13:05:09";
  static constexpr const char* kBlockPrompt = "<Enter> for next block, or Rec#, or <Q> to quit? ";
};

TEST_F(DiagnosticsTest, TheExamChoiceLeavesOnAnEmptyLineAndRedrawsTheProgramScreen) {
  // "A" opens the advanced menu first, so the way back has to restore that menu and not just the
  // main screen.
  Run(Start() + Keys("A") + Keys("!") + Then([&] {
        EXPECT_EQ(Rows(1, 3),
                  (std::vector<std::string>{"M - Memory Exams", "D - Disk Exams", "Your Choice?"}));
        EXPECT_EQ(m.video.CursorRow(), 3);
        // "Your Choice?" takes 12 columns and a blank follows, so typing starts at column 14.
        EXPECT_EQ(m.video.CursorColumn(), 14);
        EXPECT_TRUE(m.video.CursorVisible());
      }) +
      Line("x") + Then([&] {
        // Anything but M or D rings the bell and asks again on a fresh screen.
        EXPECT_EQ(Bells(), 1);
        EXPECT_EQ(Trimmed(3), "Your Choice?");
        // A stray mark in the name editing area; it is gone at the end only if the program screen
        // is really drawn again. The line of blanks that follows counts as empty and leaves the
        // exams.
        m.video.PutCell(8, 14, '#', 7);
      }) +
      Line("   "));
  EXPECT_TRUE(Shows(2, 7, "ORVANEL          Version 2.11"));
  EXPECT_TRUE(Shows(6, 14, "NAME EDITING AREA"));
  EXPECT_EQ(m.video.CharAt(8, 14), ' ');
  // Left from the advanced menu, the loop top draws that menu again.
  EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(DiagnosticsTest, TypedLinesAreEditedAndEchoed) {
  // Esc empties the line but stays at the prompt, Backspace takes the "x" away and the left arrow
  // leaves no trace, so Enter sends just "m". The lower-case letter opens the memory menu.
  Run(Start() + Keys("!") + Keys("dd") + Then([&] { EXPECT_EQ(Trimmed(3), "Your Choice? dd"); }) + Esc() +
      Then([&] { EXPECT_EQ(Trimmed(3), "Your Choice?"); }) + Keys("x") + Backspace() + Ext(pc::scan::kLeft) +
      Keys("m") + Then([&] { EXPECT_EQ(Trimmed(3), "Your Choice? m"); }) + Enter());
  EXPECT_EQ(Trimmed(1), "1 - Display Index From Memory           File Loaded = A:");
  EXPECT_EQ(Bells(), 0);
}

TEST_F(DiagnosticsTest, MemoryExamsWithoutALoadedFileSayNoFileLoaded) {
  // "0" and "4" are not on the menu and are asked again without a bell. "2" is a valid choice, but
  // with no file loaded it rings once, and Enter then goes back to the first exam choice, with
  // nothing printed.
  Run(Start() + Keys("!") + Line("M") + Then([&] {
        EXPECT_EQ(Rows(1, 4), (std::vector<std::string>{
                                  "1 - Display Index From Memory           File Loaded = A:",
                                  "2 - Print   Index From Memory", "3 - Exit", "         Choice #?"}));
      }) +
      Line("0") + Line("4") + Then([&] {
        // Asked again at its place, the earlier answer gone.
        EXPECT_EQ(Trimmed(4), "         Choice #?");
        EXPECT_EQ(Bells(), 0);
      }) +
      Line("2") + Then([&] {
        EXPECT_EQ(Bells(), 1);
        EXPECT_EQ(Rows(5, 6), (std::vector<std::string>{"NO FILE LOADED", "?"}));
      }) +
      Enter());
  EXPECT_EQ(Trimmed(1), "M - Memory Exams");
  EXPECT_TRUE(m.printer.bytes.empty());
}

TEST_F(DiagnosticsTest, MemoryDisplayShowsSignedPointersAndTheDeletedLines) {
  MakeNames();
  Run(Start() + Retrieve() + Then([&] {
        // Bo Baker selected.
        program.index()->WriteLinePointer(2, -3);
      }) +
      Memory("1", "0"));
  EXPECT_EQ(Rows(1, 8), (std::vector<std::string>{
                            "POS#   ALPHA  ZIP       POINT TO        IF3= 3    IF5= 4",
                            "",
                            " 1     ADAMS  02101      1",
                            " 2     BAKER  60601     -3",
                            " 3     CLARK  80201      2",
                            " 4     |DEL|  |DEL|      4",
                            Trim(UnusedMemoryLine(5)),
                            Trim(UnusedMemoryLine(6)),
                        }));
  // A block is 20 positions on rows 3 to 22, and a start of 0 begins at position 1. The 8224 of an
  // unused line is two blanks read as a pointer: 32 + 32 * 256.
  EXPECT_EQ(Trimmed(22), Trim(UnusedMemoryLine(20)));
  // The prompt ends in a blank that Trimmed would drop, so the start of the raw row is compared.
  EXPECT_EQ(Row(23).substr(0, std::string_view(kBlockPrompt).size()), kBlockPrompt);
  // Looking changes nothing.
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
  EXPECT_EQ(program.names()->FileName, "A:NAMES.KIV");
  EXPECT_EQ(program.index()->ReadLinePointer(2), -3);
}

TEST_F(DiagnosticsTest, BlocksFollowEachOtherOrStartWhereTheUserSays) {
  MakeNames();
  // Works for blocks that start after position 4, where the loaded lines end.
  auto first_and_last = [&](int first) {
    EXPECT_EQ(Trimmed(3), Trim(UnusedMemoryLine(first)));
    EXPECT_EQ(Trimmed(22), Trim(UnusedMemoryLine(first + 19)));
  };
  // At the block prompt Enter goes on to the next 20 positions, and so do "x" and "-5", which are
  // not taken as positions. " 300 " is, blanks and all, and "q" in lower case goes back to the
  // memory menu.
  Run(Start() + Retrieve() + Memory("1", "21") + Then([&] { first_and_last(21); }) + Enter() +
      Then([&] { first_and_last(41); }) + Line("x") + Then([&] { first_and_last(61); }) + Line("-5") +
      Then([&] { first_and_last(81); }) + Line(" 300 ") + Then([&] { first_and_last(300); }) + Line("q"));
  EXPECT_EQ(Trimmed(1), "1 - Display Index From Memory           File Loaded = A:NAMES.KIV");
}

TEST_F(DiagnosticsTest, PositionsOutsideTheIndexHaveNoSuchEntry) {
  MakeNames();
  // Unlike the block prompt, the starting prompt takes a negative number as it is, so the block
  // opens with two positions that do not exist.
  Run(Start() + Retrieve() + Memory("1", "-1") + Then([&] {
        EXPECT_EQ(Rows(3, 5),
                  (std::vector<std::string>{NoSuchEntry(-1), NoSuchEntry(0), " 1     ADAMS  02101      1"}));
      }) +
      Line("4530"));
  // The rows below depend on this capacity: with 4530 on row 3, position 4538 falls on row 11 and
  // the first one past the end on row 12.
  ASSERT_EQ(program.index()->IndexCapacity, 4538);
  EXPECT_EQ(Trimmed(11), Trim(UnusedMemoryLine(4538)));
  EXPECT_EQ(Trimmed(12), NoSuchEntry(4539));
  EXPECT_EQ(Trimmed(22), NoSuchEntry(4549));
}

TEST_F(DiagnosticsTest, ANegativeChoiceRingsTheBellAfterTheStartIsAsked) {
  MakeNames();
  // Unlike "0" and "4", a negative choice is not asked again at once: the start is asked for
  // first, and the bell and the menu come after it.
  Run(Start() + Retrieve() + Keys("!") + Line("M") + Line("-2") +
      Then([&] { EXPECT_EQ(Trimmed(11), "Starting #?"); }) + Line("5"));
  EXPECT_EQ(Bells(), 1);
  EXPECT_EQ(Trimmed(1), "1 - Display Index From Memory           File Loaded = A:NAMES.KIV");
}

TEST_F(DiagnosticsTest, MemoryPrintIsTheHeaderFiftyOneEntriesAndAFormFeedPerBlock) {
  MakeNames();
  // Five header lines and 51 entries make a page. Printed lines keep the trailing blank that the
  // screen checks trim away.
  std::vector<std::string> first_page = {
      "INDEX DUMP (FROM MEMORY) - A:NAMES.KIV 03-07-2024 13:05:09",
      "",
      "POS#   ALPHA  ZIP       POINT TO",
      "",
      "",
      " 1     ADAMS  02101      1 ",
      " 2     BAKER  60601      3 ",
      " 3     CLARK  80201      2 ",
      " 4     |DEL|  |DEL|      4 ",
  };
  for (int p = 5; p <= 51; ++p) first_page.push_back(UnusedMemoryLine(p));
  std::vector<std::string> second_page = {"INDEX DUMP (FROM MEMORY) - A:NAMES.KIV 03-07-2024 13:06:00", "",
                                          "POS#   ALPHA  ZIP       POINT TO", "", ""};
  for (int p = 52; p <= 102; ++p) second_page.push_back(UnusedMemoryLine(p));

  Run(Start() + Retrieve() + Memory("2", "1") + Then([&] {
        EXPECT_EQ(m.printer.bytes, PrintedLines(first_page) + "\f\r\n");
        EXPECT_EQ(m.printer.jobs, 1);
        EXPECT_EQ(Trimmed(12), Trim(kBlockPrompt));
        m.printer.bytes.clear();
        // The clock moves on between the blocks, and the second header must show 13:06:00: the
        // time is read for each block, not once per exam. The bytes were cleared above, so the
        // last check sees the second block alone, while jobs goes on counting.
        m.clock.seconds = 13 * 3600 + 6 * 60;
      }) +
      Enter());
  EXPECT_EQ(m.printer.bytes, PrintedLines(second_page) + "\f\r\n");
  EXPECT_EQ(m.printer.jobs, 2);
}

TEST_F(DiagnosticsTest, APrinterFailureIsShownOnTheDiagnosticsScreenAndLeadsBackToTheMenu) {
  MakeNames();
  // The paper runs out after the load, so the first print meets it. Three tones are one error
  // sound, and Enter leads to the memory menu with the file still loaded.
  Run(Start() + Retrieve() + Then([&] { m.printer.status |= pc::Printer::kOutOfPaper; }) + Memory("2", "1") +
      Then([&] {
        EXPECT_EQ(Rows(12, 16), (std::vector<std::string>{
                                    "PRINTER PROBLEM  (error 90)", "Is printer:  ON-LINE & Full of Paper ?",
                                    "Hooked up on both ends ?", "Power turned ON ?", "?"}));
        EXPECT_EQ(Tones(), 3u);
      }) +
      Enter());
  EXPECT_FALSE(ended);
  EXPECT_TRUE(m.printer.bytes.empty());
  EXPECT_EQ(Trimmed(1), "1 - Display Index From Memory           File Loaded = A:NAMES.KIV");
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
}

// A printed block whose end of the run cannot get it out (a full disk at
// the sync) is a printer failure as well: the problem, not the block
// prompt, then the memory menu.
TEST_F(DiagnosticsTest, APrintedBlockWhoseEndFailsIsAPrinterFailure) {
  MakeNames();
  // The printer takes the block and fails when the run ends, so the job is counted although no
  // bytes come out.
  Run(Start() + Retrieve() + Then([&] { m.printer.failing_ends = 1; }) + Memory("2", "1") + Then([&] {
        EXPECT_EQ(Rows(12, 16), (std::vector<std::string>{
                                    "PRINTER PROBLEM  (error 90)", "Is printer:  ON-LINE & Full of Paper ?",
                                    "Hooked up on both ends ?", "Power turned ON ?", "?"}));
        // The whole screen is searched, since a block prompt on any row would mean the block was
        // taken as printed.
        EXPECT_EQ(m.Screen().find("<Enter> for next block"), std::string::npos);
      }) +
      Enter());
  EXPECT_FALSE(ended);
  EXPECT_TRUE(m.printer.bytes.empty());
  EXPECT_EQ(m.printer.jobs, 1);
  EXPECT_EQ(Trimmed(1), "1 - Display Index From Memory           File Loaded = A:NAMES.KIV");
}

TEST_F(DiagnosticsTest, DiskExamsShowTheStoredIndexAndTheNameRecords) {
  MakeNames();
  Run(Start() + Retrieve() + Keys("!") + Line("D") + Then([&] { EXPECT_EQ(Trimmed(1), "Filename?"); }) +
      Line("a:names.kiv") + Then([&] {
        EXPECT_EQ(Rows(1, 7),
                  (std::vector<std::string>{"1 - Display Index From Disk           FileName = a:names.kiv",
                                            "2 -         Names", "3 - Print   Index", "4 -         Names",
                                            "5 - Done with this file", "", "         Choice #?"}));
        // The loaded file was given up; the examined one is open.
        EXPECT_EQ(program.names()->FileState, FileState::kNone);
        EXPECT_EQ(program.names()->FileName, "A:");
        EXPECT_EQ(program.index()->NameCount, 0);
        EXPECT_TRUE(program.names()->IsOpen());
      }) +
      Line("1") + Line("") + Then([&] {
        // An empty start begins at position 1. POINT is a record number and the name beside it is
        // read from that record, so position 2 shows record 3, Bo Baker.
        EXPECT_EQ(Rows(1, 7), (std::vector<std::string>{
                                  " --- FROM DISK ----------------- FROM DISK ---",
                                  "POS#   ALPHA  ZIP       POINT    WHICH CONTAINS",
                                  " 1     ADAMS  02101      1       Al Adams",
                                  " 2     BAKER  60601      3       Bo Baker",
                                  " 3     CLARK  80201      2       Cy Clark",
                                  " 4     |DEL|  |DEL|      4       |DEL|",
                                  // The filler after the last line: pointer "00" leads past the file's end.
                                  " 5     |||||  ||||||     12336   no such record",
                              }));
        EXPECT_EQ(Trimmed(21), " 19    |||||  ||||||     12336   no such record");
        // The stored index of this file has 19 lines, which leaves the last row of the block
        // without an entry.
        EXPECT_EQ(Trimmed(22), NoSuchEntry(20));
      }) +
      Line("q") + Line("2") + Line("1") + Then([&] {
        // Names come in the order they are stored, so CLARK stands before BAKER. PREC# is one more
        // than LREC#, and position 5 is past the four records.
        EXPECT_EQ(Rows(1, 7), (std::vector<std::string>{
                                  " --- FROM DISK ----------------- FROM DISK ---",
                                  "LREC#  PREC#  A-SORT  NAME",
                                  " 1      2     ADAMS   Al Adams",
                                  " 2      3     CLARK   Cy Clark",
                                  " 3      4     BAKER   Bo Baker",
                                  " 4      5     |DEL|   |DEL|",
                                  NoSuchEntry(5),
                              }));
      }) +
      Line("Q") + Line("5") + Then([&] { EXPECT_EQ(Trimmed(1), "Filename?"); }) + Enter() + Enter() +
      Then([&] {
        // The first Enter gives no filename and goes back to the exam choice; the second leaves
        // that for the main menu.
        EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
        EXPECT_TRUE(Shows(18, 30, "             A:"));
        // The examined file stays open until another file is loaded.
        EXPECT_TRUE(program.names()->IsOpen());
        EXPECT_EQ(Bells(), 0);
        EXPECT_EQ(Tones(), 0u);
      }) +
      Retrieve());
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
  // The deleted record is not counted.
  EXPECT_EQ(program.index()->NameCount, 3);
}

TEST_F(DiagnosticsTest, DiskExamsOfAFileMarkedBadShowRecordOneAsItIs) {
  // Without index lines the file is written as marked bad; its name records are there all the
  // same.
  MakeFile("NAMES.KIV", NameFileBytes(Records(), std::nullopt));
  Run(Start() + Disk("A:NAMES.KIV", "1", "1") + Then([&] {
        // The first two bytes, "*" and "B", give 42 + 66 * 256 = 16938, and "AD*" lands in the
        // name column. The blanks after it give 8224 again, far past the last record.
        EXPECT_EQ(Rows(3, 4), (std::vector<std::string>{
                                  // "*B" read as a pointer, then the rest of "*BAD*".
                                  " 1     AD*" + std::string(15, ' ') + "16938   no such record",
                                  " 2" + std::string(23, ' ') + "8224    no such record",
                              }));
        EXPECT_EQ(Trimmed(21), " 19" + std::string(22, ' ') + "8224    no such record");
      }) +
      Line("q") + Line("2") + Line("3"));
  // The names exam does not need the index, so records 3 and 4 read as usual.
  EXPECT_EQ(Rows(3, 4),
            (std::vector<std::string>{" 3      4     BAKER   Bo Baker", " 4      5     |DEL|   |DEL|"}));
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(DiagnosticsTest, DiskPrintsEndTheirPagesAsEachDumpDoes) {
  MakeNames();
  // Four header lines here against five in the names dump and in the dump from memory.
  std::vector<std::string> index_page = {"INDEX DUMP (FROM DISK) - a:names.kiv 03-07-2024 13:05:09", "",
                                         "POS#   ALPHA  ZIP       POINT TO", ""};
  // The name is filled with blanks to 30 characters: 8 for "Al Adams" and 22 more.
  index_page.push_back(" 1     ADAMS  02101      1       Al Adams" + std::string(22, ' '));
  index_page.push_back(" 2     BAKER  60601      3       Bo Baker" + std::string(22, ' '));
  index_page.push_back(" 3     CLARK  80201      2       Cy Clark" + std::string(22, ' '));
  index_page.push_back(" 4     |DEL|  |DEL|      4       |DEL|" + std::string(25, ' '));
  for (int p = 5; p <= 19; ++p)
    index_page.push_back(Position(p) + "|||||  ||||||     12336   no such record");
  // The page still runs to 51 positions, although the stored index stops at 19.
  for (int p = 20; p <= 51; ++p) index_page.push_back(NoSuchEntry(p));

  std::vector<std::string> names_page = {"NAME DUMP (FROM DISK) - a:names.kiv 03-07-2024 13:05:09", "",
                                         "LREC#  PREC#  A-SORT  NAME", "", ""};
  names_page.push_back(" 1      2     ADAMS   Al Adams" + std::string(22, ' '));
  names_page.push_back(" 2      3     CLARK   Cy Clark" + std::string(22, ' '));
  names_page.push_back(" 3      4     BAKER   Bo Baker" + std::string(22, ' '));
  names_page.push_back(" 4      5     |DEL|   |DEL|" + std::string(25, ' '));
  for (int p = 5; p <= 51; ++p) names_page.push_back(NoSuchEntry(p));

  Run(Start() + Disk("a:names.kiv", "3", "0") + Then([&] {
        // The index dump ends its page with a form feed and a line end.
        EXPECT_EQ(m.printer.bytes, PrintedLines(index_page) + "\f\r\n");
        m.printer.bytes.clear();
      }) +
      Line("q") + Line("4") + Line("1"));
  // No line end after the names dump's form feed.
  EXPECT_EQ(m.printer.bytes, PrintedLines(names_page) + "\f");
  EXPECT_EQ(m.printer.jobs, 2);
}

// One way for the open to fail. An empty arrange means that the name alone is enough to cause it,
// and first_line is the report expected under the filename prompt.
struct OpenFailure {
  const char* what;
  std::function<void(pc::HeadlessMachine&)> arrange;
  const char* name;
  const char* first_line;
};

TEST_F(DiagnosticsTest, AFileThatCannotBeExaminedIsReportedAndTheNameAskedAgain) {
  // The exam opens the file more than once, so a refusal is tried on the first open and on the
  // second; both must give the same report.
  const OpenFailure cases[] = {
      {"no such file", nullptr, "A:NOPE", "FILE NOT FOUND ON DISK  (error 53)"},
      {"a folder", [](pc::HeadlessMachine& mm) { std::filesystem::create_directory(mm.PathOf("FOLDER")); },
       "A:FOLDER", "FILE NAME INVALID  (error 75)"},
      {"no permission to read", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kOpen, 1, 70); },
       "A:NAMES.KIV", "DISK WRITE PROTECTED  (error 70)"},
      {"no permission to open for records",
       [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kOpen, 2, 70); }, "A:NAMES.KIV",
       "DISK WRITE PROTECTED  (error 70)"},
      {"a drive not ready", nullptr, "B:NAMES.KIV", "DISK ERROR  (error 71)"},
  };
  for (const OpenFailure& c : cases) {
    SCOPED_TRACE(c.what);
    // The failure is arranged after Retrieve and "D", so that it hits the exam's own opens and not
    // those of the load.
    RunFresh(Start() + Retrieve() + Keys("!") + Line("D") + Then([&] {
               if (c.arrange) c.arrange(m);
             }) + Line(c.name) +
                 Then([&] {
                   EXPECT_EQ(Trimmed(2), c.first_line);
                   EXPECT_EQ(Tones(), 3u);
                   EXPECT_EQ(Trimmed(6), "Filename?");
                   // The loaded file is given up even when the new one cannot be opened.
                   EXPECT_EQ(program.names()->FileState, FileState::kNone);
                 }) +
                 Line("A:NAMES.KIV"),
             [&](pc::HeadlessMachine&) { MakeNames(); });
    // The valid name typed at the repeated prompt opens the disk menu, so the failure left nothing
    // behind that blocks a second try.
    EXPECT_EQ(Trimmed(1), "1 - Display Index From Disk           FileName = A:NAMES.KIV");
    // Asking for a missing file must not create it.
    EXPECT_FALSE(OnDisk("NOPE"));
  }
}

TEST_F(DiagnosticsTest, AFailingReadIsReportedAndLeadsBackToTheDiskMenu) {
  MakeNames();
  // The failing read is set up once the file is open, so the count covers the exam's reads: two
  // records are shown and the third read fails. The report takes the place of the third line, the
  // lines above it stay, and Enter goes back to the disk menu of the same file.
  Run(Start() + Keys("!") + Line("D") + Line("A:NAMES.KIV") +
      Then([&] { m.disk.FailNth(Op::kRead, 3, 72); }) + Line("2") + Line("1") + Then([&] {
        EXPECT_EQ(Rows(3, 5),
                  (std::vector<std::string>{" 1      2     ADAMS   Al Adams",
                                            " 2      3     CLARK   Cy Clark", "DISK ERROR  (error 72)"}));
        EXPECT_EQ(Trimmed(9), "?");
      }) +
      Enter());
  EXPECT_FALSE(ended);
  EXPECT_EQ(Trimmed(1), "1 - Display Index From Disk           FileName = A:NAMES.KIV");
}

}  // namespace
}  // namespace orvanel
