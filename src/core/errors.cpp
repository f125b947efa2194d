#include "core/errors.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace orvanel {

void ErrorState::Checkpoint(int number) {
  std::copy_backward(CheckpointHistory.begin(), CheckpointHistory.end() - 1, CheckpointHistory.end());
  CheckpointHistory[0] = static_cast<int16_t>(number);
}

void ErrorState::SetErrorMode(std::string_view mode, int checkpoint) {
  Checkpoint(checkpoint);
  std::string upper(mode);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "TRAP") {
    ErrFlag = 0;
    trapping_ = true;
  } else if (upper == "ABORT") {
    trapping_ = false;
  } else {
    video_.TtyWrite("Fault in Error Handler\r\n", 0x07);
    throw ProgramExit{1};
  }
}

int ErrorState::Check(int error) {
  if (error == 0) return 0;
  if (!trapping_) throw UnexpectedError{error};
  ErrFlag = error;
  return error;
}

}  // namespace orvanel
