#pragma once

#include <optional>

#include "pc/keyboard.h"
#include "pc/terminal/terminal_session.h"

namespace orvanel::pc {

// The PC keyboard on a terminal. Function and cursor keys become the PC's
// extended keys, Backspace 8, Enter 13, a lone Esc 27; typed characters
// become their code page 437 bytes. Esc followed at once by a printable
// character is an Alt combination and becomes the PC's Alt key (which the
// program ignores). Keys a PC keyboard cannot give are dropped.
class TerminalKeyboard final : public Keyboard {
 public:
  explicit TerminalKeyboard(TerminalSession& session) : session_(session) {}

  // Both paint the screen first (ReadKey at most once a frame, as it is
  // polled in loops).
  Key WaitKey() override;
  std::optional<Key> ReadKey() override;
  void Flush() override;

 private:
  std::optional<TerminalInput> Next(int timeout_ms);
  std::optional<Key> Translate(TerminalInput input);

  TerminalSession& session_;
  // An input read while looking for an Alt combination, not yet taken.
  std::optional<TerminalInput> pending_;
};

}  // namespace orvanel::pc
