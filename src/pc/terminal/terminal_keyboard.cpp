#include "pc/terminal/terminal_keyboard.h"

#include <curses.h>

#include <string_view>

#include "pc/cp437.h"

namespace orvanel::pc {

namespace {

// Terminal function keys as PC keys.
struct KeyForm {
  int curses_key;
  Key pc_key;
};

constexpr KeyForm kKeyForms[] = {
    {KEY_F(1), FKey(1)},
    {KEY_F(2), FKey(2)},
    {KEY_F(3), FKey(3)},
    {KEY_F(4), FKey(4)},
    {KEY_F(5), FKey(5)},
    {KEY_F(6), FKey(6)},
    {KEY_F(7), FKey(7)},
    {KEY_F(8), FKey(8)},
    {KEY_F(9), FKey(9)},
    {KEY_F(10), FKey(10)},
    {KEY_F(11), ExtKey(133)},
    {KEY_F(12), ExtKey(134)},
    // Shift-F1 to F10 (84-93) and Ctrl-F1 to F10 (94-103), as terminals
    // number them after F12.
    {KEY_F(13), ExtKey(84)},
    {KEY_F(14), ExtKey(85)},
    {KEY_F(15), ExtKey(86)},
    {KEY_F(16), ExtKey(87)},
    {KEY_F(17), ExtKey(88)},
    {KEY_F(18), ExtKey(89)},
    {KEY_F(19), ExtKey(90)},
    {KEY_F(20), ExtKey(91)},
    {KEY_F(21), ExtKey(92)},
    {KEY_F(22), ExtKey(93)},
    {KEY_F(25), ExtKey(94)},
    {KEY_F(26), ExtKey(95)},
    {KEY_F(27), ExtKey(96)},
    {KEY_F(28), ExtKey(97)},
    {KEY_F(29), ExtKey(98)},
    {KEY_F(30), ExtKey(99)},
    {KEY_F(31), ExtKey(100)},
    {KEY_F(32), ExtKey(101)},
    {KEY_F(33), ExtKey(102)},
    {KEY_F(34), ExtKey(103)},
    {KEY_HOME, ExtKey(scan::kHome)},
    {KEY_UP, ExtKey(scan::kUp)},
    {KEY_PPAGE, ExtKey(scan::kPgUp)},
    {KEY_LEFT, ExtKey(scan::kLeft)},
    {KEY_RIGHT, ExtKey(scan::kRight)},
    {KEY_END, ExtKey(scan::kEnd)},
    {KEY_DOWN, ExtKey(scan::kDown)},
    {KEY_NPAGE, ExtKey(scan::kPgDn)},
    {KEY_IC, ExtKey(scan::kIns)},
    {KEY_DC, ExtKey(scan::kDel)},
    // The keypad's own codes.
    {KEY_A1, ExtKey(scan::kHome)},
    {KEY_A3, ExtKey(scan::kPgUp)},
    {KEY_B2, ExtKey(76)},
    {KEY_C1, ExtKey(scan::kEnd)},
    {KEY_C3, ExtKey(scan::kPgDn)},
    {KEY_BTAB, ExtKey(15)},  // Shift-Tab
    {KEY_BACKSPACE, CharKey(8)},
    {KEY_ENTER, CharKey(13)},
};

// Scan codes of Alt with a letter, digit or the keys right of the digits,
// in the order of the PC keyboard's rows.
struct AltRow {
  std::string_view keys;
  uint8_t first_scan;
};
constexpr AltRow kAltRows[] = {
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
    {"1234567890-=", 120},
};

constexpr uint32_t kEsc = 27;

std::optional<Key> AltKey(uint32_t code) {
  if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
  for (const AltRow& row : kAltRows) {
    size_t at = row.keys.find(static_cast<char>(code));
    if (code < 0x80 && at != std::string_view::npos) {
      return ExtKey(static_cast<uint8_t>(row.first_scan + at));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<TerminalInput> TerminalKeyboard::Next(int timeout_ms) {
  if (pending_) {
    TerminalInput input = *pending_;
    pending_.reset();
    return input;
  }
  return session_.Read(timeout_ms);
}

std::optional<Key> TerminalKeyboard::Translate(TerminalInput input) {
  if (input.function_key) {
    for (const KeyForm& form : kKeyForms) {
      if (static_cast<uint32_t>(form.curses_key) == input.code) return form.pc_key;
    }
    return std::nullopt;
  }
  const uint32_t code = input.code;
  if (code == kEsc) {
    // The library has already waited for the rest of an escape sequence;
    // a key that is there at once was sent together with the Esc.
    std::optional<TerminalInput> next = Next(0);
    if (!next) return CharKey(27);
    if (!next->function_key && next->code != kEsc && next->code >= 0x20 && next->code != 0x7F) {
      return AltKey(next->code);
    }
    pending_ = next;
    return CharKey(27);
  }
  if (code == 127) return CharKey(8);
  if (code == 10) return CharKey(13);
  if (code < 0x80) return CharKey(static_cast<uint8_t>(code));
  // Typed characters with a code page 437 form; the pictures of the control
  // bytes are not typed characters.
  std::optional<uint8_t> byte = Cp437Byte(static_cast<char32_t>(code));
  if (byte && *byte >= 0x80) return CharKey(*byte);
  return std::nullopt;
}

Key TerminalKeyboard::WaitKey() {
  for (;;) {
    session_.Paint();
    std::optional<TerminalInput> input = Next(-1);
    if (!input) continue;
    if (std::optional<Key> key = Translate(*input)) return *key;
  }
}

std::optional<Key> TerminalKeyboard::ReadKey() {
  session_.PaintIfDue();
  while (std::optional<TerminalInput> input = Next(0)) {
    if (std::optional<Key> key = Translate(*input)) return key;
  }
  return std::nullopt;
}

void TerminalKeyboard::Flush() {
  pending_.reset();
  session_.DiscardInput();
}

}  // namespace orvanel::pc
