/*
 * Drives the console's keyboard input on a headless machine: editing whole fields, reading single
 * keys, beeping, polling for Esc, waiting and setting cursor shapes. A test queues its keys first,
 * calls the console, then compares the answer with the screen cells, tones, clock or leftover keys
 * that the machine recorded. Each test starts with a new machine and console, but the rows of one
 * table share them, so the loops also check that no key is left for the next row.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "pc/headless/headless_machine.h"
#include "support/keys.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// The fields depend on each other in this order: errors takes the video of m, and console takes
// both the machine and errors.
class FieldInputTest : public ::testing::Test {
 protected:
  // Puts an edit field (negative width) or a fresh one at row 5, column 10
  // and edits it with the keys.
  FieldAnswer Edit(const std::string& text, int width, int cursor, const KeyScript& keys,
                   bool restore_on_esc = false) {
    // The keys go in before the call, since EditField returns only after reading one that ends the
    // field.
    Feed(m, keys);
    // The sign of width picks the kind of field: -5 edits the given text in five cells, while 5
    // opens a fresh field of five cells. abs then gives the real width.
    return console.EditField({.pos = {5, 10},
                              .width = std::abs(width),
                              .text = text,
                              .cursor = cursor,
                              .fresh = width > 0,
                              .restore_on_esc = restore_on_esc});
  }

  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
};

// want_code is 0 when Enter ended the field and otherwise the code of the key that left it.
// want_text is padded with blanks to the width, and want_cursor is where the cursor stood at the
// end.
struct FieldCase {
  const char* what;
  std::string text;
  int width;
  int cursor;
  KeyScript keys;
  std::string want_text;
  int want_cursor;
  int want_code;
  bool want_changed;
};

// These rows send whole key sequences through the console, where the step tests try single keys.
// In the first, a fresh field ignores both "old" and cursor 4: A to E fill the five cells, then F
// and G each replace the last one, leaving "ABCDG". A cursor given as 0 starts on position 1.
TEST_F(FieldInputTest, EditingKeys) {
  const FieldCase cases[] = {
      {"a fresh field takes only its width", "old", 5, 4, Keys("ABCDEFG") + Enter(), "ABCDG", 5, 0, 1},
      {"insert pushes the last character out", "ABCDE", -5, 1, Ins() + Keys("X") + Enter(), "XABCD", 2, 0, 1},
      {"backspace on the last position blanks it", "ABCDE", -5, 5, Backspace() + Enter(), "ABCD ", 5, 0, 1},
      {"a second backspace removes the one before", "ABCDE", -5, 5, Backspace() + Backspace() + Enter(),
       "ABC  ", 4, 0, 1},
      {"backspace in the middle closes up", "ABCDE", -5, 3, Backspace() + Enter(), "ACDE ", 2, 0, 1},
      {"left on position 1 leaves the field", "AB", -5, 2, Keys("Z") + Left() + Left() + Left(), "AZ   ", 1,
       key::kLeft, 1},
      {"right on the last position leaves the field", "ABC", -3, 2, Right() + Right(), "ABC", 3, key::kRight,
       0},
      {"tab stops at the last position", "", -6, 3, Tab() + Enter(), "      ", 6, 0, 0},
      {"tab moves five", "", -9, 2, Tab() + Enter(), "         ", 7, 0, 0},
      {"del closes up from the cursor", "ABCDE", -5, 2, Del() + Enter(), "ACDE ", 2, 0, 1},
      {"del on the last position blanks it", "ABCDE", -5, 5, Del() + Enter(), "ABCD ", 5, 0, 1},
      {"the edit text is padded to the width", "AB", -4, 0, Enter(), "AB  ", 1, 0, 0},
      {"~, control characters, 127 and 255 are dropped", "", -4, 1, Keys("~\x01\x7F\xFF") + Enter(), "    ",
       1, 0, 0},
      {"code page 437 characters are typed", "", -4, 1, Keys("\xC8") + Enter(), "\xC8   ", 2, 0, 1},
      {"a name typed as it is spelled", "", 7, 1, Keys("Zo\x89 \x8Fng") + Enter(), "Zo\x89 \x8Fng", 7, 0, 1},
      {"mended in insert mode", "Zo Angstrm", -12, 3,
       Ins() + Keys("\x89") + Right() + Del() + Keys("\x8F") + Right() + Right() + Right() + Right() +
           Right() + Keys("\x94") + Enter(),
       "Zo\x89 \x8Fngstr\x94m", 12, 0, 1},
      {"typing on the last position replaces it", "", -3, 1, Keys("ABCD") + Enter(), "ABD", 3, 0, 1},
      {"function keys leave the field", "AB", -4, 2, F(10), "AB  ", 2, key::F(10), 0},
      {"page keys leave the field", "AB", -4, 2, PgDn(), "AB  ", 2, key::kPgDn, 0},
      {"home leaves the field", "AB", -4, 2, Home(), "AB  ", 2, key::kHome, 0},
      {"up leaves the field", "AB", -4, 2, Up(), "AB  ", 2, key::kUp, 0},
      {"other extended keys are ignored", "AB", -4, 2, Ext(pc::scan::kAltX) + Enter(), "AB  ", 2, 0, 0},
      {"esc keeps the edit without restore", "HELLO", -5, 1, Keys("XY") + Esc(), "XYLLO", 3, key::kEsc, 1},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Insert mode outlasts a call that ends with a key other than Enter, so it is cleared to keep
    // the rows independent.
    console.InsertMode = 0;
    const FieldAnswer answer = Edit(c.text, c.width, c.cursor, c.keys);
    EXPECT_EQ(answer.text, c.want_text);
    EXPECT_EQ(answer.cursor, c.want_cursor);
    EXPECT_EQ(answer.key, c.want_code);
    EXPECT_EQ(answer.changed, c.want_changed);
    // Nothing waiting means the key expected to end the field was the last one read; a field left
    // too early would hand its remaining keys to the next row.
    EXPECT_EQ(m.keyboard.Waiting(), 0u);
  }
}

TEST_F(FieldInputTest, FieldIsEchoedWhereItChanges) {
  // The caller draws an edit field's text; EditField draws what changes.
  for (int i = 0; i < 5; ++i) m.video.PutCell(5, 10 + i, static_cast<uint8_t>("abcde"[i]), 7);
  // X goes in at position 2, giving "AXBCD" with the cursor on 3, and Del then removes the B. Only
  // cells 2 to 5 are redrawn, so the first cell on the screen keeps its small a.
  EXPECT_EQ(Edit("ABCDE", -5, 2, Ins() + Keys("X") + Del() + Enter()).text, "AXCD ");
  EXPECT_EQ(m.TextAt(5, 10, 5), "aXCD ");
  EXPECT_EQ(console.MessagePos, (ScreenPos{5, 10}));
  // A fresh field is blanked on screen first.
  m.video.PutCell(6, 20, 'Q', 7);
  Feed(m, Keys("AB") + Enter());
  console.EditField({.pos = {6, 18}, .width = 4, .fresh = true});
  EXPECT_EQ(m.TextAt(6, 18, 4), "AB  ");
}

// Only the first two cells are typed over and the caller drew none of the text, so finding all of
// "HELLO" on the screen shows that the restore draws the whole field. The answer also counts as
// unchanged.
TEST_F(FieldInputTest, EscRestoresTheEntryTextWhenAsked) {
  m.video.PutCell(5, 10, '?', 7);
  const FieldAnswer answer = Edit("HELLO", -5, 1, Keys("XY") + Esc(), true);
  EXPECT_EQ(answer.key, key::kEsc);
  EXPECT_EQ(answer.text, "HELLO");
  EXPECT_FALSE(answer.changed);
  EXPECT_EQ(m.TextAt(5, 10, 5), "HELLO");
}

TEST_F(FieldInputTest, EnterEndsTheFieldAndInsertMode) {
  EXPECT_EQ(Edit("AB", -4, 1, Ins() + Enter()).key, key::kAccept);
  EXPECT_EQ(console.InsertMode, 0);
}

// Esc leaves insert mode on, unlike Enter. The second call proves it by its text: inserting X
// before "AB" gives "XAB ", where overwriting would give "XB  ".
TEST_F(FieldInputTest, InsertModeShowsTheInsertCursorAndLastsBetweenCalls) {
  console.SetCursorShapes();
  Edit("AB", -4, 1, Ins() + Esc());
  EXPECT_EQ(console.InsertMode, 1);
  EXPECT_EQ(m.video.CursorStartLine(), console.InsertCursorStart);
  EXPECT_EQ(Edit("AB", -4, 1, Keys("X") + Esc()).text, "XAB ");
  // A fresh field starts in overwrite mode.
  Edit("", 4, 1, Keys("X") + Esc());
  EXPECT_EQ(console.InsertMode, 0);
  EXPECT_EQ(m.video.CursorStartLine(), console.CursorStart);
}

// A refusal sounds one error beep, which is three tones, and drops what was typed ahead. The
// pushed Enter survives and ends the field; Z never arrives. The answer reports a change although
// the text is only padded.
TEST_F(FieldInputTest, BackspaceOnTheFirstPositionIsRefused) {
  m.keyboard.Push(pc::CharKey(8));
  m.keyboard.TypeAhead(pc::CharKey('Z'));  // typed ahead: lost with the beep
  m.keyboard.Push(pc::CharKey(13));
  const FieldAnswer answer = console.EditField({.pos = {5, 10}, .width = 4, .text = "AB"});
  EXPECT_EQ(answer.text, "AB  ");
  EXPECT_TRUE(answer.changed);
  EXPECT_EQ(m.keyboard.Flushed(), 1);
  EXPECT_EQ(m.speaker.tones.size(), 3u);
}

// Characters come back as their positive codes, up to 225 for \xE1, and extended keys as negative
// ones: F1 is -30 and F10 is -39. Enter is 13 here, not the 0 that EditField gives. Keys without a
// code, such as Ins and Del, are passed over until one has a code, here Y.
TEST_F(FieldInputTest, SingleKeys) {
  struct Case {
    KeyScript keys;
    int code;
  };
  const Case cases[] = {
      {Enter(), 13},     {Keys("!"), 33},     {Keys("a"), 97},      {Esc(), key::kEsc},
      {F(1), -30},       {F(10), -39},        {Home(), -14},        {End(), -15},
      {Up(), -10},       {Down(), -11},       {PgUp(), -12},        {PgDn(), -13},
      {Left(), -1},      {Right(), -2},       {Ins() + Del() + Ext(pc::scan::kAltX) + Keys("Y"), 'Y'},
      {Backspace(), 8},  {Keys("\xE1"), 225},
  };
  for (const Case& c : cases) {
    Feed(m, c.keys);
    EXPECT_EQ(console.ReadKey({5, 10}).key, c.code);
    EXPECT_EQ(m.keyboard.Waiting(), 0u);
  }
}

TEST_F(FieldInputTest, SingleKeyEchoesPrintableKeysOnly) {
  Feed(m, Keys("r"));
  EXPECT_EQ(console.ReadKey({23, 67}).text, "r");
  EXPECT_EQ(m.video.CharAt(23, 67), 'r');
  Feed(m, Enter() + F(2));
  console.ReadKey({23, 67});
  EXPECT_EQ(m.video.CharAt(23, 67), 'r');
  // An extended key reads as a zero character followed by its scan code, which is 60 or "<" for
  // F2. The length is given because the literal starts with that zero.
  EXPECT_EQ(console.ReadKey({23, 67}).text, std::string("\0<", 2));
}

// 97 and 122 are the ends of a to z and drop by 32; their neighbours 96 and 123 must stay, as must
// the negative code of an extended key.
TEST_F(FieldInputTest, UpperKeyRaisesLettersOnly) {
  for (auto [in, out] : {std::pair{97, 65}, {122, 90}, {96, 96}, {123, 123}, {-30, -30}}) {
    EXPECT_EQ(Console::UpperKey(in), out);
  }
}

TEST_F(FieldInputTest, Sounds) {
  console.ErrorBeep();
  EXPECT_EQ(m.speaker.tones, (std::vector<pc::ToneRecord>{{350, 0.6}, {200, 1.2}, {350, 0.6}}));
  // The speaker keeps adding to its list, so it is emptied before the next sound is compared.
  m.speaker.tones.clear();
  console.AttentionBeep();
  EXPECT_EQ(m.speaker.tones, (std::vector<pc::ToneRecord>{{750, 0.6}, {1000, 0.6}, {750, 0.6}}));
  m.speaker.tones.clear();
  console.BeepsOff = 1;
  m.keyboard.TypeAhead(pc::CharKey('A'));
  console.AttentionBeep();
  console.ErrorBeep();
  EXPECT_TRUE(m.speaker.tones.empty());
  EXPECT_EQ(m.keyboard.Flushed(), 1);  // silent, but the typed-ahead key is gone
}

// A call never waits and takes at most one key. The x is used up and left in MessageLine, so code
// that polls for Esc loses other keys pressed meanwhile.
TEST_F(FieldInputTest, EscPressedTakesOneWaitingKey) {
  EXPECT_FALSE(console.EscPressed());
  m.keyboard.Push(pc::CharKey('x'));
  m.keyboard.Push(pc::CharKey(27));
  EXPECT_FALSE(console.EscPressed());
  EXPECT_EQ(console.MessageLine, "x");
  EXPECT_TRUE(console.EscPressed());
  EXPECT_EQ(m.keyboard.Waiting(), 0u);
}

// The clock counts seconds of the day and starts again at 86400. 86399.98 + 0.05 is 86400.03,
// which the clock shows as 0.03; a wait for the plain sum would never end. The upper bound leaves
// room for a small overshoot.
TEST_F(FieldInputTest, DelayWaitsAcrossMidnight) {
  m.clock.seconds = 86399.98;
  console.Delay(0.05);
  EXPECT_GE(m.clock.seconds, 0.03 - 1e-9);
  EXPECT_LT(m.clock.seconds, 0.04);
  m.clock.seconds = 100.0;
  console.Delay(2.5);
  EXPECT_NEAR(m.clock.seconds, 102.5, 1e-9);
}

// The shapes are worked out when SetCursorShapes is called, so it has to be called again after the
// adapter changes. On both adapters the insert cursor starts three lines higher than the normal
// one: 4 against 7, and 8 against 11.
TEST_F(FieldInputTest, CursorShapesFollowTheAdapter) {
  console.SetCursorShapes();
  EXPECT_EQ(std::tuple(console.CursorStart, console.InsertCursorStart, console.CursorEnd), std::tuple(7, 4, 7));
  m.video.SetMonochrome(true);
  console.SetCursorShapes();
  EXPECT_EQ(std::tuple(console.CursorStart, console.InsertCursorStart, console.CursorEnd), std::tuple(11, 8, 12));
}

}  // namespace
}  // namespace orvanel
