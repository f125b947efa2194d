#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "console/text.h"

namespace orvanel {

namespace {

// Extended keys the program acts on, by scan code; every other extended key
// is ignored.
struct ExtendedKeyCode {
  uint8_t scan;
  int code;
};
constexpr ExtendedKeyCode kExtendedKeys[] = {
    {pc::scan::kHome, key::kHome}, {pc::scan::kUp, key::kUp},     {pc::scan::kPgUp, key::kPgUp},
    {pc::scan::kLeft, key::kLeft}, {pc::scan::kRight, key::kRight}, {pc::scan::kEnd, key::kEnd},
    {pc::scan::kDown, key::kDown}, {pc::scan::kPgDn, key::kPgDn},
};

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnterChar = 13;
constexpr uint8_t kEscChar = 27;

}  // namespace

int Console::MapExtendedKey(uint8_t scan) {
  if (scan >= pc::scan::kF1 && scan <= pc::scan::kF1 + 9) return 29 - scan;
  for (const ExtendedKeyCode& entry : kExtendedKeys)
    if (entry.scan == scan) return entry.code;
  return 0;
}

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
      int code = MapExtendedKey(pressed.scan);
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
    video.SetCursorShape(CursorStart, CursorEnd);
    FieldCursor = 1;
    EchoAtCursor(FieldText);
  }
  FieldCursor = std::min(FieldCursor, width);

  // Reprints the field from position `from` to its end, at the field.
  auto reprint = [&](int from) {
    video.SetCursor(row, first + from - 1);
    EchoAtCursor(std::string_view(FieldText).substr(static_cast<size_t>(from - 1)));
  };

  for (;;) {
    int& at = FieldCursor;
    video.SetCursor(row, first + at - 1);
    video.SetCursorVisible(true);
    pc::Key pressed = machine_.keyboard.WaitKey();
    video.SetCursorVisible(false);
    size_t index = static_cast<size_t>(at - 1);

    if (!pressed.Extended()) {
      uint8_t c = pressed.character;
      if (c >= 32 && c <= 125) {
        if (InsertMode == 0) {
          FieldText[index] = static_cast<char>(c);
          EchoAtCursor(FieldText.substr(index, 1));
        } else {
          FieldText.insert(index, 1, static_cast<char>(c));
          FieldText.resize(static_cast<size_t>(width));
          reprint(at);
        }
        FieldChanged = 1;
        if (at < width) ++at;
      } else if (c == kBackspace) {
        FieldChanged = 1;
        if (at == 1) {
          ErrorBeep();
        } else if (at == width && FieldText[index] != ' ') {
          FieldText[index] = ' ';
          reprint(at);
        } else {
          FieldText.erase(index - 1, 1);
          FieldText.push_back(' ');
          --at;
          reprint(at);
        }
      } else if (c == kTab) {
        at = std::min(at + 5, width);
      } else if (c == kEnterChar) {
        KeyCode = key::kAccept;
        FieldWidth = 0;
        InsertMode = 0;
        return;
      } else if (c == kEscChar) {
        KeyCode = key::kEsc;
        if (FieldRestoreOnEsc == 1) {
          FieldText = kept;
          FieldChanged = 0;
          FieldRestoreOnEsc = 0;
          MessageLine = kept;
          MessagePos = row * 100 + first;
          PrintAt();
        }
        return;
      }
      continue;
    }

    switch (pressed.scan) {
      case pc::scan::kLeft:
        if (at > 1) {
          --at;
          continue;
        }
        break;
      case pc::scan::kRight:
        if (at < width) {
          ++at;
          continue;
        }
        break;
      case pc::scan::kDel:
        if (at < width) {
          FieldText.erase(index, 1);
          FieldText.push_back(' ');
        } else {
          FieldText[index] = ' ';
        }
        reprint(at);
        FieldChanged = 1;
        continue;
      case pc::scan::kIns:
        InsertMode = InsertMode ? 0 : 1;
        video.SetCursorShape(InsertMode ? InsertCursorStart : CursorStart, CursorEnd);
        continue;
      default:
        break;
    }
    int code = MapExtendedKey(pressed.scan);
    if (code != 0) {
      KeyCode = code;
      return;
    }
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
