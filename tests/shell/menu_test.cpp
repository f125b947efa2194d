/*
 * Runs the program from its title screen through both menus and checks what each letter does, what
 * is refused and how a run can end. Most tests feed a script to Run and look at the screen, the
 * tones and the program's state, either in a Then step or afterwards. A run whose script is used
 * up stops with ended still false; ended is true when the program itself finished, with a status
 * of 0 for a normal exit. Steps may also change state or throw, which sets up conditions that no
 * key could produce directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "console/catalogue_table.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

using MenuTest = Scenario;

// Every line of the catalogue screen is on the screen at its place.
::testing::AssertionResult ShowsScreen(const pc::HeadlessMachine& m, int screen) {
  // Reads back exactly as many characters as each line has and stops at the first difference.
  // Colours and cells beyond a line's end are not compared, so leftovers from a longer line need a
  // check of their own.
  for (const CatalogueRow& line : kCatalogueTable) {
    if (line.screen != screen) continue;
    std::string seen = m.TextAt(line.row, line.column, static_cast<int>(line.text.size()));
    if (seen != line.text)
      return ::testing::AssertionFailure() << "screen " << screen << " row " << line.row << ": \"" << seen << "\"";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(MenuTest, StartsWithTheTitleThenTheMainScreenAndThePrimaryMenu) {
  // This step comes before Start, so it sees the title screen while the program waits for its
  // first key.
  Run(Then([&] {
        EXPECT_TRUE(Shows(24, 31, "Press <Spacebar> to Continue"));
        EXPECT_TRUE(Shows(7, 28, "ORVANEL"));
      }) +
      Start());
  EXPECT_FALSE(ended);
  EXPECT_TRUE(Shows(2, 7, "ORVANEL          Version 2.11"));
  EXPECT_TRUE(Shows(6, 14, "NAME EDITING AREA"));
  EXPECT_TRUE(Shows(6, 56, "MULTI-USE AREA"));
  EXPECT_TRUE(ShowsScreen(m, 1));
  EXPECT_TRUE(ShowsScreen(m, 50));
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:   "));
  EXPECT_TRUE(Shows(18, 30, "             A:"));
  EXPECT_EQ(m.video.CursorRow(), 23);
  // The prompt's 17 characters start in column 49 and end in 65; one space follows, and the letter
  // is typed in column 67.
  EXPECT_EQ(m.video.CursorColumn(), 67);
  EXPECT_EQ(program.index()->IndexCapacity, 4538);
  EXPECT_EQ(program.names()->FileState, FileState::kNone);
  EXPECT_EQ(program.VersionText, "2.11");
}

// The rows fit (free bytes - 1000) / 13, rounded half to even: 3606.5 gives 200.5 and so 200,
// while 3619.5 gives 201.5 and so 202. Fewer than 200 names is too few to start with, and 4538 is
// the most however much memory is free.
struct CapacityCase {
  double free_bytes;
  int capacity;  // 0: the program stops for want of memory
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one Scenario has.
class CapacityTest : public Scenario, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(CapacityTest, IndexIsSizedFromFreeMemory) {
  // Has to be set before Run, because the index is sized once during the start.
  m.memory.free_bytes = GetParam().free_bytes;
  Run(Start());
  if (GetParam().capacity == 0) {
    EXPECT_TRUE(ended);
    EXPECT_NE(status, 0);
    EXPECT_TRUE(ShowsScreen(m, 78));
    EXPECT_EQ(m.video.CharAt(7, 23), 0xDA);
    EXPECT_EQ(m.video.CharAt(17, 64), 0xD9);
    EXPECT_EQ(Row(24).find("Press"), std::string::npos);  // it ended before the title
    // The key from Start is still unread, so the program stopped without waiting for anyone.
    EXPECT_EQ(m.keyboard.Waiting(), 1u);
    EXPECT_EQ(Tones(), 6u);
    EXPECT_EQ(program.index(), nullptr);
  } else {
    EXPECT_FALSE(ended);
    ASSERT_NE(program.index(), nullptr);
    EXPECT_EQ(program.index()->IndexCapacity, GetParam().capacity);
    EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  }
}

INSTANTIATE_TEST_SUITE_P(FreeMemory, CapacityTest,
                         ::testing::Values(CapacityCase{3587, 0},        // 199 names
                                           CapacityCase{3600, 200},      // exactly the floor
                                           CapacityCase{3606.5, 200},    // 200.5 rounds to even
                                           CapacityCase{3619.5, 202},    // 201.5 rounds to even
                                           CapacityCase{60000, 4538},    // the cap
                                           CapacityCase{4.0e9, 4538}),
                         [](const ::testing::TestParamInfo<CapacityCase>& param_info) {
                           // Test names may hold only letters, digits and underscores. Multiplying
                           // by ten keeps the half without a decimal point, 3606.5 becoming
                           // Bytes36065, and the largest row, 40000000000, needs a long long.
                           return "Bytes" + std::to_string(static_cast<long long>(param_info.param.free_bytes * 10));
                         });

TEST_F(MenuTest, LowerCaseLettersSelectAndEscOrPLeaveTheAdvancedMenu) {
  Run(Start() + Keys("a") + Then([&] {
        EXPECT_EQ(program.MenuLevel, MenuLevel::kAdvanced);
        EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
        EXPECT_TRUE(ShowsScreen(m, 2));
        EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
      }) +
      Esc() + Then([&] {
        EXPECT_EQ(program.MenuLevel, MenuLevel::kPrimary);
        // The blanks on both sides bring this heading to 22 characters, the length of ADVANCED
        // FEATURES MENU, so it covers the old one completely.
        EXPECT_TRUE(Shows(6, 52, "    MULTI-USE AREA    "));
        EXPECT_TRUE(ShowsScreen(m, 1));
        EXPECT_TRUE(Shows(20, 49, std::string(27, ' ')));  // #2's longer lines went with the clear
      }) +
      Keys("A") + Then([&] { EXPECT_EQ(program.MenuLevel, MenuLevel::kAdvanced); }) + Keys("p"));
  EXPECT_EQ(program.MenuLevel, MenuLevel::kPrimary);
  EXPECT_TRUE(Shows(6, 52, "    MULTI-USE AREA    "));
  EXPECT_TRUE(ShowsScreen(m, 1));
  EXPECT_EQ(Tones(), 0u);
}

// Each key is preceded by a step that spoils one cell of the menu and one of the name area, so the
// final checks can pass only if a refusal really redraws both. A refusal sounds three tones: six
// keys make 18.
TEST_F(MenuTest, RefusedKeysSoundTheErrorAndRedrawTheMenu) {
  const KeyScript refused[] = {Enter(), Keys(" "), F(1), Up(), Keys("Z"), Keys("1")};
  KeyScript script = Start();
  for (const KeyScript& key : refused) {
    script = script + Then([&] {
               // Scribble over the menu and the name area; the refusal redraws both.
               m.video.PutCell(8, 49, '#', 7);
               m.video.PutCell(8, 14, '#', 7);
             }) +
             key;
  }
  Run(script + Then([&] {}));
  EXPECT_EQ(Tones(), 3 * std::size(refused));
  EXPECT_TRUE(ShowsScreen(m, 1));
  EXPECT_EQ(m.video.CharAt(8, 14), ' ');
}

// Esc redraws the menu just as a refused key does, but silently.
TEST_F(MenuTest, EscAtThePrimaryMenuRedrawsIt) {
  Run(Start() + Then([&] { m.video.PutCell(12, 49, '#', 7); }) + Esc());
  EXPECT_EQ(program.MenuLevel, MenuLevel::kPrimary);
  EXPECT_TRUE(ShowsScreen(m, 1));
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(MenuTest, AdvancedChoicesNotYetOfferedAndUnknownLettersSoundTheError) {
  // Q is a letter of the primary menu only, and W is refused because no file is loaded: two
  // refusals of three tones each. Neither one leaves the advanced menu.
  Run(Start() + Keys("A") + Keys("Q") + Keys("W"));
  EXPECT_EQ(program.MenuLevel, MenuLevel::kAdvanced);
  EXPECT_EQ(Tones(), 6u);
  EXPECT_TRUE(ShowsScreen(m, 2));
}

TEST_F(MenuTest, ExitShowsTheExitScreenAndEndsOnAnyKey) {
  Run(Start() + Keys("x") + Then([&] {
        EXPECT_TRUE(Shows(20, 27, "THANKS FOR SUPPORTING Kiv !"));
        EXPECT_TRUE(Shows(22, 26, " PRESS <Space> FOR DOS PROMPT "));
        EXPECT_EQ(m.video.AttrAt(22, 26), 0x70);
        EXPECT_EQ(m.video.AttrAt(20, 27), 0x07);
        EXPECT_EQ(Row(2), std::string(80, ' '));
        EXPECT_EQ(m.video.CursorRow(), 22);
        // The prompt is 30 characters long from column 26, so it ends in column 55; the cursor
        // waits two columns further on.
        EXPECT_EQ(m.video.CursorColumn(), 57);
        EXPECT_TRUE(m.video.CursorVisible());
        // The exit's own checkpoint, then the settings saved (2046 on).
        EXPECT_EQ(program.errors().CheckpointHistory[6], 3009);
        EXPECT_EQ(program.errors().CheckpointHistory[5], 2046);
      }) +
      Keys("q"));
  EXPECT_TRUE(ended);
  EXPECT_EQ(status, 0);
}

TEST_F(MenuTest, ChoicesRefusedByTheFileState) {
  struct Case {
    FileState file_state;
    const char* keys;  // the menu's letter, after "A" for the advanced menu
    int row, column;
    std::string box;
  };
  const Case cases[] = {
      {FileState::kChanged, "R", 22, 15, "STORE FIRST !!"},
      {FileState::kChanged, "C", 22, 15, "STORE FIRST !!"},
      {FileState::kChanged, "X", 22, 15, "STORE FIRST !!"},
      {FileState::kChanged, "M", 22, 15, "STORE FIRST !!"},
      {FileState::kChanged, "F", 22, 15, "STORE FIRST !!"},
      {FileState::kNone, "S", 20, 8, "Kiv FILE MUST BE LOADED FIRST"},
      {FileState::kNone, "E", 20, 8, "Kiv FILE MUST BE LOADED FIRST"},
      {FileState::kNone, "AR", 20, 8, "Kiv FILE MUST BE LOADED FIRST"},
      {FileState::kNone, "AW", 20, 8, "Kiv FILE MUST BE LOADED FIRST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The state is forced at the menu prompt, so no real file is needed. The checks run before the
    // last A is taken, while the box is still up; that A is the next key that has to remove it.
    RunFresh(Start() + Then([&] { program.names()->FileState = c.file_state; }) + Keys(c.keys) + Then([&] {
               EXPECT_TRUE(Shows(c.row, c.column, c.box));
               EXPECT_EQ(Tones(), 3u);
               // Refused before the routine behind the letter draws anything.
               EXPECT_EQ(program.console().MultiUseScreen,
                         c.keys[0] == 'A' ? screen::kAdvancedMenu : screen::kPrimaryMenu);
               // The box stays for this one prompt and goes with the next key.
               EXPECT_FALSE(program.console().KeepMessage);
             }) +
             Keys("A"));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(Shows(c.row, c.column, std::string(c.box.size(), ' ')));
    EXPECT_EQ(program.names()->FileState, c.file_state);
  }
}

// The newest checkpoints as each tone begins: what a choice had recorded by
// the time it first sounded.
class CheckpointsAtTones final : public pc::Speaker {
 public:
  // Copies the whole history at each tone, since later checkpoints would overwrite it. A refusal
  // therefore leaves three entries, and the first shows the state before any sound.
  void Tone(int, double) override {
    if (errors != nullptr) seen.push_back(errors->CheckpointHistory);
  }
  void Bell() override {}

  // Not owned. It stays null until the program exists, and tones heard before then are not
  // recorded.
  const ErrorState* errors = nullptr;
  std::vector<std::array<int16_t, ErrorState::kHistory>> seen;
};

// Each refusal records the choice's checkpoints, then sounds; the fix also
// drops an error left from an earlier choice and lets its box go with the
// menu drawn again. A fix let through records the same checkpoint before it
// asks its question.
TEST(MenuChoiceTest, CheckpointsBeforeTheFirstSoundAndWhatIsLeft) {
  struct Case {
    FileState file_state;
    const char* keys;
    std::array<int, 3> newest;  // at the first sound
    int err_flag_after;         // 53 was left by an earlier choice
    int box_at_prompt;          // the box in the message area at the next prompt
  };
  // The newest checkpoint comes first: the menu records 1003 or 1004, the choice adds its own, and
  // 5001 comes just before an error sounds. For the question the fix asks, it is 5000 instead. Of
  // these choices only AF clears the old 53; the others leave it as it was.
  const Case cases[] = {
      {FileState::kChanged, "R", {5001, 1006, 1003}, 53, screen::kStoreFirst},
      {FileState::kChanged, "C", {5001, 1015, 1003}, 53, screen::kStoreFirst},
      {FileState::kChanged, "X", {5001, 3009, 1003}, 53, screen::kStoreFirst},
      {FileState::kChanged, "M", {5001, 6001, 1003}, 53, screen::kStoreFirst},
      {FileState::kChanged, "F", {5001, 6007, 1003}, 53, screen::kStoreFirst},
      {FileState::kChanged, "AF", {5001, 4006, 1004}, 0, screen::kNone},
      {FileState::kStored, "AF", {5000, 4006, 1004}, 0, screen::kFixQuestion},
      {FileState::kNone, "S", {5001, 1010, 1003}, 53, screen::kLoadFirst},
      {FileState::kNone, "AR", {5001, 2017, 1004}, 53, screen::kLoadFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    pc::HeadlessMachine m;
    CheckpointsAtTones tones;
    // Assembled by hand from the headless parts so that the recording speaker can take the place
    // of the usual one.
    pc::Machine machine{m.video, m.keyboard, tones, m.clock, m.printer, m.disk, m.memory};
    Program program{machine};
    // Possible only now: the program needs the speaker to be built, and the speaker needs the
    // program's error state.
    tones.errors = &program.errors();
    const KeyScript arrange = Then([&] {
      program.names()->FileState = c.file_state;
      program.errors().ErrFlag = 53;
    });
    bool checked = false;
    const KeyScript check = Then([&] {
      checked = true;
      EXPECT_EQ(program.errors().ErrFlag, c.err_flag_after);
      EXPECT_EQ(program.console().MessageAreaScreen, c.box_at_prompt);
    });
    Feed(m, Start() + arrange + Keys(c.keys) + check);
    // The program asks for a key after the script has run out, and that exception is the expected
    // end. It could also come too early, so checked has to prove that the last step was reached.
    EXPECT_THROW(program.Run(), pc::ScriptEnded);
    EXPECT_TRUE(checked);
    // An assertion rather than an expectation, because the next line indexes seen[0].
    ASSERT_EQ(tones.seen.size(), 3u);
    EXPECT_EQ((std::array<int, 3>{tones.seen[0][0], tones.seen[0][1], tones.seen[0][2]}), c.newest);
    EXPECT_EQ(program.names()->FileState, c.file_state);
  }
}

TEST_F(MenuTest, UnexpectedErrorEndsOnTheSorryScreen) {
  Run(Start() + Then([&] {
        // Fills all seven places so that the line on the sorry screen is fully known; empty places
        // print as 0, padded to the width of four digits.
        program.errors().CheckpointHistory = {1008, 1007, 3017, 0, 0, 0, 0};
        throw UnexpectedError{53};
      }));
  EXPECT_TRUE(ended);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(Shows(10, 10, "* SORRY... Program has encountered an unexpected error *"));
  EXPECT_TRUE(Shows(11, 10, "* Please make a Print Screen (PrtSc) of this screen    *"));
  EXPECT_TRUE(Shows(12, 10, "* and contact Dorvel & Kelmo for Assistance - Thanks.  *"));
  EXPECT_TRUE(Shows(13, 10, "* CODE: 53  CHKPT: 1008 1007 3017 0    0    0    0     *"));
  EXPECT_EQ(m.video.AttrAt(13, 10), 0x0F);
}

TEST_F(MenuTest, SorryScreenShowsTheLastSevenCheckpoints) {
  Run(Start() + Then([&] {
        // Nine checkpoints go into a history of seven: 1001 and 1002 drop out, and the screen
        // lists 1009 down to 1003.
        for (int n = 1001; n <= 1009; ++n) program.errors().Checkpoint(n);
        throw UnexpectedError{72};
      }));
  EXPECT_TRUE(Shows(13, 10, "* CODE: 72  CHKPT: 1009 1008 1007 1006 1005 1004 1003  *"));
}

TEST_F(MenuTest, ScreenPastTheCatalogueEndsWithCode4) {
  // A screen number that the catalogue does not have ends the run under code 4, with 3003 as the
  // newest checkpoint at that moment.
  Run(Start() + Then([&] { program.console().ShowScreen(82); }));
  EXPECT_TRUE(ended);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(Shows(13, 10, "* CODE: 4   CHKPT: 3003"));
}

TEST_F(MenuTest, AFaultOfTheProgramIsError5) {
  // A C++ exception that carries no error number of its own is reported under code 5.
  Run(Start() + Then([] { throw std::logic_error("a bug"); }));
  EXPECT_TRUE(ended);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(Shows(13, 10, "* CODE: 5   CHKPT:"));
}

TEST_F(MenuTest, BadErrorModeStopsWithAFault) {
  Run(Start() + Then([&] {
        // The fault message is written at the cursor, so the cursor is first put where the test
        // will look for it.
        m.video.SetCursor(3, 1);
        program.errors().SetErrorMode("Sideways", 1024);
      }));
  EXPECT_TRUE(ended);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(Shows(3, 1, "Fault in Error Handler"));
}

TEST_F(MenuTest, QPrintsTheQuickManualWithTheVersion) {
  std::ofstream(m.PathOf("KIVQUICK.MAN")) << "QUICK MANUAL @VER\nsecond line\n";
  Run(Start() + Keys("q") + Then([&] { EXPECT_TRUE(Shows(9, 54, "PRINT \"QUICK-GUIDE\"")); }) + Keys(" "));
  // The @VER mark is replaced by the version, each line feed goes out as CR LF, and a form feed
  // ends the page.
  EXPECT_EQ(m.printer.bytes, "QUICK MANUAL 2.11\r\nsecond line\r\n\f");
  EXPECT_TRUE(ShowsScreen(m, 1));
}

// The manual is printed but the end of the run cannot get it out (a full
// disk at the sync): PRINTER PROBLEM, and the file took the manual back.
TEST_F(MenuTest, QWhoseEndFailsShowsThePrinterProblem) {
  std::ofstream(m.PathOf("KIVQUICK.MAN")) << "QUICK MANUAL @VER\nsecond line\n";
  // Only one end of a print run fails. Nothing stays in the printer's bytes, though the job was
  // started and is counted.
  m.printer.failing_ends = 1;
  Run(Start() + Keys("Q") + Keys(" "));
  EXPECT_TRUE(Shows(20, 18, "PRINTER PROBLEM"));
  EXPECT_EQ(program.errors().ErrFlag, 90);
  EXPECT_EQ(m.printer.bytes, "");
  EXPECT_EQ(m.printer.jobs, 1);
  EXPECT_TRUE(ShowsScreen(m, 1));
}

TEST_F(MenuTest, QWithoutTheManualShowsItsBox) {
  // No manual is put on the disk here, so the box names the missing file and not a byte is
  // printed.
  Run(Start() + Keys("Q") + Keys(" "));
  EXPECT_TRUE(Shows(20, 5, "Missing File:  KIVQUICK.MAN"));
  EXPECT_EQ(m.printer.bytes, "");
}

TEST_F(MenuTest, MPrintsLabelsOfTheStoredFile) {
  auto name = [](const std::string& line1, const std::string& line3) {
    KeyScript script = Text(line1) + Enter() + Enter() + Text(line3) + Enter();
    for (int line = 4; line <= 9; ++line) script = script + Enter();
    return script;
  };
  KeyScript accept_setup;
  for (int entry = 1; entry <= 8; ++entry) accept_setup = accept_setup + Enter();  // W is skipped: A is 1
  // The first M comes while the new names are still unstored and is refused; after S the same
  // letter opens the label set-up.
  Run(Start() + Keys("C") + Text("NAMES") + Enter() + name("Zoe Young", "Town 99999") +
      name("Al Brown*BROWN", "Town 11111") + Esc() + Esc() + Keys("M") + Then([&] {
        EXPECT_TRUE(Shows(22, 15, "STORE FIRST !!"));  // the new names are not stored yet
      }) +
      Keys("S") + Keys("M") + Then([&] { EXPECT_TRUE(Shows(8, 56, "LABEL SET-UP")); }) + accept_setup +
      Then([&] { EXPECT_TRUE(Shows(18, 48, "P - PRINT 1 LETTER/LABEL & STOP")); }) + Keys("N"));
  // ZIP order, one label across, four lines and two filler lines each.
  EXPECT_EQ(m.printer.bytes,
            "Al Brown\r\n\r\nTown 11111\r\n\r\n\r\n\r\n"
            "Zoe Young\r\n\r\nTown 99999\r\n\r\n\r\n\r\n");
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  EXPECT_TRUE(ShowsScreen(m, 1));
}

}  // namespace
}  // namespace orvanel
