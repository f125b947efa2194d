#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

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

  // Called on every turn of the busiest loops, several times a turn. The
  // history moves down one place as three whole loads and stores (bytes
  // 0-7, 8-11, 12-13), each load reading exactly what one store of the call
  // before wrote, so that the processor hands the value over without
  // waiting for memory; shifting the array as one block stalls every call
  // that follows another.
  void Checkpoint(int number) {
    static_assert(kHistory == 7 && std::endian::native == std::endian::little);
    auto* bytes = reinterpret_cast<unsigned char*>(CheckpointHistory.data());
    uint64_t low = 0;  // entries 0-3
    uint32_t mid = 0;  // entries 4-5
    std::memcpy(&low, bytes, 8);
    std::memcpy(&mid, bytes + 8, 4);
    const uint64_t new_low = (low << 16) | static_cast<uint16_t>(number);
    const uint32_t new_mid = static_cast<uint32_t>(low >> 48) | (mid << 16);
    const auto new_last = static_cast<uint16_t>(mid >> 16);
    std::memcpy(bytes, &new_low, 8);
    std::memcpy(bytes + 8, &new_mid, 4);
    std::memcpy(bytes + 12, &new_last, 2);
  }

  // "Trap" (any case) clears ErrFlag and traps; "Abort" aborts and leaves
  // ErrFlag as it is. Each module has its own copy of this routine that
  // records its own checkpoint, passed here. Any other text prints "Fault in
  // Error Handler" at the cursor and stops the program.
  void SetErrorMode(std::string_view mode, int checkpoint);
  // SetErrorMode("Trap") and SetErrorMode("Abort") without the test of the
  // word, for the loads, which pass both for every record they read.
  void Trap(int checkpoint) {
    Checkpoint(checkpoint);
    ErrFlag = 0;
    trapping_ = true;
  }
  void Abort(int checkpoint) {
    Checkpoint(checkpoint);
    trapping_ = false;
  }
  bool Trapping() const { return trapping_; }

  // Takes the error number an operation returned and gives it back: 0 passes;
  // otherwise Trap mode puts it into ErrFlag and Abort mode throws
  // UnexpectedError.
  int Check(int error) { return error == 0 ? 0 : Failed(error); }

 private:
  int Failed(int error);

  pc::Video& video_;
  bool trapping_ = false;
};

}  // namespace orvanel
