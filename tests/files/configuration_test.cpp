/*
 * Checks how the settings become one line of text, how they are read from loosely written text,
 * and how they are saved to and loaded from KIV.DEF. The tests of ConfigurationLine and
 * ReadConfiguration work on strings alone: one fixes the bytes, the other must give usable
 * settings or an error. The rest share a fixture in which the console and the name file hold the
 * settings in use; SaveConfiguration gathers them from there and LoadConfiguration puts them back.
 * Its disk can be told to fail or crash at a chosen step, to show that the old file survives.
 */
#include "files/configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pc/headless/headless_machine.h"
#include "support/keys.h"
#include "support/outside_dir.h"

namespace orvanel {
namespace {

using Op = pc::FaultyDisk::Op;
using orvanel::testing::OutsideDir;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// The arguments stand in the order of the items in the file, so a row can be read against its
// bytes.
Settings Make(int beeps_off, int text, int back, DisplayMode mode, std::string drive) {
  Settings s;
  s.BeepsOff = beeps_off;
  s.TextColour = text;
  s.BackColour = back;
  s.DisplayMode = mode;
  s.Drive = std::move(drive);
  return s;
}

// A number has a place for its sign and is filled with blanks to 14 columns: " 7" takes 12 of
// them, " 15" takes 11 and "-32768" takes 8. The drive follows the fourth number without filling.
TEST(ConfigurationLineTest, BytesOfTheLine) {
  struct Case {
    const char* what;
    Settings settings;
    std::string bytes;
  };
  const std::string zero = " 0" + Blanks(12);
  const Case cases[] = {
      {"sounds on, 7 on 0, fast, drive B", Make(0, 7, 0, DisplayMode::kDirect, "B:"),
       " 0" + Blanks(12) + " 7" + Blanks(12) + " 0" + Blanks(12) + " 0" + Blanks(12) + "B:\r\n"},
      {"colour 15 has one blank less", Make(0, 15, 0, DisplayMode::kDirect, "A:"),
       zero + " 15" + Blanks(11) + zero + zero + "A:\r\n"},
      {"BIOS display mode is 1", Make(1, 14, 1, DisplayMode::kBios, "C:"),
       " 1" + Blanks(12) + " 14" + Blanks(11) + " 1" + Blanks(12) + " 1" + Blanks(12) + "C:\r\n"},
      {"a negative number has its minus sign in the blank's place",
       Make(-1, 7, 0, DisplayMode::kDirect, "A:"),
       "-1" + Blanks(12) + " 7" + Blanks(12) + zero + zero + "A:\r\n"},
      {"the widest number fits its zone", Make(-32768, 7, 0, DisplayMode::kDirect, "H:"),
       "-32768" + Blanks(8) + " 7" + Blanks(12) + zero + zero + "H:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConfigurationLine(c.settings), c.bytes);
  }
  // Four zones of 14 make 56, and the drive, its colon, CR and LF bring the line to 60. The fourth
  // zone therefore begins at column 42.
  EXPECT_EQ(ConfigurationLine(Make(0, 7, 0, DisplayMode::kDirect, "B:")).size(), 60u);
  // The numbers stand in their columns.
  EXPECT_EQ(ConfigurationLine(Make(0, 7, 0, DisplayMode::kBios, "B:")).substr(42, 14), " 1" + Blanks(12));
}

// Tests below take this constant for what KIV.DEF holds on a new machine, so a changed default in
// Settings has to be matched there.
TEST(ConfigurationLineTest, TheTestMachinesSettingsAreAFirstStartAnsweredWithOne) {
  EXPECT_EQ(ConfigurationLine(Settings{}), pc::HeadlessMachine::kSettledSettings);
}

// Values that are numbers but make no sense are put right one by one and raise no error; the good
// values beside them are kept.
TEST(ReadConfigurationTest, ReadsFreeFormAndReplacesValuesOutOfRange) {
  struct Case {
    const char* what;
    std::string bytes;
    Settings settings;
  };
  // Sounds other than 0 or 1 become 0, a text colour outside 0 to 15 becomes 7, a background
  // outside 0 to 7 becomes 0, a display mode other than 0 becomes the BIOS one, and a drive not
  // given as A: to H: becomes A:. Equal colours are looked for after that: "0 16 7 0 B:" first
  // turns 16 into 7, which now equals the background, so the pair ends as 7 on 0. Whatever follows
  // the fifth item is ignored.
  const Case cases[] = {
      {"the line as written", ConfigurationLine(Make(0, 7, 0, DisplayMode::kDirect, "B:")),
       Make(0, 7, 0, DisplayMode::kDirect, "B:")},
      {"commas instead of zones", "1,14,1,0,C:", Make(1, 14, 1, DisplayMode::kDirect, "C:")},
      {"blanks and commas mixed", "  1 , 14,1   0 , C:  ,ignored\r\n",
       Make(1, 14, 1, DisplayMode::kDirect, "C:")},
      {"one item a line", "0\r\n3\r\n2\r\n1\r\nD:\r\n", Make(0, 3, 2, DisplayMode::kBios, "D:")},
      {"signs", "+1 -0 +7 0 E:", Make(1, 0, 7, DisplayMode::kDirect, "E:")},
      {"the drive in quotes", "0 7 0 0 \"F:\"", Make(0, 7, 0, DisplayMode::kDirect, "F:")},
      {"a small drive letter is upper-cased", "0 7 0 0 g:", Make(0, 7, 0, DisplayMode::kDirect, "G:")},
      {"sounds 5", "5 7 0 0 A:", Make(0, 7, 0, DisplayMode::kDirect, "A:")},
      {"sounds -1", "-1 7 0 0 A:", Make(0, 7, 0, DisplayMode::kDirect, "A:")},
      {"sounds 32767", "32767 14 1 0 C:", Make(0, 14, 1, DisplayMode::kDirect, "C:")},
      {"text grey on grey", "0 7 7 0 B:", Make(0, 7, 0, DisplayMode::kDirect, "B:")},
      {"text black on black", "1 0 0 1 B:", Make(1, 7, 0, DisplayMode::kBios, "B:")},
      {"a text colour replaced to its background's",
       "0 16 7 0 B:", Make(0, 7, 0, DisplayMode::kDirect, "B:")},
      {"bright on its own dark colour is not the same colour",
       "0 8 0 0 B:", Make(0, 8, 0, DisplayMode::kDirect, "B:")},
      {"text colour 16", "0 16 1 0 B:", Make(0, 7, 1, DisplayMode::kDirect, "B:")},
      {"text colour -1", "0 -1 1 0 B:", Make(0, 7, 1, DisplayMode::kDirect, "B:")},
      {"background 8", "0 14 8 0 B:", Make(0, 14, 0, DisplayMode::kDirect, "B:")},
      {"display mode 2 prints through the BIOS", "0 14 1 2 B:", Make(0, 14, 1, DisplayMode::kBios, "B:")},
      {"display mode -1 too", "0 14 1 -1 B:", Make(0, 14, 1, DisplayMode::kBios, "B:")},
      {"a drive beyond H", "0 14 1 0 Z:", Make(0, 14, 1, DisplayMode::kDirect, "A:")},
      {"a whole file name gives its drive", "0 7 0 0 B:NAMES.KIV", Make(0, 7, 0, DisplayMode::kDirect, "B:")},
      {"a whole file name in small letters", "0 7 0 0 c:\\data\\names  \r\n",
       Make(0, 7, 0, DisplayMode::kDirect, "C:")},
      {"a file name without a drive", "0 14 1 0 NAMES", Make(0, 14, 1, DisplayMode::kDirect, "A:")},
      {"a drive letter alone", "0 14 1 0 D", Make(0, 14, 1, DisplayMode::kDirect, "A:")},
      {"tabs before the drive", "0 14 1 0 \t\tE:", Make(0, 14, 1, DisplayMode::kDirect, "E:")},
      {"an empty drive item", "0 14 1 0,,", Make(0, 14, 1, DisplayMode::kDirect, "A:")},
      {"everything out of range at once", "1 99 99 99 Q:", Make(1, 7, 0, DisplayMode::kBios, "A:")},
      {"a byte 26 ends the file after the line", "1,2,3,0,B:\r\n\x1A junk",
       Make(1, 2, 3, DisplayMode::kDirect, "B:")},
      {"the line after 5000 blanks and empty lines",
       std::string(3000, ' ') + std::string(2000, '\n') + "1 14 1 0 C:\r\n",
       Make(1, 14, 1, DisplayMode::kDirect, "C:")},
      {"a file of 64 KiB", "1 14 1 0 C:" + std::string(kConfigurationLimit - 11, '\n'),
       Make(1, 14, 1, DisplayMode::kDirect, "C:")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsRead read = ReadConfiguration(c.bytes);
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.settings, c.settings);
  }
}

TEST(ReadConfigurationTest, AFileThatCannotBeRead) {
  struct Case {
    const char* what;
    std::string bytes;
    int error;
  };
  // An item that is missing or no whole number gives kPastEnd, and one that does not fit 16 bits
  // gives kOverflow: 32767 was merely replaced above, 32768 is refused. The good line has 11
  // characters, so the last row is one byte longer than the limit, where the largest file accepted
  // above meets it exactly.
  const Case cases[] = {
      {"empty", "", pc::err::kPastEnd},
      {"only three numbers", " 0             7             0\r\n", pc::err::kPastEnd},
      {"four numbers, no drive", "0 7 0 0\r\n", pc::err::kPastEnd},
      {"four numbers and a comma", "0,7,0,0,", pc::err::kPastEnd},
      {"a word for a number", "0 seven 0 0 A:", pc::err::kPastEnd},
      {"a fraction", "0 7.5 0 0 A:", pc::err::kPastEnd},
      {"an empty number", "0,,0,0,A:", pc::err::kPastEnd},
      {"a sign alone", "0 - 0 0 A:", pc::err::kPastEnd},
      {"a number beyond 16 bits", "0 32768 0 0 A:", pc::err::kOverflow},
      {"a long run of digits", "0 7 0 99999999999999999999 A:", pc::err::kOverflow},
      {"ended by a byte 26",
       "0 7 0 0\x1A"
       "A:",
       pc::err::kPastEnd},
      {"binary junk", std::string("\x00\xFF\x10\x80", 4), pc::err::kPastEnd},
      {"a good line in a file past 64 KiB", "1 14 1 0 C:" + std::string(kConfigurationLimit - 10, '\n'),
       pc::err::kNoTextRoom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Just the error is compared; the settings that come with one are left open.
    EXPECT_EQ(ReadConfiguration(c.bytes).error, c.error);
  }
  // The lowest number of 16 bits is a number, if no setting's.
  SettingsRead lowest = ReadConfiguration("-32768 7 0 0 A:");
  // Being a number of 16 bits it must not overflow, and being no value for the sounds it is
  // replaced by 0.
  EXPECT_EQ(lowest.error, 0);
  EXPECT_EQ(lowest.settings.BeepsOff, 0);
}

// Reading replaces a pair of equal colours, so such a pair could not come back. Without the eight
// equal pairs 120 remain, and with two values each for sounds, mode and drive that makes 960
// lines.
TEST(ReadConfigurationTest, EveryLineWrittenReadsBackAsWritten) {
  for (int beeps : {0, 1}) {
    for (int text = 0; text <= 15; ++text) {
      for (int back = 0; back <= 7; ++back) {
        // The colour dialog never keeps a pair of equal colours.
        if (text == back) continue;
        for (DisplayMode mode : {DisplayMode::kDirect, DisplayMode::kBios}) {
          // Steps of 7 try A and H, the two ends of the range of drives.
          for (char drive = 'A'; drive <= 'H'; drive += 7) {
            Settings s = Make(beeps, text, back, mode, std::string(1, drive) + ":");
            SettingsRead read = ReadConfiguration(ConfigurationLine(s));
            ASSERT_EQ(read.error, 0);
            ASSERT_EQ(read.settings, s) << ConfigurationLine(s);
          }
        }
      }
    }
  }
}

// The save on its own: the settings in use go into the file, and a save
// that fails at any step leaves the old file whole and nothing else behind.
class SaveConfigurationTest : public ::testing::Test {
 protected:
  // Reads through the host's own file functions and not through m.disk, so looking at a file
  // neither adds to the counted operations nor sets off a failure laid for the save. A missing
  // file reads as empty.
  std::string FileOnDisk(std::string_view name) const {
    std::ifstream in(m.PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Follows links, so a link that leads nowhere counts as absent here; the test of links asks
  // about the link itself.
  bool Exists(std::string_view name) const { return std::filesystem::exists(m.PathOf(name)); }

  // The order of these members matters: each is built from ones declared above it and they are
  // destroyed in reverse, so the machine must stay first and the configuration last.
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index{4538, errors};
  NameFile names{m.disk, errors, index, console};
  Configuration configuration{{m.machine(), errors, console, index, names}};
};

TEST_F(SaveConfigurationTest, WritesTheSettingsInUseWithTheDriveOfTheFileName) {
  console.BeepsOff = 1;
  console.TextColour = 14;
  console.BackColour = 1;
  console.DisplayMode = DisplayMode::kBios;
  // The drive is not a setting of the console. It is taken from the front of the current file
  // name, and the rest of that name must not reach the file.
  names.FileName = "C:PEOPLE.KIV";
  EXPECT_EQ(configuration.SaveConfiguration(), 0);
  EXPECT_EQ(FileOnDisk("KIV.DEF"), ConfigurationLine(Make(1, 14, 1, DisplayMode::kBios, "C:")));
  EXPECT_FALSE(Exists(Configuration::kNewFileName));
  EXPECT_FALSE(errors.Trapping());
  EXPECT_EQ(errors.CheckpointHistory[1], 2047);
  // Written whole, synced, then put in the old one's place.
  EXPECT_EQ(m.disk.Count(Op::kSync), 1);
  // One rename and one sync in all, so the file is not written in stages or swapped twice.
  EXPECT_EQ(m.disk.Count(Op::kRename), 1);
}

// Each row lets one step of the save fail. The caller gets that step's error, ErrFlag shows the
// same, and the half-made file is removed.
TEST_F(SaveConfigurationTest, AFailedSaveLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    Op op;
    // The count starts when the failure is laid, not when the test starts, so a row does not
    // depend on the operations used up by those before it.
    int n;  // the old file is opened and closed first, to see whether it holds the settings
    int error;
  };
  const Case cases[] = {
      {"write-protected", Op::kOpen, 2, pc::err::kPermissionDenied},
      {"disk full", Op::kWrite, 1, pc::err::kDiskFull},
      {"sync fails", Op::kSync, 1, pc::err::kDiskMedia},
      {"close fails", Op::kClose, 2, pc::err::kDeviceIo},
      {"rename fails", Op::kRename, 1, pc::err::kDiskMedia},
  };
  const std::string old_file(pc::HeadlessMachine::kSettledSettings);
  // The colour has to differ from the one in the file. Were they the same, the save could find its
  // settings already there and never come to the steps that are to fail.
  console.TextColour = 15;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.disk.FailNth(c.op, c.n, c.error);
    EXPECT_EQ(configuration.SaveConfiguration(), c.error);
    EXPECT_EQ(errors.ErrFlag, c.error);
    EXPECT_FALSE(errors.Trapping());
    // This also prepares the next row, which needs the old settings still in place.
    EXPECT_EQ(FileOnDisk("KIV.DEF"), old_file);
    EXPECT_FALSE(Exists(Configuration::kNewFileName));
  }
  // The next save that works writes the file.
  EXPECT_EQ(configuration.SaveConfiguration(), 0);
  // Columns 14 to 27 are the second zone, the text colour.
  EXPECT_EQ(FileOnDisk("KIV.DEF").substr(14, 14), " 15" + Blanks(11));
}

// The settings file is replaced only by a file made afresh: a link left
// where the temporary file goes (leading nowhere, or to a file out of the
// drive) is removed, never written through; and the file replaced keeps
// its permissions.
TEST_F(SaveConfigurationTest, TheNewFileIsMadeAfreshAndKeepsTheOldOnesMode) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Puts the drive, and where needed the directory outside it, into the state the save will
    // find.
    std::function<void(const pc::HeadlessMachine& mm, const OutsideDir& outside)> arrange;
    // The permissions the settings file must have after the save. Unless a row changes them they
    // are the 0644 given before it is arranged.
    fs::perms mode;
  };
  // The rows' lambdas hold this by reference, so it has to be declared before them and last as
  // long.
  const std::string temporary(Configuration::kNewFileName);
  const Case cases[] = {
      {"a read-only settings file",
       [](const pc::HeadlessMachine& mm, const OutsideDir&) {
         fs::permissions(mm.PathOf("KIV.DEF"), fs::perms(0444));
       },
       fs::perms(0444)},
      {"a temporary file left behind",
       [&](const pc::HeadlessMachine& mm, const OutsideDir&) {
         std::ofstream(mm.PathOf(temporary)) << "stale";
       },
       fs::perms(0644)},
      {"a link leading nowhere, out of the drive",
       [&](const pc::HeadlessMachine& mm, const OutsideDir& o) {
         fs::create_symlink(o.PathOf("TARGET"), mm.PathOf(temporary));
       },
       fs::perms(0644)},
      {"a link to a file out of the drive",
       [&](const pc::HeadlessMachine& mm, const OutsideDir& o) {
         std::ofstream(o.PathOf("TARGET")) << "theirs";
         fs::create_symlink(o.PathOf("TARGET"), mm.PathOf(temporary));
       },
       fs::perms(0644)},
  };
  console.TextColour = 15;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each row, so a target left by one row cannot be taken for the work of the
    // next.
    const OutsideDir outside;
    std::error_code ignored;
    fs::remove(m.PathOf(temporary), ignored);
    // The first row leaves the file at 0444, and the others expect 0644.
    fs::permissions(m.PathOf("KIV.DEF"), fs::perms(0644));
    c.arrange(m, outside);
    // A link leading nowhere shows misuse by what appears: writing through it would create TARGET,
    // and the list of names would change.
    const std::vector<std::string> outside_before = outside.Names();
    EXPECT_EQ(configuration.SaveConfiguration(), 0);
    EXPECT_EQ(FileOnDisk("KIV.DEF").substr(14, 14), " 15" + Blanks(11));
    EXPECT_EQ(fs::status(m.PathOf("KIV.DEF")).permissions(), c.mode);
    // Looks at the link itself. A plain exists would follow it, and a link without a target left
    // in place would pass for removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m.PathOf(temporary))));
    EXPECT_EQ(outside.Names(), outside_before);
    // True for the row whose target is a real file; there the names would not change if it were
    // overwritten, so its text is compared as well.
    if (!outside_before.empty()) {
      std::ifstream in(outside.PathOf("TARGET"), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "theirs");
    }
  }
}

TEST_F(SaveConfigurationTest, ACrashWhileWritingLeavesTheOldFileWhole) {
  console.TextColour = 15;
  // With no writes allowed the crash comes at the first one, before the new file holds the line
  // and before it could be renamed.
  m.disk.CrashAfterWrites(0);
  EXPECT_THROW(configuration.SaveConfiguration(), pc::SimulatedCrash);
  // The temporary file is not looked at: a crash gives no chance to tidy up, and a later save has
  // to cope with what remains, as the row with a stale temporary file shows.
  EXPECT_EQ(FileOnDisk("KIV.DEF"), pc::HeadlessMachine::kSettledSettings);
}

// The load at start-up over a file on the disk: read as it stands, or taken
// for missing, when the question is asked and its answer written over it.
TEST_F(SaveConfigurationTest, LoadReadsTheWholeFileAndAsksOnlyWhenItCannot) {
  struct Case {
    const char* what;
    std::string bytes;
    // Whether the file is refused and the question put to the user; the keys typed below must then
    // be used up.
    bool asked;
    Settings settings;  // when not asked
  };
  const std::string blank_lines = std::string(3000, ' ') + std::string(3000, '\n');
  const Case cases[] = {
      {"the line after 6000 blanks and empty lines", blank_lines + "1 14 1 0 C:\r\n", false,
       Make(1, 14, 1, DisplayMode::kDirect, "C:")},
      {"the line after empty lines of CR LF", std::string(4000, '\r') + "\n1,14,1,1,D:", false,
       Make(1, 14, 1, DisplayMode::kBios, "D:")},
      {"a file of 64 KiB", "1 14 1 0 C:" + std::string(kConfigurationLimit - 11, ' '), false,
       Make(1, 14, 1, DisplayMode::kDirect, "C:")},
      {"a whole file name", "0 7 0 0 B:NAMES.KIV\r\n", false, Make(0, 7, 0, DisplayMode::kDirect, "B:")},
      {"a file past 64 KiB", "1 14 1 0 C:" + std::string(kConfigurationLimit, ' '), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before the load opens it.
    std::ofstream(m.PathOf("KIV.DEF"), std::ios::binary) << c.bytes;
    // The answer to the question, if it comes.
    const size_t unused = m.keyboard.Waiting();
    testing::Feed(m, testing::Text("2") + testing::Enter());
    int setups = 0;
    EXPECT_EQ(configuration.LoadConfiguration([&] { ++setups; }), 0);
    // The callback has to run exactly once on both paths, with the question and without it.
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(errors.Trapping());
    if (c.asked) {
      EXPECT_EQ(m.keyboard.Waiting(), unused);
      // The answer 2 chooses printing through the BIOS, written as 1 in the fourth zone; the other
      // values are the defaults.
      EXPECT_EQ(FileOnDisk("KIV.DEF"), ConfigurationLine(Make(0, 7, 0, DisplayMode::kBios, "A:")));
      continue;
    }
    EXPECT_EQ(m.keyboard.Waiting(), unused + 2) << "the question was asked";
    // A file that can be read is left byte for byte as it was, even where its layout is not the
    // one a save would write.
    EXPECT_EQ(FileOnDisk("KIV.DEF"), c.bytes);
    const Settings& s = c.settings;
    EXPECT_EQ(console.BeepsOff, s.BeepsOff);
    EXPECT_EQ(console.TextColour, s.TextColour);
    EXPECT_EQ(console.BackColour, s.BackColour);
    EXPECT_EQ(console.DisplayMode, s.DisplayMode);
    // The file name is set to the drive alone: "B:NAMES.KIV" in the file leaves "B:".
    EXPECT_EQ(names.FileName, s.Drive);
  }
}

}  // namespace
}  // namespace orvanel
