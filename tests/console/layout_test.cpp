/*
 * Drives Console on a headless machine and reads the outcome back from emulated video memory:
 * characters, attributes, cursor, border and pages. Calls go in through the fixture's console, and
 * checks come back through its machine, whose clock and keyboard also show how long a call slept
 * and whether it took a key. Positions are row first, then column, both counted from 1. The order
 * of calls inside a test matters, because the console remembers which screen an area holds and
 * decides from that whether a later clear does anything.
 */
#include <gtest/gtest.h>

#include "console/catalogue_table.h"
#include "console/console.h"
#include "core/text.h"
#include "pc/headless/headless_machine.h"
#include "support/keys.h"
#include "support/screen.h"
#include "support/selecting.h"

namespace orvanel {
namespace {

using testing::Utf8;

// Members are built in the order declared, so the machine must stay first: the error state takes
// its video and the console takes both. gtest makes a new fixture for each test, so no colours,
// modes or area state carry over.
class LayoutTest : public ::testing::Test {
 protected:
  // Setting the two fields is not the whole job: ApplyColours derives the attributes, sets the
  // border and clears the screen. Call this before drawing, or the drawing is lost.
  void SetColours(int text, int back) {
    console.TextColour = text;
    console.BackColour = back;
    console.ApplyColours();
  }

  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
};

TEST_F(LayoutTest, AttributesFollowTheColours) {
  SetColours(14, 1);
  // An attribute is background * 16 + text: 1 * 16 + 14 = 30. The inverse swaps the two, but a
  // background has only three bits, so 14 loses its intensity bit and becomes 6: 6 * 16 + 1 = 97.
  EXPECT_EQ(console.NormalAttr, 30);
  EXPECT_EQ(console.InverseAttr, 97);
  EXPECT_EQ(m.video.Border(), 1);
  EXPECT_EQ(m.video.AttrAt(25, 80), 30);  // the screen was cleared in the new colours
}

TEST_F(LayoutTest, InverseVideoIsAskedPrintByPrint) {
  for (DisplayMode mode : {DisplayMode::kDirect, DisplayMode::kBios}) {
    SCOPED_TRACE(mode);
    console.DisplayMode = mode;
    SetColours(14, 1);
    // The shade belongs to this one call. The next print passes none and must come out in the
    // normal attribute, 30, in both display modes.
    console.PrintAt("AB", {10, 10}, Console::Shade::kInverse);
    console.PrintAt("CD", {11, 10});
    EXPECT_EQ(m.TextAt(10, 10, 2), "AB");
    EXPECT_EQ(m.video.AttrAt(10, 10), 97);
    EXPECT_EQ(m.video.AttrAt(11, 10), 30);
  }
}

TEST_F(LayoutTest, DirectWritesLeaveTheCursorAndBiosPrintingMovesIt) {
  // Parks the cursor away from the text, so that a direct write that moved it would show.
  m.video.SetCursor(1, 1);
  console.DisplayMode = DisplayMode::kDirect;
  console.PrintAt("HELLO", {5, 12});
  EXPECT_EQ(m.video.CursorRow(), 1);
  EXPECT_EQ(m.video.CursorColumn(), 1);
  console.DisplayMode = DisplayMode::kBios;
  console.PrintAt("HELLO", {6, 12});
  EXPECT_EQ(m.video.CursorRow(), 6);
  // Five characters from column 12 fill columns 12 to 16, which leaves the cursor on 17.
  EXPECT_EQ(m.video.CursorColumn(), 17);
}

// A character printed through the BIOS at row 25, column 80 would push the cursor past the end and
// scroll the screen, so BIOS mode gives up the box's right edge on rows 24 and 25. Direct writes
// move no cursor and can draw it.
TEST_F(LayoutTest, BiosPrintingNeverWritesTheLastColumnOfTheBottomRows) {
  struct Case {
    DisplayMode mode;
    bool corner_drawn;
  };
  for (Case c : {Case{DisplayMode::kDirect, true}, Case{DisplayMode::kBios, false}}) {
    SCOPED_TRACE(c.mode);
    console.DisplayMode = c.mode;
    // The direct pass runs first and draws the corner; clearing here keeps it from being found
    // again in the BIOS pass.
    console.ClearScreen();
    console.DrawMainScreen("2.11", "A:");
    EXPECT_EQ(m.video.CharAt(25, 80) == 0xD9, c.corner_drawn);
    EXPECT_EQ(m.video.CharAt(24, 80) == 0xB3, c.corner_drawn);
    EXPECT_EQ(m.video.CharAt(23, 80), 0xB3);  // row 23 keeps its last column either way
    EXPECT_EQ(m.video.CharAt(25, 79), 0xC4);
    EXPECT_EQ(m.video.CharAt(25, 45), 0xD9);  // the message box ends well inside
  }
  // The screen never scrolled: the title bar is still on row 1.
  EXPECT_EQ(m.video.CharAt(1, 1), 0xDA);
}

TEST_F(LayoutTest, DrawBoxOfTheTitleBar) {
  // The eight digits are four pairs: top row 01, left column 01, bottom row 03, right column 80.
  // Between the corners that leaves 80 - 2 = 78 rule characters.
  console.DrawBox("01010380");
  std::string top = m.ScreenRow(1);
  EXPECT_EQ(top, "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(m.video.CharAt(2, 1), 0xB3);
  EXPECT_EQ(m.video.CharAt(2, 80), 0xB3);
  EXPECT_EQ(m.video.CharAt(2, 2), ' ');
  EXPECT_EQ(m.ScreenRow(3), "\xC0" + std::string(78, '\xC4') + "\xD9");
}

TEST_F(LayoutTest, MainScreen) {
  console.DrawMainScreen("2.11", "B:NAMES");
  const char* expected =
      "┌──────────────────────────────────────────────────────────────────────────────┐\n"
      "│     ORVANEL          Version 2.11                                            │\n"
      "└──────────────────────────────────────────────────────────────────────────────┘\n"
      "\n"
      "┌───────────────────────────────────────────┐ ┌────────────────────────────────┐\n"
      "│            NAME EDITING AREA              │ │        MULTI-USE AREA          │\n"
      "├───────────────────────────────────────────┤ ├────────────────────────────────┤\n"
      "│     NAME:                                 │ │                                │\n"
      "│     ADD1:                                 │ │                                │\n"
      "│     ADD2:                                 │ │                                │\n"
      "│     ADD3:                                 │ │                                │\n"
      "│     DEAR:                                 │ │                                │\n"
      "│    PHONE:                                 │ │                                │\n"
      "│   MISC 1:                                 │ │                                │\n"
      "│   MISC 2:                                 │ │                                │\n"
      "│     CODE:        (Max. 4 #'s/letters)     │ │                                │\n"
      "└───────────────────────────────────────────┘ │                                │\n"
      "                                     B:NAMES  │                                │\n"
      "┌───────────────────────────────────────────┐ │                                │\n"
      "│                                           │ │                                │\n"
      "│                                           │ │                                │\n"
      "│                                           │ │                                │\n"
      "│                                           │ │                                │\n"
      "│                                           │ │                                │\n"
      "└───────────────────────────────────────────┘ └────────────────────────────────┘\n";
  // The screen is compared as 25 lines of UTF-8 with trailing blanks dropped, which is why row 4
  // is expected as a bare newline. The corner at row 25, column 80 is expected too, and BIOS mode
  // does not draw it, so a change of the starting display mode would fail here.
  EXPECT_EQ(testing::ScreenUtf8(m.video), expected);
}

TEST_F(LayoutTest, TitlePictureWaitsForAKey) {
  // The key has to be queued before the call, since ShowTitle waits for one and nothing else in
  // the test can supply it. The check on Waiting below proves it was taken.
  m.keyboard.Push(pc::CharKey(' '));
  console.ShowTitle("2.11");
  // 32 pairs make 64 characters, columns 7 to 70, so column 71 must still be blank.
  EXPECT_EQ(m.TextAt(22, 7, 64), [] {
    std::string ground;
    for (int i = 0; i < 32; ++i) ground += "/\\";
    return ground;
  }());
  EXPECT_EQ(m.video.CharAt(22, 71), ' ');
  for (int row = 11; row <= 21; ++row) EXPECT_EQ(m.TextAt(row, 39, 2), "\xB1\xB1") << row;
  EXPECT_EQ(m.TextAt(5, 42, 3), "\xDB\xDB\xDB");
  for (int row = 6; row <= 9; ++row) EXPECT_EQ(m.video.CharAt(row, 44), 0xBA) << row;
  EXPECT_EQ(m.video.CharAt(6, 23), 0xDA);
  EXPECT_EQ(m.video.CharAt(10, 47), 0xD9);
  EXPECT_EQ(m.TextAt(7, 28, 7), "ORVANEL");
  EXPECT_EQ(m.TextAt(9, 37, 5), " 2.11");
  EXPECT_EQ(m.TextAt(10, 48, 10), std::string(10, '\xC4'));
  EXPECT_EQ(m.video.CharAt(11, 57), '/');
  EXPECT_EQ(m.TextAt(24, 31, 28), "Press <Spacebar> to Continue");
  EXPECT_EQ(m.video.CursorRow(), 24);
  // The prompt's 28 characters run from column 31 to 58; the cursor waits one blank further on, at
  // 60.
  EXPECT_EQ(m.video.CursorColumn(), 60);
  EXPECT_TRUE(m.video.CursorVisible());
  EXPECT_EQ(m.keyboard.Waiting(), 0u);
  // Twelve characters typed out, a twentieth of a second each.
  EXPECT_NEAR(m.clock.slept, 0.6, 1e-6);
}

TEST_F(LayoutTest, RecordCountEndsAtColumn30InReverseVideo) {
  struct Case {
    int count;
    std::string text;
  };
  // The number is right-aligned in seven columns and followed by the nine characters of " RECORDS
  // ", 16 in all, so the text fills columns 15 to 30 whatever the count's length.
  for (const Case& c : {Case{5, "      5 RECORDS "}, Case{0, "      0 RECORDS "}, Case{4538, "   4538 RECORDS "}}) {
    console.ShowRecordCount(c.count);
    EXPECT_EQ(m.TextAt(23, 15, 16), c.text);
    EXPECT_EQ(m.video.CharAt(23, 14), ' ');
    EXPECT_EQ(m.video.AttrAt(23, 30), console.InverseAttr);
    // 999 is no catalogue screen, as 82 already lies past the last one.
    EXPECT_EQ(console.PromptAreaScreen, 999);
  }
}

TEST_F(LayoutTest, CurrentRecordAndItsNumber) {
  NameRecord record;
  record.Line(1) = "Ann Doe";
  record.Line(2) = "12 Main St";
  record.Line(9) = "A1";
  struct Case {
    bool adding;
    bool named;
    std::string number;
  };
  // While adding, the number shown is the first argument plus one (7 gives 0008), named or not.
  // Otherwise it is the second argument, 3, and a record with an empty first line gets blanks
  // instead.
  for (const Case& c : {Case{true, true, "(0008)"}, Case{true, false, "(0008)"}, Case{false, true, "(0003)"},
                        Case{false, false, "      "}}) {
    NameRecord shown = record;
    if (!c.named) shown.Line(1) = "";
    // Column 7 is the last cell of the number field. The stray X proves that the field is
    // overwritten even when only blanks are due.
    m.video.PutCell(18, 7, 'X', 7);
    console.ShowCurrentRecord(shown, c.adding, 7, 3);
    EXPECT_EQ(m.TextAt(18, 2, 6), c.number);
  }
  console.ShowCurrentRecord(record, false, 7, 3);
  EXPECT_EQ(m.TextAt(8, 14, 30), PadTo("Ann Doe", 30));
  EXPECT_EQ(m.TextAt(9, 14, 30), PadTo("12 Main St", 30));
  EXPECT_EQ(m.TextAt(16, 14, 5), "A1   ");
}

TEST_F(LayoutTest, LineNumbersEmptyTheRecord) {
  NameRecord record;
  record.Line(1) = "Ann Doe";
  console.ShowLineNumbers(record);
  // ShowLineNumbers changes its argument: the caller's record comes back empty, so keep a copy if
  // the contents still matter.
  EXPECT_EQ(record, NameRecord{});
  for (int line = 1; line <= 9; ++line) EXPECT_EQ(m.TextAt(7 + line, 2, 2), " " + std::to_string(line));
  EXPECT_EQ(m.TextAt(8, 14, 7), "       ");
  console.ClearLineNumbers();
  for (int row = 8; row <= 16; ++row) EXPECT_EQ(m.TextAt(row, 2, 3), "   ");
}

TEST_F(LayoutTest, FileNameIsRightAligned) {
  console.ShowFileName("A:NAMES");
  EXPECT_EQ(m.TextAt(18, 30, 15), "        A:NAMES");
  // The shorter name follows the longer one on purpose: its 13 leading blanks must wipe out the
  // rest of "A:NAMES". Both names end at column 44.
  console.ShowFileName("B:");
  EXPECT_EQ(m.TextAt(18, 30, 15), "             B:");
}

TEST_F(LayoutTest, AreasAreClearedOnlyWhenOccupied) {
  console.ShowInMessageArea(60);
  EXPECT_EQ(console.MessageAreaScreen, 60);
  EXPECT_TRUE(console.KeepMessage);
  EXPECT_EQ(m.TextAt(20, 10, 22), "FILE NOT FOUND ON DISK");
  console.ShowInMessageArea(0);
  EXPECT_EQ(console.MessageAreaScreen, 0);
  EXPECT_FALSE(console.KeepMessage);
  for (int row = 20; row <= 24; ++row) EXPECT_EQ(m.TextAt(row, 2, 43), std::string(43, ' ')) << row;

  // Text the area routines know nothing of survives a clear of an empty area.
  console.PrintAt("KEEP", {21, 10});
  // The area is already marked as empty, so this clear is skipped and the text stays.
  console.ShowInMessageArea(0);
  EXPECT_EQ(m.TextAt(21, 10, 4), "KEEP");
}

TEST_F(LayoutTest, PromptAreaKeepsTheCountLineWhileSelecting) {
  for (bool selecting : {false, true}) {
    SCOPED_TRACE(selecting);
    testing::SelectingFlag flag;
    flag.on = selecting;
    console.FollowSelection(&flag);
    console.PrintAt("COUNT LINE", {18, 48});
    console.ShowInPromptArea(23);
    EXPECT_EQ(m.TextAt(19, 54, 18), "SELECT BY ZIP CODE");
    console.ShowInPromptArea(0);
    // The clear takes row 18 along only when no selection is running; row 19 is blanked in both
    // cases.
    EXPECT_EQ(m.TextAt(18, 48, 10), selecting ? "COUNT LINE" : std::string(10, ' '));
    EXPECT_EQ(m.TextAt(19, 48, 32), std::string(32, ' '));
    // The flag dies at the end of this pass while the console lives on, so it is detached first.
    console.FollowSelection(nullptr);
  }
}

TEST_F(LayoutTest, MultiUseAreaAndPromptRows) {
  // Screen 1 has 14 lines starting on row 8 and so reaches row 21.
  console.ShowInMultiUseArea(1);
  EXPECT_EQ(m.TextAt(8, 49, 14), "D - DISPLAY  \xBF");
  console.ShowInMultiUseArea(2);
  EXPECT_EQ(m.TextAt(8, 49, 22), "R - READ NAMES IN FROM");
  EXPECT_EQ(m.TextAt(21, 49, 16), std::string(16, ' '));  // #1's last line went with the clear
  console.PrintAt("PROMPT", {22, 48});
  console.PrintAt("PROMPT", {24, 48});
  console.PrintAt("ABOVE", {21, 48});
  console.ClearPromptRows();
  EXPECT_EQ(m.TextAt(22, 48, 6), "      ");
  EXPECT_EQ(m.TextAt(24, 48, 6), "      ");
  // Row 21 lies just above the prompt rows, 22 to 24, and must be left alone.
  EXPECT_EQ(m.TextAt(21, 48, 5), "ABOVE");
}

TEST_F(LayoutTest, FastWriteStaysInsideVideoMemory) {
  console.FastWrite("XY", 1, {1, 1}, 0x1F);
  EXPECT_EQ(m.video.CharAt(1, 1, 1), 'X');
  EXPECT_EQ(m.video.AttrAt(1, 2, 1), 0x1F);
  EXPECT_EQ(m.video.CharAt(1, 1, 0), ' ');
  // Pages run from 0 to 3. A write to a page that does not exist, like an empty text, is dropped
  // without an error.
  console.FastWrite("Z", 4, {1, 1}, 7);  // no page 4
  console.FastWrite("", 0, {1, 1}, 7);
  // No clipping at a row's end: the text runs on into the next row.
  console.FastWrite("ABC", 0, {3, 79}, 7);
  EXPECT_EQ(m.TextAt(3, 79, 2), "AB");
  EXPECT_EQ(m.video.CharAt(4, 1), 'C');
  // From the last rows of page 3 and beyond it, nothing lands outside.
  console.FastWrite(std::string(400, 'Q'), 3, {25, 1}, 7);
  // The first 80 of the 400 characters fill row 25; the other 320 run past the visible page.
  EXPECT_EQ(m.video.CharAt(25, 80, 3), 'Q');
  // Counted in cells from the top left corner, this position is -80 - 6 = -86, before the start of
  // video memory. Row 300 in the next call is cell 299 * 80 = 23920, far beyond the four pages.
  console.FastWrite("NEG", 0, {0, -5}, 7);
  console.FastWrite("FAR", 0, {300, 1}, 7);
  EXPECT_EQ(m.video.CharAt(1, 1, 0), ' ');
}

TEST_F(LayoutTest, MonochromeAdapterUsesSegmentB000) {
  pc::HeadlessMachine mono;
  // The adapter is set before the console is built, because the console keeps the first answer it
  // gets.
  mono.video.SetMonochrome(true);
  ErrorState mono_errors{mono.video};
  Console mono_console{mono.machine(), mono_errors};
  EXPECT_EQ(mono_console.VideoSegment(), 0xB000);
  mono_console.PrintAt("MONO", {1, 1});
  EXPECT_EQ(mono.TextAt(1, 1, 4), "MONO");
  // The answer is remembered, as the adapter does not change under the program.
  mono.video.SetMonochrome(false);
  EXPECT_EQ(mono_console.VideoSegment(), 0xB000);
  EXPECT_EQ(console.VideoSegment(), 0xB800);
}

// Every screen drawn onto a screen full of dots: each text of the table
// lands at its place, in the current colours, and nothing else is touched.
TEST_F(LayoutTest, EveryCatalogueScreenDrawsItsTextsInPlace) {
  SetColours(14, 1);
  // The loop header has no step: the body moves on by a whole screen at a time. This needs the
  // table to hold the rows of a screen next to each other.
  for (size_t first = 0; first < std::size(kCatalogueTable);) {
    int screen = kCatalogueTable[first].screen;
    SCOPED_TRACE(screen);
    // Dots with attribute 0 differ from the expected attribute 30, so a cell that was never drawn
    // cannot pass for a drawn one.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) m.video.PutCell(row, column, '.', 0);
    console.ShowScreen(screen);
    // One larger than the screen both ways, so that rows and columns counted from 1 index it
    // directly.
    std::array<std::array<bool, 81>, 26> drawn{};
    size_t next = first;
    for (; next < std::size(kCatalogueTable) && kCatalogueTable[next].screen == screen; ++next) {
      const CatalogueRow& line = kCatalogueTable[next];
      EXPECT_EQ(m.TextAt(line.row, line.column, static_cast<int>(line.text.size())), line.text)
          << "row " << line.row;
      for (size_t i = 0; i < line.text.size(); ++i) {
        drawn[line.row][line.column + i] = true;
        EXPECT_EQ(m.video.AttrAt(line.row, line.column + static_cast<int>(i)), 30);
      }
    }
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (!drawn[row][column]) {
          EXPECT_EQ(m.video.CharAt(row, column), '.') << row << "/" << column;
        }
    // At least one row has matched its own screen number, so next is past first and the loop ends.
    first = next;
  }
}

TEST_F(LayoutTest, ScreenPastTheCatalogueIsUnexpected) {
  try {
    console.ShowScreen(82);
    // FAIL records the failure and returns from the test, so this line is reached only if
    // ShowScreen did not throw.
    FAIL() << "no error";
  } catch (const UnexpectedError& error) {
    EXPECT_EQ(error.number, 4);
  }
  EXPECT_EQ(errors.CheckpointHistory[0], 3003);
}

TEST_F(LayoutTest, TypeOutPrintsOneCharacterAtATime) {
  console.TypeOut("ABC", {12, 10});
  EXPECT_EQ(m.TextAt(12, 10, 3), "ABC");
  // Three characters at a twentieth of a second each: 3 * 0.05 = 0.15.
  EXPECT_NEAR(m.clock.slept, 0.15, 1e-9);
}

}  // namespace
}  // namespace orvanel
