#pragma once

#include <optional>

#include "pc/keyboard.h"
#include "pc/terminal/terminal_session.h"

namespace orvanel::pc {

// The PC keyboard on a terminal, its keys as KeyParser makes them: function
// and cursor keys become the PC's extended keys, Backspace 8, Enter 13, Esc
// 27; typed characters become their code page 437 bytes. Esc is always Esc:
// Alt with a key, which the terminal sends as Esc and the key, gives Esc
// and then the key. Keys a PC keyboard cannot give are dropped.
class TerminalKeyboard final : public Keyboard {
 public:
  explicit TerminalKeyboard(TerminalSession& session) : session_(session) {}

  // Both paint the screen first (ReadKey at most once a frame, as it is
  // polled in loops).
  Key WaitKey() override;
  std::optional<Key> ReadKey() override;
  void Flush() override;

 private:
  TerminalSession& session_;
};

}  // namespace orvanel::pc
