/*
 * Plays keyboard scripts for the R and C choices of the main menu and checks the screen, the
 * sounds and the program's record of the current file. A script is joined with + and handed to Run
 * or RunFresh; a Then step checks while a prompt or box is still up, and the checks after the run
 * see what is left at the end. Files and disk faults have to be in place before the keys are
 * played, so they are set on m ahead of Run or in the function given to RunFresh. The tables hold
 * one row for each failure, with the error number and the box expected for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/text.h"
#include "namefile/file_bytes.h"
#include "support/outside_dir.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

class DialogsTest : public Scenario {
 protected:
  // The default of one byte matters: C takes an empty file as free, so a name meant to be in use
  // needs some content.
  void MakeFile(const std::string& name, const std::string& bytes = "x") {
    // The unnamed stream closes at the end of the statement, so the bytes are written out before
    // the script opens the file.
    std::ofstream(m.PathOf(name), std::ios::binary) << bytes;
  }
  // The message area's first box line is the title of the box shown.
  ::testing::AssertionResult ShowsBox(int row, int column, const std::string& title) const {
    return Shows(row, column, title);
  }
};

TEST_F(DialogsTest, RetrievePromptOffersTheDriveAndEscLeavesNothingLoaded) {
  Run(Start() + Keys("r") + Then([&] {
        EXPECT_TRUE(Shows(23, 50, "EXISTING"));
        EXPECT_TRUE(Shows(24, 50, "FILE NAME: A:"));
        EXPECT_EQ(m.video.CursorRow(), 24);
        // The label and drive are 13 characters from column 50, so they end at 62 and typing goes
        // on at 63.
        EXPECT_EQ(m.video.CursorColumn(), 63);  // after the drive and colon
        // The state reads kStored while the name is still being asked for, and goes back to kNone
        // on Esc. During the prompt it is no sign that a file is loaded.
        EXPECT_EQ(program.names()->FileState, FileState::kStored);
      }) +
      Esc());
  EXPECT_EQ(program.names()->FileState, FileState::kNone);
  EXPECT_EQ(program.names()->FileName, "A:");
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(DialogsTest, RetrieveOfAMissingFileShowsFileNotFound) {
  Run(Start() + Keys("R") + Text("NOSUCH") + Enter());
  EXPECT_TRUE(ShowsBox(20, 10, "FILE NOT FOUND ON DISK"));
  EXPECT_TRUE(Shows(24, 5, "+ Is the right disk inserted ?"));
  EXPECT_EQ(Tones(), 3u);
  EXPECT_EQ(program.names()->FileState, FileState::kNone);
  // The number stays readable after the error has been dealt with; only the trapping is over.
  EXPECT_EQ(program.errors().ErrFlag, 53);
  EXPECT_FALSE(program.errors().Trapping());
  // Back at the prompt, with the box kept for it.
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  EXPECT_EQ(program.console().MessageAreaScreen, 60);
}

TEST_F(DialogsTest, TooShortANameIsAskedAgain) {
  struct Case {
    const char* what;
    KeyScript typed;
  };
  // None of the names entered is longer than two characters: "A:", nothing at all, and "X". Each
  // is refused with the sound, and the prompt starts again from the drive.
  const Case cases[] = {
      {"only the drive", Enter()},
      {"the drive rubbed out", Backspace() + Backspace() + Enter()},
      {"one letter after a blank drive", Backspace() + Backspace() + Keys("X") + Enter()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh(Start() + Keys("R") + c.typed + Then([&] {
               EXPECT_EQ(Tones(), 3u);
               EXPECT_TRUE(Shows(24, 50, "FILE NAME: A:"));
               EXPECT_EQ(program.names()->FileState, FileState::kStored);
             }) +
             Esc());
    // The Esc leaves the prompt, not the program.
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.names()->FileState, FileState::kNone);
  }
}

TEST_F(DialogsTest, RetrieveOfAnExistingFilePassesTheTestAndLoadsIt) {
  // An index block with no entries, since this retrieval goes on past the test of the name and
  // loads what it finds.
  MakeFile("names", IndexBlockBytes({}));
  Run(Start() + Keys("R") + Text("names") + Enter());
  EXPECT_EQ(Tones(), 0u);
  // The name is held in capitals although it was typed, and the file made, in small letters.
  EXPECT_EQ(program.names()->FileName, "A:NAMES");
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
  // The name stands at the right of a field 15 wide: 8 blanks and the 7 characters of A:NAMES.
  EXPECT_TRUE(Shows(18, 30, "        A:NAMES"));
  EXPECT_EQ(program.errors().ErrFlag, 0);
}

// One failing retrieve or create. The name carries its own drive because the one offered is rubbed
// out first, and error is what ErrFlag must hold afterwards, which need not be the number the disk
// was told to fail with.
struct BoxCase {
  const char* what;
  std::function<void(pc::HeadlessMachine&)> arrange;
  std::string name;
  int error;
  int row, column;
  std::string title;
};

TEST_F(DialogsTest, RetrieveFailuresShowTheirBoxes) {
  // A close that fails counts as much as a failed open: the file is there and opens, yet the state
  // must end as kNone.
  const BoxCase cases[] = {
      {"drive not mapped", [](pc::HeadlessMachine&) {}, "B:NAMES", 71, 20, 17, "DISK ERROR"},
      {"media error", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kOpen, 1, 72); }, "A:NAMES", 72, 20, 17,
       "DISK ERROR"},
      {"write protected", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kOpen, 1, 70); }, "A:NAMES", 70, 20,
       12, "DISK WRITE PROTECTED"},
      {"a close failing", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kClose, 1, 57); }, "A:NAMES", 57, 20,
       13, "FILE NAME INVALID"},
      {"path climbing out", [](pc::HeadlessMachine&) {}, "A:../NAMES", 76, 20, 13, "FILE NAME INVALID"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Two backspaces remove the "A:" offered, so that "B:NAMES" is not typed behind it.
    RunFresh(Start() + Keys("R") + Backspace() + Backspace() + Text(c.name) + Enter(), [&](pc::HeadlessMachine& mm) {
      // NAMES is there in each case; otherwise the A: rows could stop at error 53, file not found,
      // before showing their own.
      std::ofstream(mm.PathOf("NAMES")) << "x";
      c.arrange(mm);
    });
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.errors().ErrFlag, c.error);
    EXPECT_TRUE(Shows(c.row, c.column, c.title));
    EXPECT_EQ(program.names()->FileState, FileState::kNone);
    EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  }
}

TEST_F(DialogsTest, CreatePromptAndANameAlreadyUsed) {
  MakeFile("NAMES");
  Run(Start() + Keys("c") + Then([&] {
        EXPECT_TRUE(Shows(23, 50, "NAME FOR"));
        EXPECT_TRUE(Shows(24, 50, "NEW FILE: A:"));
        // "NEW FILE: A:" is 12 characters from column 50, so the cursor waits at 62.
        EXPECT_EQ(m.video.CursorColumn(), 62);
      }) +
      Text("names") + Enter() + Then([&] {
        // Unlike the failures that end at the menu, a name in use leads straight back to the
        // prompt. That is why the script types OTHER next without another C.
        EXPECT_TRUE(ShowsBox(20, 13, "FILENAME ALREADY USED"));
        EXPECT_EQ(program.errors().ErrFlag, 84);
        EXPECT_EQ(Tones(), 3u);
        // Asked again at once.
        EXPECT_TRUE(Shows(24, 50, "NEW FILE: A:"));
      }) +
      Text("OTHER") + Enter() + Esc());
  EXPECT_EQ(program.names()->FileName, "A:OTHER");
  // Still the three tones of the refusal: the second name was taken without a sound.
  EXPECT_EQ(Tones(), 3u);
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
}

// C makes its file only where nothing answers to the name, never through a
// link (which would put it out of the drive); an empty plain file, what a
// create cut short leaves, is taken as free. The file is a name file before
// the editor takes its first key.
TEST_F(DialogsTest, CreateRefusesALinkAndTakesAnEmptyFile) {
  namespace fs = std::filesystem;
  // The name in typed follows the "A:" already in the field; created chooses which set of checks
  // applies.
  struct Case {
    const char* what;
    std::function<void(pc::HeadlessMachine& mm, const OutsideDir& outside)> arrange;
    std::string typed;
    bool created;
  };
  const Case cases[] = {
      {"a link leading nowhere, out of the drive",
       [](pc::HeadlessMachine& mm, const OutsideDir& o) {
         // TARGET is not made, so a test that follows the link finds nothing and would take the
         // name for free.
         fs::create_symlink(o.PathOf("TARGET"), mm.PathOf("DANG"));
       },
       "DANG", false},
      {"the same link typed in small letters",
       [](pc::HeadlessMachine& mm, const OutsideDir& o) {
         // Names match in either case, and that has to hold for links too, or "dang" would slip
         // past DANG.
         fs::create_symlink(o.PathOf("TARGET"), mm.PathOf("DANG"));
       },
       "dang", false},
      {"a link to an empty file out of the drive",
       [](pc::HeadlessMachine& mm, const OutsideDir& o) {
         // Makes TARGET with no bytes. Followed through the link it looks like the empty plain
         // file that C accepts, but the link itself must be refused.
         std::ofstream(o.PathOf("TARGET"));
         fs::create_symlink(o.PathOf("TARGET"), mm.PathOf("DANG"));
       },
       "DANG", false},
      {"a folder",
       [](pc::HeadlessMachine& mm, const OutsideDir&) { fs::create_directory(mm.PathOf("DANG")); }, "DANG",
       false},
      {"an empty file", [](pc::HeadlessMachine& mm, const OutsideDir&) { std::ofstream(mm.PathOf("DANG")); },
       "dang", true},
      {"nothing there", [](pc::HeadlessMachine&, const OutsideDir&) {}, "DANG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that a TARGET made for one row is not there for the next.
    const OutsideDir outside;
    // The checks sit inside a script step; without this flag a script that never got there would
    // pass unnoticed.
    bool checked = false;
    // The last Esc serves both outcomes: it leaves the editor after a create and the repeated
    // prompt after a refusal.
    RunFresh(Start() + Keys("C") + Text(c.typed) + Enter() + Then([&] {
               checked = true;
               if (c.created) {
                 EXPECT_EQ(program.editor()->AddMode, 1);
                 // One row makes DANG and types dang, so the file is opened under whichever
                 // spelling the host has.
                 std::ifstream in(m.PathOf(fs::exists(m.PathOf("dang")) ? "dang" : "DANG"), std::ios::binary);
                 EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                           BadIndexBytes());
               } else {
                 EXPECT_TRUE(ShowsBox(20, 13, "FILENAME ALREADY USED"));
                 EXPECT_EQ(program.errors().ErrFlag, 84);
                 EXPECT_TRUE(Shows(24, 50, "NEW FILE: A:"));  // asked again
               }
             }) + Esc(),
             [&](pc::HeadlessMachine& mm) { c.arrange(mm, outside); });
    EXPECT_TRUE(checked);
    EXPECT_EQ(program.names()->FileName, c.created ? "A:" + UpperLetters(c.typed) : "A:");
    if (c.created) {
      EXPECT_EQ(program.names()->FileState, FileState::kStored);
    } else {
      EXPECT_FALSE(program.names()->IsOpen());
    }
    // Nothing was made or changed out of the drive.
    std::vector<std::string> outside_names = outside.Names();
    // The row with a link to an empty file starts with TARGET there, so zero bytes is accepted as
    // well as no names. The empty test comes first because file_size throws when the path is
    // missing.
    EXPECT_TRUE(outside_names.empty() || fs::file_size(outside.PathOf("TARGET")) == 0);
    EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  }
}

TEST_F(DialogsTest, CreateFailuresShowTheirBoxes) {
  // 511 bytes is one short of what C asks for. In the last row the disk fails with 72, but a
  // failed query for free space is expected as 71.
  const BoxCase cases[] = {
      {"under 512 bytes free", [](pc::HeadlessMachine& mm) { mm.disk.SetFreeSpace('A', 511); }, "A:NEW", 61, 20, 17,
       "DISK F-U-L-L"},
      {"drive not mapped", [](pc::HeadlessMachine&) {}, "B:NEW", 71, 20, 17, "DISK ERROR"},
      {"no such drive letter", [](pc::HeadlessMachine&) {}, "Q:NEW", 71, 20, 17, "DISK ERROR"},
      {"free space query failing", [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kFreeSpace, 1, 72); },
       "A:NEW", 71, 20, 17, "DISK ERROR"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh(Start() + Keys("C") + Backspace() + Backspace() + Text(c.name) + Enter(), c.arrange);
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.errors().ErrFlag, c.error);
    EXPECT_TRUE(Shows(c.row, c.column, c.title));
    // The name is given up together with its drive: after "B:NEW" fails, A: is the drive offered,
    // not B:.
    EXPECT_EQ(program.names()->FileName, "A:");
    EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  }
}

// The other side of the limit: 511 gives error 61, 512 passes.
TEST_F(DialogsTest, CreateWithExactly512BytesFreeGoesOn) {
  m.disk.SetFreeSpace('A', 512);
  Run(Start() + Keys("C") + Text("NEW") + Enter());
  EXPECT_EQ(Tones(), 0u);
  EXPECT_EQ(program.names()->FileName, "A:NEW");
}

TEST_F(DialogsTest, CreateOnAnotherDriveOffersThatDriveNextTime) {
  m.MakeDrive('B');
  // The first Esc leaves the editor that opened on B:LIST, and the second C takes its drive from
  // that name.
  Run(Start() + Keys("C") + Backspace() + Backspace() + Text("b:list") + Enter() + Esc() + Keys("C") + Then([&] {
        EXPECT_TRUE(Shows(24, 50, "NEW FILE: B:"));
      }) +
      Esc());
  // Only the drive is left: asking for a new name let go of B:LIST, and Esc does not bring it
  // back.
  EXPECT_EQ(program.names()->FileName, "B:");
}

}  // namespace
}  // namespace orvanel
