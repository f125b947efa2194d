#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "pc/keyboard.h"

namespace orvanel::pc {

// One input event of a terminal as its input library decoded it: a typed
// character (Unicode) or one of the library's function-key codes.
struct TerminalInput {
  bool function_key = false;
  uint32_t code = 0;
};

// Turns a terminal's input events into the keys of a PC keyboard, one event
// at a time and holding nothing back:
//
// - A function-key code becomes the PC key the table gives it (function,
//   cursor and keypad keys as the PC's extended keys); a code the table
//   lacks is dropped.
// - Esc is the PC's Esc (27) at once, whatever follows it. A terminal sends
//   Alt with a key as Esc and then the key, which is also what a person who
//   types Esc and the next key ahead of a busy program leaves waiting; the
//   two cannot be told apart, and the program has no Alt keys, so both give
//   Esc and then the key, and no Esc is ever lost.
// - DEL (127) is Backspace (8) and line feed (10) is Enter (13); every other
//   character below 128 is itself.
// - A character above that is its code page 437 byte where it has one; the
//   pictures of the control bytes are not typed characters, and they and
//   characters without a form are dropped.
class KeyParser {
 public:
  struct FunctionKey {
    uint32_t code;  // the input library's
    Key key;
  };

  // The table must outlive the parser.
  constexpr explicit KeyParser(std::span<const FunctionKey> function_keys) : function_keys_(function_keys) {}

  // The PC key of one event, or nothing for an event a PC keyboard cannot
  // give.
  std::optional<Key> Parse(TerminalInput input) const;

 private:
  std::span<const FunctionKey> function_keys_;
};

}  // namespace orvanel::pc
