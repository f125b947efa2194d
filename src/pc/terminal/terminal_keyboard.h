#pragma once

#include <functional>
#include <optional>
#include <utility>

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
  // before_wait runs each time the program is about to wait for a key.
  TerminalKeyboard(TerminalSession& session, std::function<void()> before_wait)
      : session_(session), before_wait_(std::move(before_wait)) {}

  // Both paint the screen first (ReadKey at most once a frame, as it is
  // polled in loops).
  Key WaitKey() override;
  std::optional<Key> ReadKey() override;
  void Flush() override;

 private:
  TerminalSession& session_;
  std::function<void()> before_wait_;
};

}  // namespace orvanel::pc
