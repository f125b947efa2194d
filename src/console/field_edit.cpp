#include "console/field_edit.h"

#include <algorithm>

#include "console/console.h"

namespace orvanel {

namespace {

// Extended keys the program acts on, by scan code, besides F1 to F10.
struct ExtendedKeyCodeEntry {
  uint8_t scan;
  int code;
};
constexpr ExtendedKeyCodeEntry kExtendedKeys[] = {
    {pc::scan::kHome, key::kHome}, {pc::scan::kUp, key::kUp},       {pc::scan::kPgUp, key::kPgUp},
    {pc::scan::kLeft, key::kLeft}, {pc::scan::kRight, key::kRight}, {pc::scan::kEnd, key::kEnd},
    {pc::scan::kDown, key::kDown}, {pc::scan::kPgDn, key::kPgDn},
};

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnterChar = 13;
constexpr uint8_t kEscChar = 27;

// The characters a key types: 32 to 125, and the code page 437 letters,
// signs and lines 128 to 254 (a name is typed as it is spelled). 126 and
// 255, the second blank, are never typed.
bool Typed(uint8_t c) { return (c >= 32 && c <= 125) || (c >= 128 && c <= 254); }

// The positions the key changed, to be drawn again.
void Redraw(FieldStep& step, int first, int last) {
  step.redraw_first = first;
  step.redraw_last = last;
}

// A character typed over the one at the cursor, or put in before it.
void TypeCharacter(FieldStep& step, uint8_t c) {
  std::string& text = step.state.text;
  int& at = step.state.cursor;
  const int width = step.state.width;
  const size_t index = static_cast<size_t>(at - 1);
  if (!step.state.insert) {
    text[index] = static_cast<char>(c);
    Redraw(step, at, at);
  } else {
    text.insert(index, 1, static_cast<char>(c));
    text.resize(static_cast<size_t>(width));
    Redraw(step, at, width);
  }
  step.changed = true;
  if (at < width) ++at;
}

void Backspace(FieldStep& step) {
  std::string& text = step.state.text;
  int& at = step.state.cursor;
  const int width = step.state.width;
  const size_t index = static_cast<size_t>(at - 1);
  step.changed = true;
  if (at == 1) {
    step.refused = true;
  } else if (at == width && text[index] != ' ') {
    // The last position holds a character: Backspace takes that one.
    text[index] = ' ';
    Redraw(step, at, width);
  } else {
    text.erase(index - 1, 1);
    text.push_back(' ');
    --at;
    Redraw(step, at, width);
  }
}

void CharacterKeyStep(FieldStep& step, uint8_t c) {
  if (Typed(c)) {
    TypeCharacter(step, c);
  } else if (c == kBackspace) {
    Backspace(step);
  } else if (c == kTab) {
    step.state.cursor = std::min(step.state.cursor + 5, step.state.width);
  } else if (c == kEnterChar) {
    step.ends_with = key::kAccept;
  } else if (c == kEscChar) {
    step.ends_with = key::kEsc;
  }
}

void DeleteAtCursor(FieldStep& step) {
  std::string& text = step.state.text;
  const int at = step.state.cursor;
  const int width = step.state.width;
  const size_t index = static_cast<size_t>(at - 1);
  if (at < width) {
    text.erase(index, 1);
    text.push_back(' ');
  } else {
    text[index] = ' ';
  }
  Redraw(step, at, width);
  step.changed = true;
}

void ExtendedKeyStep(FieldStep& step, uint8_t scan) {
  int& at = step.state.cursor;
  const int width = step.state.width;
  switch (scan) {
    case pc::scan::kLeft:
      if (at > 1) {
        --at;
        return;
      }
      break;
    case pc::scan::kRight:
      if (at < width) {
        ++at;
        return;
      }
      break;
    case pc::scan::kDel:
      DeleteAtCursor(step);
      return;
    case pc::scan::kIns:
      step.state.insert = !step.state.insert;
      step.insert_toggled = true;
      return;
    default:
      break;
  }
  if (int code = ExtendedKeyCode(scan); code != 0) step.ends_with = code;
}

}  // namespace

int ExtendedKeyCode(uint8_t scan) {
  if (scan >= pc::scan::kF1 && scan <= pc::scan::kF1 + 9) return 29 - scan;
  for (const ExtendedKeyCodeEntry& entry : kExtendedKeys)
    if (entry.scan == scan) return entry.code;
  return 0;
}

FieldStep FieldEditStep(FieldState state, pc::Key key) {
  FieldStep step;
  step.state = std::move(state);
  if (key.Extended()) {
    ExtendedKeyStep(step, key.scan);
  } else {
    CharacterKeyStep(step, key.character);
  }
  return step;
}

}  // namespace orvanel
