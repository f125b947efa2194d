#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/keyboard.h"

namespace orvanel {

// A field being edited: its text, always exactly `width` bytes, and the
// cursor on one of them (1 to width).
struct FieldState {
  std::string text;
  int cursor = 1;
  bool insert = false;
  int width = 1;
};

// What one key did to a field.
struct FieldStep {
  FieldState state;  // the field after the key
  // The KeyCode the key ends the field with: key::kAccept for Enter,
  // key::kEsc, or the code of a key that leaves the field. Empty while the
  // editing goes on.
  std::optional<int> ends_with;
  // The key counts as a change to the field; a refused Backspace does too.
  bool changed = false;
  // Backspace on the first position: nothing to take back, so an error beep.
  bool refused = false;
  // Ins switched between overwriting and inserting: the cursor changes shape.
  bool insert_toggled = false;
  // The positions to draw again, first to last; 0 when nothing changed on
  // screen.
  int redraw_first = 0;
  int redraw_last = 0;
};

// The one-line field editor's answer to one key, without screen or sound.
// Typed characters are 32 to 125 and 128 to 254; Backspace, Tab, Del, Ins, Left and
// Right edit; Enter, Esc and the extended keys the program knows end the
// field, as do Left on the first position and Right on the last; every
// other key is ignored.
FieldStep FieldEditStep(FieldState state, pc::Key key);

// The KeyCode of an extended key the program acts on, or 0 for one it
// ignores.
int ExtendedKeyCode(uint8_t scan);

}  // namespace orvanel
