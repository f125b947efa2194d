/*
 * Covers the keyboard side of the console, with the beeps and the delay. EditField prepares the
 * field with StartField, then passes each key to FieldEditStep, which computes the result without
 * screen or sound; ShowFieldStep makes that result visible, and EndField applies the effects of
 * the closing key. Text and cursor live in field_ between keys, while InsertMode carries over from
 * one field to the next.
 */
#include <algorithm>

#include "console/console.h"
#include "console/field_edit.h"
#include "core/text.h"

namespace orvanel {

namespace {

constexpr uint8_t kEscChar = 27;

}  // namespace

// Scan lines within a character cell, which is taller on the monochrome adapter. The insert cursor
// starts three lines higher, so it looks bigger. The new values show at the next SetCursorShape.
void Console::SetCursorShapes() {
  errors_.Checkpoint(5003);
  if (machine_.video.Monochrome()) {
    CursorStart = 11;
    InsertCursorStart = 8;
    CursorEnd = 12;
  } else {
    CursorStart = 7;
    InsertCursorStart = 4;
    CursorEnd = 7;
  }
}

FieldAnswer Console::EditField(const FieldRequest& request) {
  MoveCursor(request.pos);
  errors_.Checkpoint(5012);
  pc::Video& video = machine_.video;
  video.SetCursorShape(InsertMode ? InsertCursorStart : CursorStart, CursorEnd);
  MessagePos = request.pos;
  StartField(request);

  // field_ holds the field between keys, so it shows how far the editing
  // got however the wait for a key ends.
  for (;;) {
    video.SetCursor(request.pos.row, request.pos.col + field_.cursor - 1);
    video.SetCursorVisible(true);
    pc::Key pressed = machine_.keyboard.WaitKey();
    video.SetCursorVisible(false);
    FieldStep step = FieldEditStep({field_.text, field_.cursor, InsertMode != 0, request.width}, pressed);
    // Stored before ShowFieldStep, which draws from field_.text.
    field_.text = std::move(step.state.text);
    field_.cursor = step.state.cursor;
    ShowFieldStep(step, request.pos);
    // Tests for presence, not value: kAccept is 0.
    if (!step.ends_with) continue;
    field_.key = *step.ends_with;
    KeyCode = field_.key;
    EndField(request);
    return field_;
  }
}

KeyAnswer Console::ReadKey(ScreenPos pos) {
  MoveCursor(pos);
  errors_.Checkpoint(5012);
  pc::Video& video = machine_.video;
  video.SetCursorShape(InsertMode ? InsertCursorStart : CursorStart, CursorEnd);
  for (;;) {
    video.SetCursorShape(CursorStart, CursorEnd);
    video.SetCursorVisible(true);
    pc::Key pressed = machine_.keyboard.WaitKey();
    video.SetCursorVisible(false);
    KeyAnswer answer;
    if (pressed.Extended()) {
      answer.key = ExtendedKeyCode(pressed.scan);
      // Unknown extended keys are swallowed and the wait starts again.
      if (answer.key == 0) continue;
      answer.text = std::string(1, '\0') + static_cast<char>(pressed.scan);
    } else {
      answer.text = std::string(1, static_cast<char>(pressed.character));
      // Control characters such as Enter are returned but not echoed.
      if (pressed.character >= 32) EchoAtCursor(answer.text);
      answer.key = pressed.character == kEscChar ? key::kEsc : pressed.character;
    }
    KeyCode = answer.key;
    return answer;
  }
}

void Console::StartField(const FieldRequest& request) {
  const int width = request.width;
  field_ = FieldAnswer{};
  field_.cursor = std::max(request.cursor, 1);
  if (!request.fresh) {
    field_.text = request.text;
    if (static_cast<int>(field_.text.size()) > width) {
      // A caller's fault: its text does not fit the field.
      errors_.Check(pc::err::kBadArgument);
      field_.text.resize(static_cast<size_t>(width));
    }
    // Pads a short text, since FieldEditStep indexes up to the full width. Nothing is drawn on
    // this path, so the caller must already have printed the text.
    field_.text.resize(static_cast<size_t>(width), ' ');
  } else {
    field_.text.assign(static_cast<size_t>(width), ' ');
    // EditField set the cursor shape from the old InsertMode, so the shape is set again below.
    InsertMode = 0;
    machine_.video.SetCursorShape(CursorStart, CursorEnd);
    field_.cursor = 1;
    EchoAtCursor(field_.text);
  }
  // Together with the floor of 1 above, this keeps the cursor on a character, provided the width
  // is at least 1.
  field_.cursor = std::min(field_.cursor, width);
}

void Console::ShowFieldStep(const FieldStep& step, ScreenPos pos) {
  pc::Video& video = machine_.video;
  if (step.changed) field_.changed = true;
  if (step.redraw_first != 0) {
    // Del on position 4 of a 14-column field redraws 4 to 14: 11 characters from index 3.
    const auto from = static_cast<size_t>(step.redraw_first - 1);
    const auto count = static_cast<size_t>(step.redraw_last - step.redraw_first + 1);
    video.SetCursor(pos.row, pos.col + step.redraw_first - 1);
    EchoAtCursor(std::string_view(field_.text).substr(from, count));
  }
  if (step.refused) ErrorBeep();
  if (step.insert_toggled) {
    InsertMode = step.state.insert ? 1 : 0;
    video.SetCursorShape(InsertMode ? InsertCursorStart : CursorStart, CursorEnd);
  }
}

void Console::EndField(const FieldRequest& request) {
  if (field_.key == key::kAccept) {
    InsertMode = 0;
  } else if (field_.key == key::kEsc && request.restore_on_esc) {
    // Goes back as the caller passed it, without padding. PrintAt covers only its length, so
    // wiping the whole field takes a text of full width.
    field_.text = request.text;
    field_.changed = false;
    PrintAt(request.text, request.pos);
  }
}

int Console::UpperKey(int key) { return key >= 97 && key <= 122 ? key - 32 : key; }

// Does not wait. The key is used up even when it is not Esc, and stays readable in MessageLine, an
// extended one as NUL and scan code. KeyCode becomes 1 for Esc here, not key::kEsc.
bool Console::EscPressed() {
  std::optional<pc::Key> waiting = machine_.keyboard.ReadKey();
  MessageLine.clear();
  KeyCode = 0;
  if (!waiting) return false;
  if (waiting->Extended()) {
    MessageLine = std::string(1, '\0') + static_cast<char>(waiting->scan);
    return false;
  }
  MessageLine = std::string(1, static_cast<char>(waiting->character));
  const bool esc = waiting->character == kEscChar;
  KeyCode = esc ? 1 : 0;
  return esc;
}

void Console::AttentionBeep() {
  errors_.Checkpoint(5000);
  if (BeepsOff != 0) return;
  machine_.speaker.Tone(750, 0.6);
  machine_.speaker.Tone(1000, 0.6);
  machine_.speaker.Tone(750, 0.6);
}

void Console::ErrorBeep() {
  errors_.Checkpoint(5001);
  if (BeepsOff == 0) {
    machine_.speaker.Tone(350, 0.6);
    machine_.speaker.Tone(200, 1.2);
    machine_.speaker.Tone(350, 0.6);
  }
  // Runs with the beeps off too, so keys typed ahead of the error are not taken as input after it.
  machine_.keyboard.Flush();
}

void Console::Delay(double seconds) {
  errors_.Checkpoint(5005);
  pc::Clock& clock = machine_.clock;
  double target = clock.SecondsSinceMidnight() + seconds;
  // The clock restarts at midnight: 0.05 seconds from 86399.98 gives 86400.03, which becomes 0.03
  // of the new day.
  if (target > 86400.0) {
    // Wait for midnight to pass, then count from the new day.
    for (double now = clock.SecondsSinceMidnight(); now >= 1.0; now = clock.SecondsSinceMidnight())
      clock.Sleep(86400.0 - now + 0.001);
    target -= 86400.0;
  }
  // Reads the clock again after each sleep, so one that returns early is followed by another.
  for (double now = clock.SecondsSinceMidnight(); now < target; now = clock.SecondsSinceMidnight())
    clock.Sleep(target - now);
}

}  // namespace orvanel
