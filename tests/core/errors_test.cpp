/*
 * Checks the checkpoint history, the trap and abort modes and the way an unknown mode ends the
 * program. Check throws on an error number until trap mode is set; from then on it returns the
 * number and keeps it in ErrFlag. The tests need nothing but a Video, which ErrorState is built
 * on.
 */
#include "core/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "pc/video.h"

namespace orvanel {
namespace {

TEST(ErrorStateTest, HistoryKeepsTheLastSevenNewestFirst) {
  pc::Video video;
  ErrorState errors{video};
  // Nine numbers into seven places: 1001 and 1002 fall off the end.
  for (int n = 1; n <= 9; ++n) errors.Checkpoint(1000 + n);
  EXPECT_EQ(errors.CheckpointHistory, (std::array<int16_t, 7>{1009, 1008, 1007, 1006, 1005, 1004, 1003}));
}

// The history moves in pieces of a few entries each: every number, of any
// sign and size, must come out whole and in its place.
TEST(ErrorStateTest, EveryCheckpointKeepsItsNumberAsItMovesDown) {
  const std::vector<std::vector<int>> cases = {
      {4004},
      {-1, 0, -1, 0, -1, 0, -1, 0, -1},
      {32767, -32768, 1, 2, 3, 4, 5, 6},
      {0x1234, 0x5678, 0x9ABC - 0x10000, 0x7EF0, 0x0FED, 0x4321, 0x2468, 0x1357},
  };
  for (const std::vector<int>& numbers : cases) {
    SCOPED_TRACE(::testing::PrintToString(numbers));
    pc::Video video;
    ErrorState errors{video};
    // Seven different numbers, so an entry lost or moved to the wrong place shows. After 4004
    // alone the history must be 4004, 101 to 106.
    errors.CheckpointHistory = {101, 102, 103, 104, 105, 106, 107};
    std::vector<int16_t> expected = {107, 106, 105, 104, 103, 102, 101};  // oldest first
    for (int number : numbers) {
      errors.Checkpoint(number);
      expected.push_back(static_cast<int16_t>(number));
    }
    std::array<int16_t, 7> newest_first{};
    // Reading expected backwards takes its last seven numbers, newest first.
    std::copy(expected.rbegin(), expected.rbegin() + 7, newest_first.begin());
    EXPECT_EQ(errors.CheckpointHistory, newest_first);
  }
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
  // The thrown error left no number behind.
  EXPECT_EQ(errors.ErrFlag, 0);

  // A number from earlier, to show that turning trap mode on clears it.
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
  // The message starts at the cursor, row 5, column 3, and is 22 characters long; the cursor then
  // stands at the start of the next row.
  for (int column = 3; column < 3 + 22; ++column) shown.push_back(static_cast<char>(video.CharAt(5, column)));
  EXPECT_EQ(shown, "Fault in Error Handler");
  EXPECT_EQ(video.CursorRow(), 6);
  EXPECT_EQ(video.CursorColumn(), 1);
}

}  // namespace
}  // namespace orvanel
