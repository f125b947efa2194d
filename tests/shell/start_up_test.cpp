#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/configuration.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

std::string Blanks(size_t n) { return std::string(n, ' '); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The settings file at start-up and at the end: the compatibility question
// of a first start, the settings read, and the settings saved.
class StartUpTest : public Scenario {
 protected:
  void WriteSettings(const std::string& bytes) const {
    std::ofstream(m.PathOf("KIV.DEF"), std::ios::binary) << bytes;
  }
  void FirstStart() const { std::filesystem::remove(m.PathOf("KIV.DEF")); }
  std::string SettingsOnDisk() const { return ReadBytes(m.PathOf("KIV.DEF")); }
  bool Exists(std::string_view name) const { return std::filesystem::exists(m.PathOf(name)); }
  static std::string Line(int beeps_off, int text, int back, DisplayMode mode, const std::string& drive) {
    Settings s;
    s.BeepsOff = beeps_off;
    s.TextColour = text;
    s.BackColour = back;
    s.DisplayMode = mode;
    s.Drive = drive;
    return ConfigurationLine(s);
  }

  // The question from the top of a cleared screen, the cursor after its
  // prompt.
  ::testing::AssertionResult ShowsQuestion() const {
    static const char* const kLines[] = {
        "Attention ....",
        "Please indicate the level of PC Compatibility your system has:",
        " 1 - Nearly 100% (Ex. IBM, Compaq, AST, etc.)",
        " 2 - Not 100%    (Ex. Amiga, Sanyo, etc.)",
        "Note that response (1) will result in fastest display screens,",
        "if you are almost 100% compatible.  If you try (1) and the",
        "program appears not to be working, then re-boot and erase the",
        "file 'KIV.DEF', then run Kiv again and respond with (2).",
        "",
        "Type 1 or 2, and <return>",
    };
    for (int row = 1; row <= 25; ++row) {
      std::string expected = row <= 10 ? kLines[row - 1] : "";
      expected.resize(80, ' ');
      if (Row(row) != expected)
        return ::testing::AssertionFailure() << "row " << row << ": \"" << Row(row) << "\"";
    }
    if (m.video.CursorRow() != 10 || m.video.CursorColumn() != 26)
      return ::testing::AssertionFailure()
             << "cursor at " << m.video.CursorRow() << "," << m.video.CursorColumn();
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult ShowsTitle() const { return Shows(24, 31, "Press <Spacebar> to Continue"); }
  ::testing::AssertionResult ShowsMenuPrompt() const { return Shows(23, 49, "SELECT BY LETTER:"); }
  int Bells() const { return m.speaker.bells; }
};

TEST_F(StartUpTest, AFirstStartAsksUntilTheAnswerIsOneOrTwo) {
  FirstStart();
  Run(Then([&] {
        EXPECT_TRUE(ShowsQuestion());
        EXPECT_EQ(Bells(), 0);
      }) +
      Text("3") + Enter() + Then([&] {
        EXPECT_EQ(Bells(), 1);
        EXPECT_TRUE(ShowsQuestion());  // asked afresh, the wrong answer gone
      }) +
      Enter() + Text(" 12") + Then([&] {
        EXPECT_EQ(Bells(), 2);
        EXPECT_TRUE(Shows(10, 26, " 12 "));
      }) +
      Enter() + Text("1x") + Enter() + Text("0") + Enter() + Text("-1") + Enter() + Then([&] {
        EXPECT_EQ(Bells(), 6);
        EXPECT_FALSE(Exists("KIV.DEF"));
      }) +
      // Editing the answer: Backspace and Esc take typed text back.
      Text("22") + Backspace() + Backspace() + Text("7") + Esc() + Text(" 1 ") + Enter() + Then([&] {
        EXPECT_TRUE(ShowsTitle());
        EXPECT_EQ(SettingsOnDisk(), pc::HeadlessMachine::kSettledSettings);
      }) +
      Keys(" "));
  EXPECT_EQ(Bells(), 6);
  // The bell is not one of the program's tones: BeepsOff does not silence it.
  EXPECT_EQ(Tones(), 0u);
  EXPECT_EQ(program.console().DisplayMode, DisplayMode::kDirect);
  EXPECT_EQ(program.names()->FileName, "A:");
  EXPECT_TRUE(ShowsMenuPrompt());
  EXPECT_FALSE(Exists(Configuration::kNewFileName));
}

TEST_F(StartUpTest, AnswerTwoPrintsThroughTheBios) {
  // With direct writes the multi-use box is drawn whole.
  Run(Start());
  EXPECT_EQ(At(25, 80, 1), "\xD9");

  pc::HeadlessMachine first(pc::HeadlessMachine::StartDir::kFirstStart);
  Program run{first.machine()};
  Feed(first, Text("2") + Enter() + Start());
  EXPECT_THROW(run.Run(), pc::ScriptEnded);
  EXPECT_EQ(run.console().DisplayMode, DisplayMode::kBios);
  EXPECT_EQ(ReadBytes(first.PathOf("KIV.DEF")).substr(42, 14), " 1" + Blanks(12));
  EXPECT_EQ(ReadBytes(first.PathOf("KIV.DEF")), Line(0, 7, 0, DisplayMode::kBios, "A:"));
  // Through the BIOS the last column of the bottom row is never written.
  EXPECT_EQ(first.TextAt(6, 56, 14), "MULTI-USE AREA");
  EXPECT_EQ(first.TextAt(25, 79, 2), "\xC4 ");
  EXPECT_EQ(first.TextAt(23, 49, 17), "SELECT BY LETTER:");
}

TEST_F(StartUpTest, ASettingsFileInCommasIsReadAndItsDriveOffered) {
  WriteSettings("1,14,1,0,C:\r\n");
  Run(Start() + Keys("R") + Then([&] { EXPECT_TRUE(Shows(24, 50, "FILE NAME: C:")); }) + Esc());
  EXPECT_EQ(Bells(), 0);
  EXPECT_EQ(program.console().BeepsOff, 1);
  EXPECT_EQ(program.console().TextColour, 14);
  EXPECT_EQ(program.console().BackColour, 1);
  EXPECT_EQ(program.console().DisplayMode, DisplayMode::kDirect);
  EXPECT_EQ(program.names()->FileName, "C:");
  EXPECT_EQ(m.video.AttrAt(2, 7), 0x1E);
  EXPECT_EQ(program.labels()->LabelSetup[label_entry::kFile], "C:");
  EXPECT_TRUE(ShowsMenuPrompt());
  // Read, not written again.
  EXPECT_EQ(SettingsOnDisk(), "1,14,1,0,C:\r\n");
}

TEST_F(StartUpTest, ValuesOutOfRangeAreReplacedWithoutAsking) {
  WriteSettings("1 16 9 5 Q:\r\n");
  Run(Start());
  EXPECT_EQ(Bells(), 0);
  EXPECT_TRUE(ShowsMenuPrompt());
  EXPECT_EQ(program.console().BeepsOff, 1);
  EXPECT_EQ(program.console().TextColour, 7);
  EXPECT_EQ(program.console().BackColour, 0);
  EXPECT_EQ(program.console().DisplayMode, DisplayMode::kBios);
  EXPECT_EQ(program.names()->FileName, "A:");
}

TEST_F(StartUpTest, AFileThatCannotBeReadAsksAndIsWrittenAfresh) {
  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(pc::HeadlessMachine&)> arrange;
  };
  const Case cases[] = {
      {"empty", "", nullptr},
      {"three numbers", " 1" + Blanks(12) + " 14" + Blanks(11) + " 1" + Blanks(12) + "\r\n", nullptr},
      {"damaged", std::string("\x01\x02 garbage\xFF", 12), nullptr},
      {"a number too big", "1 14 1 70000 B:\r\n", nullptr},
      {"unreadable", Line(1, 14, 1, DisplayMode::kDirect, "B:"),
       [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kRead, 1, pc::err::kDiskMedia); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::HeadlessMachine mm;
    std::ofstream(mm.PathOf("KIV.DEF"), std::ios::binary) << c.bytes;
    if (c.arrange) c.arrange(mm);
    Program run{mm.machine()};
    Feed(mm, Text("2") + Enter() + Start());
    EXPECT_THROW(run.Run(), pc::ScriptEnded);
    // The answer went into the question: every value is that of a first
    // start but the display mode answered.
    EXPECT_EQ(ReadBytes(mm.PathOf("KIV.DEF")), Line(0, 7, 0, DisplayMode::kBios, "A:"));
    EXPECT_EQ(mm.TextAt(23, 49, 17), "SELECT BY LETTER:");
    EXPECT_EQ(mm.speaker.tones.size(), 0u);
  }
}

TEST_F(StartUpTest, AFailedFirstSaveIsShownOnTheMainScreenAndTheRunGoesOn) {
  FirstStart();
  m.disk.FailNth(Op::kWrite, 1, pc::err::kPermissionDenied);
  Run(Text("2") + Enter() + Then([&] {
        // Not on the title picture: the box would be lost under it.
        EXPECT_TRUE(ShowsTitle());
        EXPECT_EQ(Tones(), 0u);
      }) +
      Start() + Then([&] {
        EXPECT_TRUE(Shows(20, 12, "DISK WRITE PROTECTED"));
        EXPECT_EQ(program.errors().ErrFlag, pc::err::kPermissionDenied);
        EXPECT_EQ(Tones(), 3u);
        EXPECT_TRUE(ShowsMenuPrompt());
        EXPECT_FALSE(Exists("KIV.DEF"));
        EXPECT_FALSE(Exists(Configuration::kNewFileName));
      }) +
      Keys("R") + Then([&] { EXPECT_TRUE(Shows(24, 50, "FILE NAME: A:")); }) + Esc() + Keys("X") + Keys(" "));
  EXPECT_TRUE(ended);
  EXPECT_EQ(status, 0);
  // The settings stayed as answered for the run, and the exit saved them.
  EXPECT_EQ(program.console().DisplayMode, DisplayMode::kBios);
  EXPECT_EQ(SettingsOnDisk(), Line(0, 7, 0, DisplayMode::kBios, "A:"));
}

TEST_F(StartUpTest, TheDriveListedWithNoFileLoadedIsOfferedAfterARestart) {
  std::string drive_b = m.MakeDrive('B');
  std::ofstream(drive_b + "/LETTER.TXT") << "Dear BLANK";
  Run(Start() + Keys("D") + Keys("b") + Keys(" ") + Keys("X") + Keys(" "));
  ASSERT_TRUE(ended);
  EXPECT_EQ(SettingsOnDisk(), Line(0, 7, 0, DisplayMode::kDirect, "B:"));

  Program again{m.machine()};
  Feed(m, Start() + Keys("C"));
  EXPECT_THROW(again.Run(), pc::ScriptEnded);
  EXPECT_EQ(Bells(), 0);
  EXPECT_EQ(again.names()->FileName, "B:");
  EXPECT_TRUE(Shows(24, 50, "NEW FILE: B:"));
  EXPECT_EQ(again.labels()->LabelSetup[label_entry::kFile], "B:");
}

TEST_F(StartUpTest, AFailingSaveAtTheEndIsNotReportedAndLeavesTheOldFile) {
  WriteSettings("1,14,1,0,C:\r\n");
  Run(Start() + Then([&] { m.disk.FailNth(Op::kWrite, 1, pc::err::kDiskFull); }) + Keys("X") +
      Then([&] { EXPECT_TRUE(Shows(20, 27, "THANKS FOR SUPPORTING Kiv !")); }) + Keys(" "));
  EXPECT_TRUE(ended);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Tones(), 0u);
  EXPECT_EQ(SettingsOnDisk(), "1,14,1,0,C:\r\n");
  EXPECT_FALSE(Exists(Configuration::kNewFileName));
}

// The exit saves the settings; a file that holds them already is left
// as it is (not written, synced or replaced), and any other is written.
TEST_F(StartUpTest, TheExitWritesTheSettingsOnlyWhereTheFileDiffers) {
  struct Case {
    const char* what;
    std::function<void()> arrange;  // before the exit
    bool untouched;
  };
  const Case cases[] = {
      {"unchanged", nullptr, true},
      {"changed", [this] { program.console().BeepsOff = 1; }, false},
      {"deleted", [this] { std::filesystem::remove(m.PathOf("KIV.DEF")); }, false},
      {"a byte more", [this] { std::ofstream(m.PathOf("KIV.DEF"), std::ios::app) << " "; }, false},
      {"unreadable", [this] { m.disk.FailNth(Op::kRead, 1, pc::err::kDiskMedia); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::file_time_type old_time;
    struct stat before {};
    RunFresh(Start() + Then([&] {
               if (c.arrange) c.arrange();
             }) + Keys("X") +
                 Keys(" "),
             nullptr, [&](pc::HeadlessMachine& mm) {
               // The settled file, an hour old, so that a file written
               // again is seen to be.
               const std::string path = mm.PathOf("KIV.DEF");
               old_time = std::filesystem::last_write_time(path) - std::chrono::hours(1);
               std::filesystem::last_write_time(path, old_time);
               ASSERT_EQ(stat(path.c_str(), &before), 0);
             });
    ASSERT_TRUE(ended);
    struct stat after {};
    ASSERT_EQ(stat(m.PathOf("KIV.DEF").c_str(), &after), 0);
    EXPECT_EQ(
        after.st_ino == before.st_ino && std::filesystem::last_write_time(m.PathOf("KIV.DEF")) == old_time,
        c.untouched);
    EXPECT_EQ(m.disk.Count(Op::kSync) == 0, c.untouched);
    EXPECT_EQ(SettingsOnDisk(), Line(program.console().BeepsOff, 7, 0, DisplayMode::kDirect, "A:"));
    EXPECT_FALSE(Exists(Configuration::kNewFileName));
  }
}

}  // namespace
}  // namespace orvanel
