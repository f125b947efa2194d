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
  std::string& text = step.state.text;
  int& at = step.state.cursor;
  const int width = step.state.width;
  const size_t index = static_cast<size_t>(at - 1);
  auto redraw = [&](int first, int last) {
    step.redraw_first = first;
    step.redraw_last = last;
  };

  if (!key.Extended()) {
    const uint8_t c = key.character;
    if (Typed(c)) {
      if (!step.state.insert) {
        text[index] = static_cast<char>(c);
        redraw(at, at);
      } else {
        text.insert(index, 1, static_cast<char>(c));
        text.resize(static_cast<size_t>(width));
        redraw(at, width);
      }
      step.changed = true;
      if (at < width) ++at;
    } else if (c == kBackspace) {
      step.changed = true;
      if (at == 1) {
        step.refused = true;
      } else if (at == width && text[index] != ' ') {
        // The last position holds a character: Backspace takes that one.
        text[index] = ' ';
        redraw(at, width);
      } else {
        text.erase(index - 1, 1);
        text.push_back(' ');
        --at;
        redraw(at, width);
      }
    } else if (c == kTab) {
      at = std::min(at + 5, width);
    } else if (c == kEnterChar) {
      step.ends_with = key::kAccept;
    } else if (c == kEscChar) {
      step.ends_with = key::kEsc;
    }
    return step;
  }

  switch (key.scan) {
    case pc::scan::kLeft:
      if (at > 1) {
        --at;
        return step;
      }
      break;
    case pc::scan::kRight:
      if (at < width) {
        ++at;
        return step;
      }
      break;
    case pc::scan::kDel:
      if (at < width) {
        text.erase(index, 1);
        text.push_back(' ');
      } else {
        text[index] = ' ';
      }
      redraw(at, width);
      step.changed = true;
      return step;
    case pc::scan::kIns:
      step.state.insert = !step.state.insert;
      step.insert_toggled = true;
      return step;
    default:
      break;
  }
  if (int code = ExtendedKeyCode(key.scan); code != 0) step.ends_with = code;
  return step;
}

}  // namespace orvanel
