/*
 * Tests the path from text to printer at two levels: PrinterSend against bare printer doubles,
 * then PrintControl running on a headless machine. The doubles record the bytes they receive, so a
 * test compares the exact output and then reads the outcome from ErrFlag, the screen numbers in
 * Console and the text on the simulated display. Keys have to be queued before the call that reads
 * them, because the prompts take their input from the simulated keyboard. Cases that count jobs,
 * file closes or leftover keys build their own machine, since those counts would otherwise add up
 * across a loop. The last test reads the real manual from the source tree instead of a generated
 * one.
 */
#include "printing/print_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/console.h"
#include "pc/headless/headless_machine.h"
#include "support/keys.h"

namespace orvanel {
namespace {

using testing::Esc;
using testing::F;
using testing::Feed;
using testing::Keys;

// The status of a printer that accepts data, 0x90 in the status table further down.
constexpr uint8_t kReady = pc::Printer::kSelected | pc::Printer::kNotBusy;
// The ready bits stay set beside the paper bit, so a sender that looked only for "selected" and
// "not busy" would miss this failure.
constexpr uint8_t kOutOfPaper = pc::Printer::kSelected | pc::Printer::kOutOfPaper | pc::Printer::kNotBusy;

// A printer that takes a number of bytes well and then goes bad: either its
// status turns bad before the next byte, or the next byte goes out and comes
// back with the bad status (sent, but not confirmed).
class FailingPrinter final : public pc::Printer {
 public:
  enum class Where { kStatusRead, kByteSent };

  // good_bytes is the number of bytes that go through before the failure; 0 makes the very first
  // step fail.
  FailingPrinter(int good_bytes, Where where, uint8_t bad_status)
      : good_bytes_(good_bytes), where_(where), bad_status_(bad_status) {}

  // Uses >= because the status is read before the byte goes out: with good_bytes 3, the read made
  // when three bytes are printed is already bad, and the fourth byte is never recorded.
  uint8_t Status() override {
    return where_ == Where::kStatusRead && Printed() >= good_bytes_ ? bad_status_ : kReady;
  }
  // The byte is recorded before the test, hence > here: with good_bytes 3, the fourth byte makes
  // Printed() 4 and comes back bad, yet it stays in bytes.
  uint8_t PrintByte(uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return where_ == Where::kByteSent && Printed() > good_bytes_ ? bad_status_ : kReady;
  }

  std::string bytes;

 private:
  // The position of the failure comes from the recorded output, so clearing bytes would make the
  // printer good again.
  int Printed() const { return static_cast<int>(bytes.size()); }

  int good_bytes_;
  Where where_;
  uint8_t bad_status_;
};

TEST(PrinterSendTest, SendsEveryByteUnchanged) {
  pc::CapturePrinter printer;
  // The explicit length 7 is needed because the text holds a zero byte; without it the string
  // would end after "AB\r\n".
  const std::string text("AB\r\n\0\xFF\f", 7);
  EXPECT_EQ(PrinterSend(printer, 1, text), (PrinterSendResult{7, 0}));
  EXPECT_EQ(printer.bytes, text);
}

TEST(PrinterSendTest, StopsAtTheFailingStep) {
  using Where = FailingPrinter::Where;
  // bytes_sent counts confirmed bytes while printed holds what reached the paper, so the two
  // differ by one when a byte goes out unconfirmed.
  struct Case {
    const char* name;
    int good_bytes;
    Where where;
    int bytes_sent;
    std::string printed;
  };
  const Case cases[] = {
      // Switched off or out of paper before the first byte: nothing printed.
      {"bad before the first byte", 0, Where::kStatusRead, 0, ""},
      {"first byte unconfirmed", 0, Where::kByteSent, 0, "A"},
      {"status turns bad after three bytes", 3, Where::kStatusRead, 3, "ABC"},
      {"fourth byte unconfirmed", 3, Where::kByteSent, 3, "ABCD"},
      {"last byte unconfirmed", 5, Where::kByteSent, 5, "ABCDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingPrinter printer(c.good_bytes, c.where, kOutOfPaper);
    PrinterSendResult result = PrinterSend(printer, 1, "ABCDEF");
    // An unconfirmed byte is not counted: "ABCD" on paper with the fourth byte bad still gives 3.
    EXPECT_EQ(result.bytes_sent, c.bytes_sent);
    // The status byte of the failing step, its bit 6 inverted.
    EXPECT_EQ(result.PrinterStatus, kOutOfPaper ^ 0x40);
    EXPECT_EQ(printer.bytes, c.printed);
  }
}

TEST(PrinterSendTest, OnlyTheFailureBitsStopIt) {
  struct Case {
    uint8_t status;
    bool fails;
  };
  // Taken together, the rows show that bits 0, 1, 3 and 5 stop the sending, while bits 2, 4, 6 and
  // 7 have no say. Even 0x00, a printer neither selected nor ready, lets the text through.
  const Case cases[] = {
      {0x90, false},  // selected, not busy
      {0x10, false},  // busy: the printer service itself waits
      {0xD0, false},  // acknowledge set
      {0x50, false},  // busy and acknowledge
      {0x00, false},  // nothing set
      {0x94, false},  // bit 2 is not tested
      {0xC4, false},  // bit 2 with acknowledge
      {0x91, true},   // time-out
      {0x92, true},   // bit 1
      {0x98, true},   // I/O error
      {0xB0, true},   // out of paper
      {0x51, true},   // time-out while busy
      {0xFF, true},   // everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    pc::CapturePrinter printer;
    printer.status = c.status;
    PrinterSendResult result = PrinterSend(printer, 1, "XY");
    if (c.fails) {
      // A failing status keeps at least one failure bit when bit 6 is inverted, so the result
      // can't be 0, the value that means success. For example, 0x91 is returned as 0xD1.
      EXPECT_EQ(result, (PrinterSendResult{0, c.status ^ 0x40}));
      EXPECT_EQ(printer.bytes, "");
    } else {
      EXPECT_EQ(result, (PrinterSendResult{2, 0}));
      EXPECT_EQ(printer.bytes, "XY");
    }
  }
}

TEST(PrinterSendTest, OnlyTheFirstPrinterIsAttached) {
  pc::CapturePrinter printer;
  PrinterSendResult result = PrinterSend(printer, 2, "XY");
  EXPECT_EQ(result.bytes_sent, 0);
  // Only a nonzero status is required here; the exact value for an absent printer is left open.
  EXPECT_NE(result.PrinterStatus, 0);
  EXPECT_EQ(printer.bytes, "");
}

// Joins one simulated machine to the objects under test. GoogleTest builds a new fixture for each
// test, so devices and error state start fresh there, but loops inside a test share them.
class PrintControlTest : public ::testing::Test {
 protected:
  // Binary mode keeps the line ends exactly as given, which the CR and LF cases depend on. Opening
  // the file also truncates it, so a loop can write one manual after another.
  void WriteManual(const std::string& text) {
    std::ofstream out(m.PathOf("KIVQUICK.MAN"), std::ios::binary);
    out << text;
  }
  bool Shows(int row, int column, const std::string& text) const {
    return m.TextAt(row, column, static_cast<int>(text.size())) == text;
  }
  // Checks both the recorded screen number and a piece of the drawn text, so a number set without
  // drawing the screen does not pass.
  bool ShowsPrimaryMenu() const { return console.MultiUseScreen == 1 && Shows(8, 49, "D - DISPLAY"); }
  bool ShowsManualScreen() const {
    return console.MultiUseScreen == 30 && Shows(9, 54, "PRINT \"QUICK-GUIDE\"");
  }

  // The order of these members matters: they are constructed from top to bottom, and each later
  // one holds or uses the ones above it.
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  PrintControl print{m.machine(), errors, console};
};

NameRecord SampleRecord() {
  NameRecord record;
  record.Line(1) = "Mary Ann *Lee Jones" + std::string(11, ' ');  // all 30 places
  record.Line(2) = "12 Harbour Road";
  record.Line(3) = "";
  record.Line(4) = "Kelso  V6B 4Y8";
  record.Line(5) = "Mary   ";
  record.Line(6) = "555-0142";
  record.Line(7) = "Board member";
  record.Line(8) = "";
  record.Line(9) = "A1  ";
  record.Line(12) = "LEE J";
  record.Line(13) = "V6B4Y8";
  return record;
}

// Values go out untrimmed and the sort mark stays in NAME, unlike in StripSortMark. The three line
// feeds at the end come without a CR.
TEST_F(PrintControlTest, RecordPrintsNineLinesAsTheyStand) {
  print.PrintRecord(SampleRecord());
  const std::string expected =
      "   NAME: Mary Ann *Lee Jones           \r\n"
      "   ADD1: 12 Harbour Road\r\n"
      "   ADD2: \r\n"
      "   ADD3: Kelso  V6B 4Y8\r\n"
      "   DEAR: Mary   \r\n"
      "  PHONE: 555-0142\r\n"
      " MISC 1: Board member\r\n"
      " MISC 2: \r\n"
      "   CODE: A1  \r\n"
      "\n\n\n";
  EXPECT_EQ(m.printer.bytes, expected);
  // The label "   NAME: " takes 9 characters and the padded name 30, which puts the first CR at
  // offset 39.
  EXPECT_EQ(m.printer.bytes.find("\r\n"), 39u);  // a full NAME makes a 39-character first line
  EXPECT_EQ(m.printer.jobs, 1);
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_EQ(console.MessageAreaScreen, 0);
  // Entry 0 is the newest checkpoint, as the sort mark test shows when 6000 takes the place of
  // 6021.
  EXPECT_EQ(errors.CheckpointHistory[0], 6019);
}

TEST_F(PrintControlTest, RecordPrintOnAFailingPrinterShowsTheBox) {
  m.printer.status = kOutOfPaper;
  print.PrintRecord(SampleRecord());
  EXPECT_EQ(m.printer.bytes, "");
  EXPECT_EQ(errors.ErrFlag, 90);
  EXPECT_EQ(console.MessageAreaScreen, 80);
  EXPECT_TRUE(Shows(20, 18, "PRINTER PROBLEM"));
  EXPECT_EQ(m.speaker.tones.size(), 3u);  // the error sound
  // The job is counted even though no byte was printed.
  EXPECT_EQ(m.printer.jobs, 1);
}

// The mark and everything after it are cut off, so "*DOE" does not appear in the result.
TEST_F(PrintControlTest, SortMarkStripRecordsItsCheckpoint) {
  EXPECT_EQ(print.StripSortMark("Jane Doe*DOE"), "Jane Doe");
  EXPECT_EQ(errors.CheckpointHistory[0], 6021);
  print.SetErrorMode("Trap");
  EXPECT_EQ(errors.CheckpointHistory[0], 6000);
  EXPECT_TRUE(errors.Trapping());
  print.SetErrorMode("Abort");
  EXPECT_FALSE(errors.Trapping());
}

TEST_F(PrintControlTest, ManualPrintsEveryLineThenAFormFeed) {
  // The CR of the first line's end is the last byte of a read piece and its
  // LF the first of the next.
  const std::string long_line(511, 'x');
  // The 511 characters and the CR fill 512 bytes. If the LF that starts the next piece were not
  // matched with that CR, an extra empty line would be printed. The other lines show that the
  // first @VER of a line is replaced, a second one stays, and a last line without an end still
  // gets CR LF.
  WriteManual(long_line + "\r\n" +
              "ORVANEL QUICK MANUAL - Version @VER\n"
              "\n"
              "@VER twice: @VER\r\n"
              "short @VE\n"
              "ends in @VER\n"
              "last line without an end");
  // This is the space that starts the printing; no key is left for the polls between lines.
  Feed(m, Keys(" "));
  print.PrintQuickManual("2.11");
  EXPECT_EQ(m.printer.bytes, long_line + "\r\n" +
                                 "ORVANEL QUICK MANUAL - Version 2.11\r\n"
                                 "\r\n"
                                 "2.11 twice: @VER\r\n"
                                 "short @VE\r\n"
                                 "ends in 2.11\r\n"
                                 "last line without an end\r\n"
                                 "\f");
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_EQ(console.MessageAreaScreen, 0);
  EXPECT_FALSE(errors.Trapping());
  EXPECT_TRUE(ShowsPrimaryMenu());
  EXPECT_EQ(m.printer.jobs, 1);
  EXPECT_EQ(m.disk.Count(pc::FaultyDisk::Op::kClose), 1);
}

TEST_F(PrintControlTest, ManualLinesEndAtCrAloneCrLfOrLf) {
  struct Case {
    const char* name;
    std::string manual;
    std::string printed;  // before the form feed
  };
  const std::string piece(511, 'x');  // with one more byte, a whole read piece
  // A CR followed by an LF is one line end, but LF followed by CR is two, so "one\n\rtwo" has an
  // empty line in the middle. The last two rows put the CR at the end of a read piece, where the
  // next byte must be seen before it is known whether an LF belongs to it.
  const Case cases[] = {
      {"CR alone", "one\rtwo\rthree", "one\r\ntwo\r\nthree\r\n"},
      {"mixed ends", "one\r\ntwo\nthree\rfour\n", "one\r\ntwo\r\nthree\r\nfour\r\n"},
      {"CR CR is an empty line between", "one\r\rtwo\r", "one\r\n\r\ntwo\r\n"},
      {"LF CR is an empty line between", "one\n\rtwo\n", "one\r\n\r\ntwo\r\n"},
      {"empty lines of CR LF", "\r\n\r\n", "\r\n\r\n"},
      {"@VER after a CR", "one\r@VER", "one\r\n2.11\r\n"},
      {"CR ending a read piece, a line after it", piece + "\rnext\r", piece + "\r\nnext\r\n"},
      {"CR ending a read piece, an empty line after it", piece + "\r\rnext", piece + "\r\n\r\nnext\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The printer is shared by all the cases, so the output of the previous one has to be removed
    // first.
    m.printer.bytes.clear();
    WriteManual(c.manual);
    Feed(m, Keys(" "));
    print.PrintQuickManual("2.11");
    EXPECT_EQ(m.printer.bytes, c.printed + "\f");
    EXPECT_EQ(errors.ErrFlag, 0);
  }
}

TEST_F(PrintControlTest, VersionTextNeverChangesTheLineLength) {
  struct Case {
    std::string version;
    std::string printed;
  };
  // The version is written over the line from the @ onwards, not inserted. In the 7 characters of
  // "V @VER." there are 5 places from the @: "12.345" loses its last digit and covers the full
  // stop, while "3" replaces the @ alone and leaves "VER." standing.
  const Case cases[] = {
      {"2.11", "V 2.11.\r\n"},
      {"12.345", "V 12.34\r\n"},  // cut at the line's end
      {"3", "V 3VER.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    m.printer.bytes.clear();
    WriteManual("V @VER.");
    Feed(m, Keys(" "));
    print.PrintQuickManual(c.version);
    EXPECT_EQ(m.printer.bytes, c.printed + "\f");
  }
}

TEST_F(PrintControlTest, OnlyTheSpaceBarStartsTheManual) {
  WriteManual("line\n");
  for (const testing::KeyScript& key : {Esc(), Keys("a"), Keys("\r"), F(1)}) {
    Feed(m, key);
    print.PrintQuickManual("2.11");
    EXPECT_EQ(m.printer.bytes, "");
    EXPECT_EQ(m.printer.jobs, 0);
    EXPECT_TRUE(ShowsManualScreen());
    // The key is judged before the file is touched, so a refused key opens nothing and starts no
    // print job.
    EXPECT_EQ(m.disk.Count(pc::FaultyDisk::Op::kOpen), 0);
  }
  EXPECT_EQ(m.video.CursorRow(), 23);
}

TEST_F(PrintControlTest, EscBetweenLinesStopsTheManual) {
  struct Case {
    const char* name;
    std::string keys;  // waiting when printing begins
    std::string printed;
  };
  // One key is taken after each printed line, the last one included. With "q\x1b" the q is used up
  // after "one" and Esc stops the printing after "two"; with "qq\x1b" Esc arrives after "three"
  // and only the form feed is dropped.
  const Case cases[] = {
      {"Esc at the first poll", "\x1b", "one\r\n"},
      {"another key is taken first", "q\x1b", "one\r\ntwo\r\n"},
      {"Esc after the last line: no form feed", "qq\x1b", "one\r\ntwo\r\nthree\r\n"},
      {"other keys only", "qqq", "one\r\ntwo\r\nthree\r\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::HeadlessMachine mm;
    ErrorState e{mm.video};
    Console con{mm.machine(), e};
    PrintControl pr{mm.machine(), e, con};
    std::ofstream(mm.PathOf("KIVQUICK.MAN"), std::ios::binary) << "one\ntwo\nthree\n";
    // The space has to be first in the queue, since it answers the start prompt; the keys after it
    // wait for the polls.
    mm.keyboard.Push(pc::CharKey(' '));
    for (char k : c.keys) mm.keyboard.Push(pc::CharKey(static_cast<uint8_t>(k)));
    pr.PrintQuickManual("2.11");
    EXPECT_EQ(mm.printer.bytes, c.printed);
    EXPECT_EQ(mm.keyboard.Waiting(), 0u);
    // Stopping with Esc is not an error: the flag stays 0 and the menu returns as after a full
    // run.
    EXPECT_EQ(e.ErrFlag, 0);
    EXPECT_EQ(con.MultiUseScreen, 1);
    EXPECT_EQ(mm.printer.jobs, 1);
  }
}

TEST_F(PrintControlTest, ManualFailuresShowTheirBoxAndTheMenu) {
  using Op = pc::FaultyDisk::Op;
  struct Case {
    const char* name;
    std::function<void(pc::HeadlessMachine&)> set_up;
    // Tells whether the file was opened, and so whether a close is expected.
    bool opened;
    int err_flag;
    int box;
    int row, column;
    std::string title;
    std::string printed;
  };
  // The first line is longer than one 512-byte read piece, so a failure of the second read comes
  // before any line is complete and nothing is printed.
  const std::string manual = std::string(600, 'm') + "\nlast\n";
  const Case cases[] = {
      {"manual missing", [](pc::HeadlessMachine& mm) { std::filesystem::remove(mm.PathOf("KIVQUICK.MAN")); },
       false, 85, 75, 20, 5, "Missing File:  KIVQUICK.MAN", ""},
      {"manual not readable", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kOpen, 1, 70); }, false, 90,
       80, 20, 18, "PRINTER PROBLEM", ""},
      {"first read fails", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kRead, 1, 72); }, true, 90, 80,
       20, 18, "PRINTER PROBLEM", ""},
      {"second read fails", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kRead, 2, 57); }, true, 90, 80,
       20, 18, "PRINTER PROBLEM", ""},
      {"printer out of paper", [](pc::HeadlessMachine& mm) { mm.printer.status = kOutOfPaper; }, true, 90, 80,
       20, 18, "PRINTER PROBLEM", ""},
      {"closing fails after printing", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kClose, 1, 72); },
       true, 90, 80, 20, 18, "PRINTER PROBLEM", std::string(600, 'm') + "\r\nlast\r\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::HeadlessMachine mm;
    ErrorState e{mm.video};
    Console con{mm.machine(), e};
    PrintControl pr{mm.machine(), e, con};
    std::ofstream(mm.PathOf("KIVQUICK.MAN"), std::ios::binary) << manual;
    // Runs after the manual is written, because the first case removes that file again.
    c.set_up(mm);
    mm.keyboard.Push(pc::CharKey(' '));
    pr.PrintQuickManual("2.11");
    // Only a missing manual has its own flag and box, 85 and 75. The other failures, whether of
    // disk or printer, end with 90 and the printer box, whatever number FailNth was given.
    EXPECT_EQ(e.ErrFlag, c.err_flag);
    EXPECT_EQ(con.MessageAreaScreen, c.box);
    EXPECT_EQ(mm.TextAt(c.row, c.column, static_cast<int>(c.title.size())), c.title);
    EXPECT_EQ(mm.printer.bytes, c.printed);
    // Error trapping must be off again on the failure paths too, not just after a normal end.
    EXPECT_FALSE(e.Trapping());
    EXPECT_EQ(con.MultiUseScreen, 1);
    EXPECT_EQ(mm.TextAt(8, 49, 11), "D - DISPLAY");
    // The count includes a close that fails, so the last case also shows that closing is not tried
    // a second time.
    EXPECT_EQ(mm.disk.Count(Op::kClose), c.opened ? 1 : 0);
    EXPECT_EQ(mm.printer.jobs, 1);
  }
}

TEST_F(PrintControlTest, ManualStopsAtAPrinterFailingPartWay) {
  // Good for the first line and a half.
  FailingPrinter printer(9, FailingPrinter::Where::kStatusRead, kOutOfPaper);
  // Takes over the fixture's devices except the printer, so keys fed to m and files written
  // through it still reach this machine.
  pc::Machine machine{m.video, m.keyboard, m.speaker, m.clock, printer, m.disk, m.memory};
  Console con{machine, errors};
  PrintControl pr{machine, errors, con};
  WriteManual("first\nsecond\nthird\n");
  Feed(m, Keys(" "));
  pr.PrintQuickManual("2.11");
  // "first\r\n" is 7 bytes, which leaves 2 of the 9 good ones for "se".
  EXPECT_EQ(printer.bytes, "first\r\nse");
  EXPECT_EQ(errors.ErrFlag, 90);
  EXPECT_EQ(con.MessageAreaScreen, 80);
  EXPECT_EQ(con.MultiUseScreen, 1);
  EXPECT_EQ(m.disk.Count(pc::FaultyDisk::Op::kClose), 1);
}

TEST_F(PrintControlTest, ChoicePromptTakesSmallLettersAndEscIsExit) {
  struct Case {
    testing::KeyScript key;
    char choice;
  };
  const Case cases[] = {
      {Keys("p"), 'P'}, {Keys("r"), 'R'}, {Keys("n"), 'N'}, {Keys("c"), 'C'},
      {Keys("x"), 'X'}, {Keys("N"), 'N'}, {Esc(), 'X'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // Without this the tones of earlier cases would add up and the count of 3 below would fail
    // from the second case on.
    m.speaker.tones.clear();
    Feed(m, c.key);
    EXPECT_EQ(print.PrintChoicePrompt(), c.choice);
    EXPECT_EQ(m.speaker.tones.size(), 3u);  // one attention sound
    EXPECT_EQ(console.PromptAreaScreen, 28);
    EXPECT_TRUE(Shows(18, 48, "P - PRINT 1 LETTER/LABEL & STOP"));
    EXPECT_TRUE(Shows(22, 48, "X - EXIT TO MENU"));
    EXPECT_TRUE(Shows(24, 53, "SELECT BY LETTER:"));
  }
}

TEST_F(PrintControlTest, ChoicePromptAsksAgainAfterAnyOtherKey) {
  // Five keys that are no choice, then a valid one: six prompts with three tones each make the 18
  // expected below.
  Feed(m, Keys(" ") + Keys("q") + F(1) + Keys("\r") + Keys("*") + Keys("c"));
  EXPECT_EQ(print.PrintChoicePrompt(), 'C');
  // Six prompts, each with the attention sound and nothing else.
  ASSERT_EQ(m.speaker.tones.size(), 18u);
  // Steps from one attention sound to the next. The count was asserted first because i + 1 would
  // otherwise run past the end of a shorter list.
  for (size_t i = 0; i < m.speaker.tones.size(); i += 3) {
    EXPECT_EQ(m.speaker.tones[i], (pc::ToneRecord{750, 0.6}));
    EXPECT_EQ(m.speaker.tones[i + 1], (pc::ToneRecord{1000, 0.6}));
  }
  EXPECT_EQ(m.video.CursorRow(), 24);
  EXPECT_EQ(m.video.CursorColumn(), 72);  // just after the echoed key at column 71
}

// The manual shipped with the program, at the top of the source tree.
TEST(ShippedManualTest, IsPlainTextThatFitsThePage) {
  // Three steps up from this source file: printing, tests, then the top of the tree. If the
  // compiler gives a relative __FILE__, the test has to run from the directory that path starts
  // in.
  const std::filesystem::path path =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "KIVQUICK.MAN";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::string line;
  int number = 0;
  int version_line = 0;
  while (std::getline(in, line)) {
    ++number;
    SCOPED_TRACE(number);
    // getline removes the LF only, so the CR of a CR LF end is dropped here; a CR elsewhere in the
    // line fails the character test below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 79u);
    // Bytes above 126 fail whether char is signed or not: they are either negative, and so below
    // 32, or too large.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) { return ch >= 32 && ch <= 126; }));
    // Keeps the first line that holds the mark; 0 means none was found and fails the check after
    // the loop.
    if (version_line == 0 && line.find("@VER") != std::string::npos) version_line = number;
  }
  EXPECT_GE(version_line, 1);
  EXPECT_LE(version_line, 3);
}

}  // namespace
}  // namespace orvanel
