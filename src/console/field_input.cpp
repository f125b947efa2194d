#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/field_edit.h"
#include "console/text.h"

namespace orvanel {

namespace {

constexpr uint8_t kEscChar = 27;

}  // namespace

void Console::SetCursorShapes() {
  errors_.Checkpoint(5003);
  if ((machine_.video.PeekWord(0, pc::Video::kEquipmentWord) & 0x30) == 0x30) {
    CursorStart = 11;
    InsertCursorStart = 8;
    CursorEnd = 12;
  } else {
    CursorStart = 7;
    InsertCursorStart = 4;
    CursorEnd = 7;
  }
}

void Console::FieldInput() {
  errors_.Checkpoint(5012);
  machine_.video.SetCursorShape(InsertMode ? InsertCursorStart : CursorStart, CursorEnd);
  FieldChanged = 0;
  if (FieldWidth == 0) {
    KeyCode = SingleKeyInput();
  } else {
    FieldModeInput();
  }
}

int Console::SingleKeyInput() {
  pc::Video& video = machine_.video;
  for (;;) {
    video.SetCursorShape(CursorStart, CursorEnd);
    video.SetCursorVisible(true);
    pc::Key pressed = machine_.keyboard.WaitKey();
    video.SetCursorVisible(false);
    if (pressed.Extended()) {
      int code = ExtendedKeyCode(pressed.scan);
      if (code == 0) {
        FieldChanged = 0;
        continue;
      }
      MessageLine = std::string(1, '\0') + static_cast<char>(pressed.scan);
      return code;
    }
    FieldText = std::string(1, static_cast<char>(pressed.character));
    MessageLine = FieldText;
    if (pressed.character >= 32) EchoAtCursor(FieldText);
    return pressed.character == kEscChar ? key::kEsc : pressed.character;
  }
}

void Console::FieldModeInput() {
  pc::Video& video = machine_.video;
  const std::string kept = FieldText;
  const int row = video.CursorRow();
  const int first = video.CursorColumn();
  MessagePos = row * 100 + first;
  const int width = std::abs(FieldWidth);
  StartField(width);

  // The shared members hold the field between keys, so they show how far
  // the editing got however the wait for a key ends.
  for (;;) {
    video.SetCursor(row, first + FieldCursor - 1);
    video.SetCursorVisible(true);
    pc::Key pressed = machine_.keyboard.WaitKey();
    video.SetCursorVisible(false);
    FieldStep step = FieldEditStep({FieldText, FieldCursor, InsertMode != 0, width}, pressed);
    FieldText = std::move(step.state.text);
    FieldCursor = step.state.cursor;
    ShowFieldStep(step, row, first);
    if (!step.ends_with) continue;
    KeyCode = *step.ends_with;
    EndField(kept, row, first);
    return;
  }
}

void Console::StartField(int width) {
  if (FieldCursor < 1) FieldCursor = 1;
  if (FieldWidth < 0) {
    if (static_cast<int>(FieldText.size()) > width) {
      // A caller's fault: its text does not fit the field.
      errors_.Check(pc::err::kBadArgument);
      FieldText.resize(static_cast<size_t>(width));
    }
    FieldText.resize(static_cast<size_t>(width), ' ');
  } else {
    FieldText.assign(static_cast<size_t>(width), ' ');
    InsertMode = 0;
    machine_.video.SetCursorShape(CursorStart, CursorEnd);
    FieldCursor = 1;
    EchoAtCursor(FieldText);
  }
  FieldCursor = std::min(FieldCursor, width);
}

void Console::ShowFieldStep(const FieldStep& step, int row, int first) {
  pc::Video& video = machine_.video;
  if (step.changed) FieldChanged = 1;
  if (step.redraw_first != 0) {
    const auto from = static_cast<size_t>(step.redraw_first - 1);
    const auto count = static_cast<size_t>(step.redraw_last - step.redraw_first + 1);
    video.SetCursor(row, first + step.redraw_first - 1);
    EchoAtCursor(std::string_view(FieldText).substr(from, count));
  }
  if (step.refused) ErrorBeep();
  if (step.insert_toggled) {
    InsertMode = step.state.insert ? 1 : 0;
    video.SetCursorShape(InsertMode ? InsertCursorStart : CursorStart, CursorEnd);
  }
}

void Console::EndField(const std::string& kept, int row, int first) {
  if (KeyCode == key::kAccept) {
    FieldWidth = 0;
    InsertMode = 0;
  } else if (KeyCode == key::kEsc && FieldRestoreOnEsc == 1) {
    FieldText = kept;
    FieldChanged = 0;
    FieldRestoreOnEsc = 0;
    MessageLine = kept;
    MessagePos = row * 100 + first;
    PrintAt();
  }
}

void Console::TrimText() {
  MessageLine = std::string(TrimTrailingBlanks(MessageLine));
  KeyCode = static_cast<int>(MessageLine.size());
}

void Console::TrimUpper() {
  MessageLine = UpperLetters(TrimTrailingBlanks(MessageLine));
  // An empty answer becomes one blank, which matches no menu letter.
  if (MessageLine.empty()) MessageLine = " ";
  KeyCode = static_cast<int>(MessageLine.size());
}

void Console::UpperKey() {
  if (KeyCode >= 97 && KeyCode <= 122) KeyCode -= 32;
}

void Console::NormalizeZip() {
  errors_.Checkpoint(5004);
  TrimUpper();
  if (MessageLine.size() >= 7 && MessageLine[3] == ' ') {
    MessageLine = MessageLine.substr(0, 3) + MessageLine.substr(4, 3);
    KeyCode = 6;
  }
}

void Console::EscPressed() {
  std::optional<pc::Key> waiting = machine_.keyboard.ReadKey();
  MessageLine.clear();
  KeyCode = 0;
  if (!waiting) return;
  if (waiting->Extended()) {
    MessageLine = std::string(1, '\0') + static_cast<char>(waiting->scan);
  } else {
    MessageLine = std::string(1, static_cast<char>(waiting->character));
    KeyCode = waiting->character == kEscChar ? 1 : 0;
  }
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
  machine_.keyboard.Flush();
}

void Console::Delay(double seconds) {
  errors_.Checkpoint(5005);
  pc::Clock& clock = machine_.clock;
  double target = clock.SecondsSinceMidnight() + seconds;
  if (target > 86400.0) {
    // Wait for midnight to pass, then count from the new day.
    for (double now = clock.SecondsSinceMidnight(); now >= 1.0; now = clock.SecondsSinceMidnight())
      clock.Sleep(86400.0 - now + 0.001);
    target -= 86400.0;
  }
  for (double now = clock.SecondsSinceMidnight(); now < target; now = clock.SecondsSinceMidnight())
    clock.Sleep(target - now);
}

}  // namespace orvanel
