#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/key_parser.h"
#include "pc/keyboard.h"
#include "pc/terminal/terminal_session.h"

namespace orvanel::pc {

// The PC keyboard on a terminal, its keys as KeyParser makes them from the
// characters the terminal sends: function and cursor keys become the PC's
// extended keys, Backspace 8, Enter 13, Esc 27; typed characters become
// their code page 437 bytes. Characters that arrive together are parsed
// together: Esc and a key sent in one go while the program waits are Alt
// with the key (ignored); what was waiting before the program began to wait
// was typed ahead, and its Esc is Esc. Keys a PC keyboard cannot give are
// dropped.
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
  // The parser with the sequences of the terminal's description, made once
  // the session has the terminal.
  const KeyParser& Parser();
  // Parses first and whatever arrives with it into keys_.
  void ReadTogether(char32_t first, bool typed_ahead);

  TerminalSession& session_;
  std::function<void()> before_wait_;
  std::deque<Key> keys_;  // parsed, not yet taken
  std::vector<std::string> listed_characters_;
  std::vector<KeySequence> listed_;
  std::optional<KeyParser> parser_;
};

}  // namespace orvanel::pc
