#include "core/errors.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/video.h"

namespace orvanel {
namespace {

TEST(ErrorStateTest, HistoryKeepsTheLastSevenNewestFirst) {
  pc::Video video;
  ErrorState errors{video};
  for (int n = 1; n <= 9; ++n) errors.Checkpoint(1000 + n);
  EXPECT_EQ(errors.CheckpointHistory, (std::array<int16_t, 7>{1009, 1008, 1007, 1006, 1005, 1004, 1003}));
}

TEST(ErrorStateTest, TrapRecordsAndAbortThrows) {
  pc::Video video;
  ErrorState errors{video};
  EXPECT_FALSE(errors.Trapping());
  EXPECT_EQ(errors.Check(0), 0);
  try {
    errors.Check(53);
    FAIL();
  } catch (const UnexpectedError& error) {
    EXPECT_EQ(error.number, 53);
  }
  EXPECT_EQ(errors.ErrFlag, 0);

  errors.ErrFlag = 61;
  errors.SetErrorMode("trap", 2012);  // any case
  EXPECT_TRUE(errors.Trapping());
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_EQ(errors.CheckpointHistory[0], 2012);
  EXPECT_EQ(errors.Check(72), 72);
  EXPECT_EQ(errors.ErrFlag, 72);
  EXPECT_EQ(errors.Check(0), 0);
  EXPECT_EQ(errors.ErrFlag, 72);  // a success does not clear it

  errors.SetErrorMode("ABORT", 2012);
  EXPECT_FALSE(errors.Trapping());
  EXPECT_EQ(errors.ErrFlag, 72);  // abort leaves it as it was
}

TEST(ErrorStateTest, UnknownModeIsAFaultInTheHandler) {
  pc::Video video;
  ErrorState errors{video};
  video.SetCursor(5, 3);
  EXPECT_THROW(errors.SetErrorMode("Tarp", 1024), ProgramExit);
  std::string shown;
  for (int column = 3; column < 3 + 22; ++column) shown.push_back(static_cast<char>(video.CharAt(5, column)));
  EXPECT_EQ(shown, "Fault in Error Handler");
  EXPECT_EQ(video.CursorRow(), 6);
  EXPECT_EQ(video.CursorColumn(), 1);
}

}  // namespace
}  // namespace orvanel
