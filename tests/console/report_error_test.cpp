/*
 * Feeds error numbers and name-file notices to the console from tables of cases and checks which
 * message-area screen and which sounds come out. Each case builds its own machine, error state and
 * console, so tones, waiting keys and area contents cannot leak from one case into the next.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "pc/headless/headless_machine.h"

namespace orvanel {
namespace {

TEST(ReportErrorTest, EachErrorNumberShowsItsBox) {
  struct Case {
    int error;
    int box;
    int row, column;
    std::string title;
  };
  // A case gives the error, the box expected for it, and a text with its place in that box, which
  // need not be the box's first line (71 and 72 look further down). Box 65 also serves as the
  // fallback for numbers without a box of their own, such as 91 and -3.
  const Case cases[] = {
      {0, 65, 20, 13, "FILE NAME INVALID"},
      {53, 60, 20, 10, "FILE NOT FOUND ON DISK"},
      {58, 66, 20, 5, "FILE NAME ALREADY ON DISK"},
      {61, 61, 20, 17, "DISK F-U-L-L"},
      {64, 65, 20, 13, "FILE NAME INVALID"},
      {70, 62, 20, 12, "DISK WRITE PROTECTED"},
      {71, 63, 23, 3, "inserted into the drive selected"},
      {72, 64, 22, 3, "Error reading disk, due to either"},
      {76, 65, 20, 13, "FILE NAME INVALID"},
      {80, 65, 20, 13, "FILE NAME INVALID"},
      {81, 71, 20, 6, "NON-ASCII FILE SPECIFIED FOR LETTER"},
      {84, 74, 20, 13, "FILENAME ALREADY USED"},
      {85, 75, 20, 5, "Missing File:  KIVQUICK.MAN"},
      {86, 76, 20, 8, "INDEX IN MEMORY FULL"},
      {90, 80, 20, 18, "PRINTER PROBLEM"},
      {91, 65, 20, 13, "FILE NAME INVALID"},  // beyond the program's own numbers
      {-3, 65, 20, 13, "FILE NAME INVALID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    pc::HeadlessMachine m;
    ErrorState errors{m.video};
    Console console{m.machine(), errors};
    // Typed before the report starts; the check on Waiting requires it to be gone afterwards.
    m.keyboard.TypeAhead(pc::CharKey('x'));
    errors.ErrFlag = c.error;
    console.ReportError();
    EXPECT_EQ(ErrorBoxFor(c.error), c.box);
    EXPECT_EQ(console.MessageAreaScreen, c.box);
    EXPECT_TRUE(console.KeepMessage);
    // ReportError also leaves the error number in KeyCode, where a key's code would otherwise be.
    EXPECT_EQ(console.KeyCode, c.error);
    EXPECT_EQ(m.TextAt(c.row, c.column, static_cast<int>(c.title.size())), c.title);
    EXPECT_EQ(m.speaker.tones.size(), 3u);
    EXPECT_EQ(m.keyboard.Waiting(), 0u);
    // Integer division keeps the thousands: 4003 would give 4, a checkpoint from 3000 to 3999
    // gives 3.
    EXPECT_EQ(errors.CheckpointHistory[0] / 1000, 3);  // the drawing came after 4003
  }
}

TEST(ReportErrorTest, EachNameFileNoticeShowsItsScreenAndOnlyBadNewsSounds) {
  using Notice = NameFileReporter::Notice;
  struct Case {
    Notice notice;
    int screen;
    bool sounds;
  };
  const Case cases[] = {
      {Notice::kCleared, screen::kNone, false},
      {Notice::kNotANameFile, screen::kNotANameFile, true},
      {Notice::kTooBigForIndex, screen::kTooBigForIndex, true},
      {Notice::kIndexRebuilding, screen::kIndexRebuilding, true},
      {Notice::kIndexStored, screen::kIndexStored, false},
      {Notice::kSortingAlpha, screen::kSortingAlpha, false},
      {Notice::kSortingZip, screen::kSortingZip, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.notice));
    pc::HeadlessMachine m;
    ErrorState errors{m.video};
    Console console{m.machine(), errors};
    // Without this, kCleared would pass on an area that was empty all along. It must make no sound
    // itself, since the silent cases expect no tones at all.
    console.ShowInMessageArea(screen::kEditingKeys);  // something to replace
    NameFileReporter& reporter = console;
    reporter.ShowNotice(c.notice);
    EXPECT_EQ(console.MessageAreaScreen, c.screen);
    // Checked both ways: a missing sound fails a case just as an unwanted one does.
    EXPECT_EQ(!m.speaker.tones.empty(), c.sounds);
  }
}

}  // namespace
}  // namespace orvanel
