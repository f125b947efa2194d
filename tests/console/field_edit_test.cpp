/*
 * Checks the field editor one key at a time, without a console or a screen. FieldEditStep takes a
 * field state and a key and returns the new state, together with what the caller must act on:
 * whether the field ends, whether the key was refused and which cells to redraw. ExtendedKeyCode
 * is checked separately for the codes it gives to scan codes. Both tests walk a table, so a new
 * behaviour is covered by adding a row.
 */
#include "console/field_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"

namespace orvanel {
namespace {

// Values for the insert flag, named so that the table rows can be read without counting their
// columns.
constexpr bool kOver = false;
constexpr bool kIns = true;
// The expected end of a step that leaves the field open; a step that ends it gives a key code
// instead.
const std::optional<int> kGoesOn = std::nullopt;

// What a key did to the text: nothing, a change, or a refusal (which
// counts as a change too).
enum Effect { kNothing, kChanged, kRefused };

// One row: a field and a key, then the field and the signals expected back. The row has no width
// of its own, because the loop takes the length of the text, so blanks at the end count: "ABCD "
// is a field of five cells whose last is empty.
struct StepCase {
  const char* what;
  std::string text;
  // Counted from 1, so the last position equals the width.
  int cursor;
  bool insert;
  pc::Key key;
  // The field after the key.
  std::string want_text;
  int want_cursor;
  bool want_insert;
  std::optional<int> want_end;
  Effect want_effect;
  // The first and last cells to draw again, counted from 1 like the cursor. Both are 0 when
  // nothing on the screen changes, as after a move or a refused backspace.
  int want_redraw_first;
  int want_redraw_last;
};

// The rows sit mostly on the edges of each rule. Typing accepts 32 to 125 and 128 to 254, so both
// ends of each range and their neighbours are tried. Inserting X at position 2 of "ABCDE" gives
// "AXBCD": E drops out, the cursor goes to 3 and cells 2 to 5 are redrawn. Backspace on the last
// position has two cases: a filled cell is blanked and the cursor stays, while a blank one lets
// the character before it go and the cursor steps back.
TEST(FieldEditStep, OneKey) {
  const pc::Key backspace = pc::CharKey(8);
  const pc::Key del = pc::ExtKey(pc::scan::kDel);
  const pc::Key ins = pc::ExtKey(pc::scan::kIns);
  const pc::Key left = pc::ExtKey(pc::scan::kLeft);
  const pc::Key right = pc::ExtKey(pc::scan::kRight);
  const StepCase cases[] = {
      // Typing.
      {"overwrite replaces one cell", "ABCDE", 3, kOver, pc::CharKey('x'), "ABxDE", 4, kOver, kGoesOn,
       kChanged, 3, 3},
      {"the last position takes every further character", "ABC", 3, kOver, pc::CharKey('Z'), "ABZ", 3, kOver,
       kGoesOn, kChanged, 3, 3},
      {"insert pushes the rest right and the last out", "ABCDE", 2, kIns, pc::CharKey('X'), "AXBCD", 3, kIns,
       kGoesOn, kChanged, 2, 5},
      {"blank is the lowest typed character", "ABC", 1, kOver, pc::CharKey(' '), " BC", 2, kOver, kGoesOn,
       kChanged, 1, 1},
      {"} is the highest typed character", "ABC", 1, kOver, pc::CharKey('}'), "}BC", 2, kOver, kGoesOn,
       kChanged, 1, 1},
      {"~ is not typed", "ABC", 1, kOver, pc::CharKey('~'), "ABC", 1, kOver, kGoesOn, kNothing, 0, 0},
      {"a control character is not typed", "ABC", 1, kIns, pc::CharKey(1), "ABC", 1, kIns, kGoesOn, kNothing,
       0, 0},
      {"a code page 437 letter is typed as it stands", "XYZ", 1, kOver, pc::CharKey(0x82), "\x82YZ", 2, kOver,
       kGoesOn, kChanged, 1, 1},
      {"128 is the lowest code page 437 character typed", "XYZ", 2, kIns, pc::CharKey(128), "X\x80Y", 3, kIns,
       kGoesOn, kChanged, 2, 3},
      {"254 is the highest code page 437 character typed", "ABC", 3, kOver, pc::CharKey(254), "AB\xFE", 3,
       kOver, kGoesOn, kChanged, 3, 3},
      {"255, the second blank, is not typed", "ABC", 1, kOver, pc::CharKey(255), "ABC", 1, kOver, kGoesOn,
       kNothing, 0, 0},
      {"the house sign 127 is not typed", "ABC", 1, kIns, pc::CharKey(127), "ABC", 1, kIns, kGoesOn, kNothing,
       0, 0},
      // Taking back.
      {"backspace on position 1 is refused", "ABC", 1, kOver, backspace, "ABC", 1, kOver, kGoesOn, kRefused,
       0, 0},
      {"backspace in a one-cell field is refused too", "A", 1, kOver, backspace, "A", 1, kOver, kGoesOn,
       kRefused, 0, 0},
      {"backspace on a filled last position blanks it", "ABCDE", 5, kOver, backspace, "ABCD ", 5, kOver,
       kGoesOn, kChanged, 5, 5},
      {"backspace on a blank last position takes the one before", "ABCD ", 5, kOver, backspace, "ABC  ", 4,
       kOver, kGoesOn, kChanged, 4, 5},
      {"backspace in the middle closes up", "ABCDE", 3, kIns, backspace, "ACDE ", 2, kIns, kGoesOn, kChanged,
       2, 5},
      {"del closes up from the cursor", "ABCDE", 2, kOver, del, "ACDE ", 2, kOver, kGoesOn, kChanged, 2, 5},
      {"del on the last position blanks it", "ABCDE", 5, kOver, del, "ABCD ", 5, kOver, kGoesOn, kChanged, 5,
       5},
      // Moving.
      {"tab moves five", "         ", 2, kOver, pc::CharKey(9), "         ", 7, kOver, kGoesOn, kNothing, 0,
       0},
      {"tab stops on the last position", "      ", 3, kOver, pc::CharKey(9), "      ", 6, kOver, kGoesOn,
       kNothing, 0, 0},
      {"left moves back", "ABC", 3, kOver, left, "ABC", 2, kOver, kGoesOn, kNothing, 0, 0},
      {"right moves on", "ABC", 2, kOver, right, "ABC", 3, kOver, kGoesOn, kNothing, 0, 0},
      {"ins switches to inserting", "ABC", 2, kOver, ins, "ABC", 2, kIns, kGoesOn, kNothing, 0, 0},
      {"ins switches back to overwriting", "ABC", 2, kIns, ins, "ABC", 2, kOver, kGoesOn, kNothing, 0, 0},
      // Ending the field.
      {"enter accepts", "ABC", 2, kIns, pc::CharKey(13), "ABC", 2, kIns, key::kAccept, kNothing, 0, 0},
      {"esc ends", "ABC", 2, kOver, pc::CharKey(27), "ABC", 2, kOver, key::kEsc, kNothing, 0, 0},
      {"left on position 1 leaves", "ABC", 1, kOver, left, "ABC", 1, kOver, key::kLeft, kNothing, 0, 0},
      {"right on the last position leaves", "ABC", 3, kOver, right, "ABC", 3, kOver, key::kRight, kNothing, 0,
       0},
      {"F1 leaves", "ABC", 2, kOver, pc::FKey(1), "ABC", 2, kOver, key::F(1), kNothing, 0, 0},
      {"PgDn leaves", "ABC", 2, kOver, pc::ExtKey(pc::scan::kPgDn), "ABC", 2, kOver, key::kPgDn, kNothing, 0,
       0},
      {"an unknown extended key is ignored", "ABC", 2, kOver, pc::ExtKey(pc::scan::kAltX), "ABC", 2, kOver,
       kGoesOn, kNothing, 0, 0},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int width = static_cast<int>(c.text.size());
    FieldStep step = FieldEditStep({c.text, c.cursor, c.insert, width}, c.key);
    EXPECT_EQ(step.state.text, c.want_text);
    EXPECT_EQ(step.state.cursor, c.want_cursor);
    EXPECT_EQ(step.state.insert, c.want_insert);
    // No key may alter the width, whatever it does to the text.
    EXPECT_EQ(step.state.width, width);
    EXPECT_EQ(step.ends_with, c.want_end);
    // A refused backspace must report a change although the text is the same, so changed is tested
    // against kNothing and refused on its own.
    EXPECT_EQ(step.changed, c.want_effect != kNothing);
    EXPECT_EQ(step.refused, c.want_effect == kRefused);
    // Derived from the row: the flag is expected exactly when the insert mode differs before and
    // after, which happens in the two Ins rows.
    EXPECT_EQ(step.insert_toggled, c.want_insert != c.insert);
    EXPECT_EQ(step.redraw_first, c.want_redraw_first);
    EXPECT_EQ(step.redraw_last, c.want_redraw_last);
  }
}

// Left and Right have codes here although FieldEditStep ends with them only at the edges of the
// field; elsewhere they just move the cursor. F1 to F10 are taken as ten scan codes in a row, so
// F10 is kF1 + 9 and the code on either side must give 0.
TEST(FieldEditStep, ExtendedKeyCodes) {
  struct Case {
    uint8_t scan;
    int code;
  };
  // The code 0 rows are ignored keys: Ins and Del (they only edit), F11,
  // the scan codes either side of F1 to F10, an Alt combination.
  const Case cases[] = {
      {pc::scan::kF1, key::F(1)},
      {pc::scan::kF1 + 9, key::F(10)},
      {pc::scan::kHome, key::kHome},
      {pc::scan::kEnd, key::kEnd},
      {pc::scan::kUp, key::kUp},
      {pc::scan::kDown, key::kDown},
      {pc::scan::kPgUp, key::kPgUp},
      {pc::scan::kPgDn, key::kPgDn},
      {pc::scan::kLeft, key::kLeft},
      {pc::scan::kRight, key::kRight},
      {pc::scan::kIns, 0},
      {pc::scan::kDel, 0},
      {133, 0},
      {pc::scan::kF1 - 1, 0},
      {pc::scan::kF1 + 10, 0},
      {pc::scan::kAltX, 0},
  };
  // The scan code is widened to int because a uint8_t would be printed as a character in the
  // failure message.
  for (const Case& c : cases) EXPECT_EQ(ExtendedKeyCode(c.scan), c.code) << "scan " << int{c.scan};
}

}  // namespace
}  // namespace orvanel
