/*
 * Switches failures between being trapped and ending the program, and handles the failing side of
 * Check.
 */
#include "core/errors.h"

namespace orvanel {
namespace {

// Whether text is the upper-case word in any case.
bool IsWord(std::string_view text, std::string_view upper_word) {
  if (text.size() != upper_word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper_word[i]) return false;
  }
  return true;
}

}  // namespace

void ErrorState::SetErrorMode(std::string_view mode, int checkpoint) {
  if (IsWord(mode, "TRAP")) {
    Trap(checkpoint);
  } else if (IsWord(mode, "ABORT")) {
    Abort(checkpoint);
  } else {
    // Trap and Abort record the checkpoint themselves; this path must do it here.
    Checkpoint(checkpoint);
    video_.TtyWrite("Fault in Error Handler\r\n", 0x07);
    throw ProgramExit{1};
  }
}

int ErrorState::Failed(int error) {
  // The throw comes before the store, so Abort mode leaves ErrFlag unchanged.
  if (!trapping_) throw UnexpectedError{error};
  ErrFlag = error;
  return error;
}

}  // namespace orvanel
