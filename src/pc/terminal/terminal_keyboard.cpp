#include "pc/terminal/terminal_keyboard.h"

#include <curses.h>

#include "pc/key_parser.h"

namespace orvanel::pc {

namespace {

// The library's function-key codes as PC keys.
constexpr KeyParser::FunctionKey kFunctionKeys[] = {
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

constexpr KeyParser kParser{kFunctionKeys};

}  // namespace

Key TerminalKeyboard::WaitKey() {
  if (before_wait_) before_wait_();
  for (;;) {
    session_.Paint();
    std::optional<TerminalInput> input = session_.Read(-1);
    if (!input) continue;
    if (std::optional<Key> key = kParser.Parse(*input)) return *key;
  }
}

std::optional<Key> TerminalKeyboard::ReadKey() {
  session_.PaintIfDue();
  while (std::optional<TerminalInput> input = session_.Read(0)) {
    if (std::optional<Key> key = kParser.Parse(*input)) return key;
  }
  return std::nullopt;
}

void TerminalKeyboard::Flush() { session_.DiscardInput(); }

}  // namespace orvanel::pc
