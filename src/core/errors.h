#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "pc/error_numbers.h"
#include "pc/video.h"

namespace orvanel {

// A failure outside Trap mode, or a fault of the program itself: ends the
// program on the unexpected-error screen with this number.
struct UnexpectedError {
  int number;
};

// The program ends here with this process status (the exit screen, the
// not-enough-memory stop, the unexpected-error screen).
struct ProgramExit {
  int status;
};

// The program's one way of meeting failures. Operations that can fail for
// outside reasons run between SetErrorMode("Trap") and SetErrorMode("Abort");
// in Trap mode a failure only sets ErrFlag and the routine goes on to test it,
// in Abort mode it is unexpected.
class ErrorState {
 public:
  static constexpr int kHistory = 7;

  explicit ErrorState(pc::Video& video) : video_(video) {}

  int ErrFlag = 0;
  // Newest first.
  std::array<int16_t, kHistory> CheckpointHistory{};

  // Called on every turn of the busiest loops: the shift is two copies of
  // a known size, which the compiler makes a few moves.
  void Checkpoint(int number) {
    std::array<int16_t, kHistory - 1> older;
    std::memcpy(older.data(), CheckpointHistory.data(), sizeof older);
    std::memcpy(CheckpointHistory.data() + 1, older.data(), sizeof older);
    CheckpointHistory[0] = static_cast<int16_t>(number);
  }
  // As Checkpoint with each number of trail in turn, the whole trail
  // `times` times over, for a loop that passes the same checkpoints on
  // every turn: only the last kHistory of them are recorded, as only they
  // stay.
  void RepeatCheckpoints(std::span<const int> trail, int times);

  // "Trap" (any case) clears ErrFlag and traps; "Abort" aborts and leaves
  // ErrFlag as it is. Each module has its own copy of this routine that
  // records its own checkpoint, passed here. Any other text prints "Fault in
  // Error Handler" at the cursor and stops the program.
  void SetErrorMode(std::string_view mode, int checkpoint);
  bool Trapping() const { return trapping_; }

  // Takes the error number an operation returned and gives it back: 0 passes;
  // otherwise Trap mode puts it into ErrFlag and Abort mode throws
  // UnexpectedError.
  int Check(int error);

 private:
  pc::Video& video_;
  bool trapping_ = false;
};

}  // namespace orvanel
