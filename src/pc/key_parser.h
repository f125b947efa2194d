#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace orvanel::pc {

// A sequence a terminal sends for a key (it begins with Esc) and the PC key
// it stands for.
struct KeySequence {
  std::string_view characters;
  Key key;
};

// How the characters handed to the parser came.
struct Arrival {
  // They were already waiting when the program began to wait for a key:
  // typed ahead, so an Esc among them is the Esc key.
  bool typed_ahead = false;
  // The terminal may still be sending the rest of a sequence; false once
  // the caller has waited for it in vain.
  bool more_may_follow = false;
};

// Turns the characters a terminal sends into the keys of a PC keyboard.
// Pure: the characters and how they arrived in, keys out.
//
// - The sequences of the common terminals are known whatever the terminal
//   says it is: cursor and function keys as VT100/xterm send them (CSI and
//   SS3 forms, with xterm's modifier parameter), the VT220 numbered forms
//   (Esc [ n ~), the Linux console's F1 to F5 (Esc [ [ A to E), rxvt's
//   forms, and the application keypad. A key with Ctrl, Alt or Shift
//   becomes the PC's combination where it has one; the program ignores
//   those. Sequences the terminal's own description lists are added to
//   what the parser knows.
// - Any other control sequence (Esc [, parameters and a final byte; Esc O
//   and a byte) is one key the PC does not have (scan::kUnknown), never Esc
//   and its characters.
// - Esc and a printable character that arrive together while the program
//   waits are Alt with that key (its PC scan code where the PC has one):
//   a terminal sends Alt-q as Esc q in one write. Typed ahead they are the
//   Esc key and then the character, as a person left them waiting; Esc
//   alone, or before a control character, is always Esc.
// - DEL (127) is Backspace (8) and line feed (10) is Enter (13); every other
//   character below 128 is itself.
// - A character above that is its code page 437 byte where it has one; the
//   pictures of the control bytes are not typed characters, and they and
//   characters without a form are dropped.
class KeyParser {
 public:
  // The sequences must outlive the parser.
  explicit KeyParser(std::span<const KeySequence> listed = {}) : listed_(listed) {}

  // Appends the keys of input to keys and returns how many characters it
  // used. While more may follow, a sequence cut short at the end is left
  // unused, for the caller to hand in again with what follows it; otherwise
  // every character is used.
  size_t Parse(std::u32string_view input, Arrival arrival, std::vector<Key>* keys) const;

 private:
  std::span<const KeySequence> listed_;
};

}  // namespace orvanel::pc
