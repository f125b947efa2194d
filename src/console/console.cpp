#include "console/console.h"

#include <cstdio>
#include <cstdlib>

#include "console/screen_catalogue.h"
#include "console/text.h"

namespace orvanel {

namespace {

constexpr char kHorizontal = '\xC4';  // ─
constexpr char kVertical = '\xB3';    // │

// Two decimal digits of a DrawBox code, or 0 when they are not digits.
int TwoDigits(std::string_view code, size_t at) {
  if (code.size() < at + 2) return 0;
  int value = 0;
  for (size_t i = at; i < at + 2; ++i) {
    if (code[i] < '0' || code[i] > '9') return 0;
    value = value * 10 + (code[i] - '0');
  }
  return value;
}

}  // namespace

Console::Console(pc::Machine& machine, ErrorState& errors) : machine_(machine), errors_(errors) {}

void Console::ShowScreen(int screen_no) {
  errors_.Checkpoint(3002);
  ScreenText screen;
  int error = ReadScreen(screen_no, &screen);
  for (int i = 0; i < screen.items_passed; ++i) errors_.Checkpoint(3003);
  if (errors_.Check(error) != 0) return;
  for (const ScreenLine& line : screen.lines) PrintAt(line.text, line.row * 100 + line.column);
}

void Console::PrintAt(std::string_view text, int pos) {
  MessageLine = std::string(text);
  MessagePos = pos;
  PrintAt();
}

void Console::PrintAt() {
  errors_.Checkpoint(3017);
  int row = MessagePos / 100;
  int column = MessagePos % 100;
  if (DisplayMode == DisplayMode::kDirect) {
    FastWrite(MessageLine, 0, row, column, TextAttr);
  } else {
    int attr = TextAttr == NormalAttr ? NormalAttr : InverseAttr;
    // The BIOS would scroll the screen after writing the last column of the
    // bottom rows, so that column is never written there.
    if (row > 23 && column + static_cast<int>(MessageLine.size()) > 80 && !MessageLine.empty())
      MessageLine.pop_back();
    BiosPrint(MessageLine, row, column, attr);
  }
  TextAttr = NormalAttr;
}

void Console::BiosPrint(std::string_view text, int row, int column, int attr) {
  machine_.video.SetCursor(row, column);
  machine_.video.TtyWrite(text, static_cast<uint8_t>(attr));
}

void Console::EchoAtCursor(std::string_view text) {
  machine_.video.TtyWrite(text, static_cast<uint8_t>(NormalAttr));
}

uint16_t Console::VideoSegment() {
  if (!monochrome_) monochrome_ = (machine_.video.PeekWord(0, pc::Video::kEquipmentWord) & 0x30) == 0x30;
  return *monochrome_ ? pc::Video::kMonoSegment : pc::Video::kColourSegment;
}

void Console::FastWrite(std::string_view text, int page, int row, int column, int attr) {
  if (page < 0 || page > 3 || text.empty()) return;
  pc::Video& video = machine_.video;
  uint16_t segment = VideoSegment();
  bool colour = segment == pc::Video::kColourSegment;
  uint16_t status_port = static_cast<uint16_t>(video.PeekWord(0, pc::Video::kCrtPortWord) + 6);
  long offset = (row - 1) * 160L + (column - 1) * 2L + page * static_cast<long>(pc::Video::kPageBytes);
  for (char c : text) {
    // Nothing is clipped at a row's end, but nothing lands outside the
    // video memory either.
    if (offset >= 0 && offset + 1 < static_cast<long>(pc::Video::kMemoryBytes)) {
      if (colour) {
        // Write inside a horizontal retrace so the colour adapter shows no snow.
        while (video.InPort(status_port) & 1) {
        }
        while (!(video.InPort(status_port) & 1)) {
        }
      }
      auto cell = static_cast<uint16_t>(static_cast<uint8_t>(c) | (attr & 0xFF) << 8);
      video.PokeWord(segment, static_cast<uint32_t>(offset), cell);
    }
    offset += 2;
  }
}

void Console::MoveCursor(int row, int column) { machine_.video.SetCursor(row, column); }

void Console::DrawBox(std::string_view ttllbbrr) {
  errors_.Checkpoint(3004);
  int top = TwoDigits(ttllbbrr, 0), left = TwoDigits(ttllbbrr, 2);
  int bottom = TwoDigits(ttllbbrr, 4), right = TwoDigits(ttllbbrr, 6);
  std::string line(static_cast<size_t>(std::max(right - left - 1, 0)), kHorizontal);
  PrintAt("\xDA" + line + "\xBF", top * 100 + left);
  for (int row = top + 1; row < bottom; ++row) {
    PrintAt(std::string(1, kVertical), row * 100 + left);
    PrintAt(std::string(1, kVertical), row * 100 + right);
  }
  PrintAt("\xC0" + line + "\xD9", bottom * 100 + left);
}

void Console::ShowInMessageArea(int screen_no) {
  errors_.Checkpoint(3011);
  if (MessageAreaScreen > 0) {
    for (int row = 20; row <= 24; ++row) PrintAt(std::string(43, ' '), row * 100 + 2);
    MessageAreaScreen = 0;
    KeepMessage = false;
  }
  if (screen_no > 0) {
    ShowScreen(screen_no);
    MessageAreaScreen = screen_no;
    KeepMessage = true;
  }
}

void Console::ShowInPromptArea(int screen_no) {
  errors_.Checkpoint(3012);
  if (PromptAreaScreen > 0) {
    // The selection count line on row 18 stays while a selection is made.
    for (int row = SelectionActive ? 19 : 18; row <= 24; ++row) PrintAt(std::string(32, ' '), row * 100 + 48);
    PromptAreaScreen = 0;
  }
  if (screen_no > 0) {
    ShowScreen(screen_no);
    PromptAreaScreen = screen_no;
  }
}

void Console::ShowInMultiUseArea(int screen_no) {
  errors_.Checkpoint(3013);
  if (MultiUseScreen > 0) {
    for (int row = 8; row <= 24; ++row) PrintAt(std::string(32, ' '), row * 100 + 48);
    MultiUseScreen = 0;
  }
  if (screen_no > 0) {
    ShowScreen(screen_no);
    MultiUseScreen = screen_no;
  }
}

void Console::ClearPromptRows() {
  errors_.Checkpoint(3006);
  for (int row = 22; row <= 24; ++row) PrintAt(std::string(32, ' '), row * 100 + 48);
}

void Console::ShowFileName(std::string_view file_name) {
  errors_.Checkpoint(3010);
  std::string shown(file_name.size() < 15 ? 15 - file_name.size() : 0, ' ');
  shown += file_name;
  PrintAt(shown, 1830);
}

void Console::ShowRecordCount(int count) {
  errors_.Checkpoint(3015);
  std::string text = NumberText(count) + " RECORDS ";
  if (text.size() < 16) text.insert(0, 16 - text.size(), ' ');
  TextAttr = InverseAttr;
  PrintAt(text, 2315);
  PromptAreaScreen = 999;
  // A running count is shown while the program works.
  machine_.video.Present();
}

void Console::ShowCurrentRecord(const NameRecord& record, bool adding, int name_count, int current_line) {
  errors_.Checkpoint(3016);
  for (int line = 1; line <= 8; ++line) PrintAt(PadTo(record.Line(line), 30), (7 + line) * 100 + 14);
  PrintAt(PadTo(record.Line(9), 5), 1614);
  char number[16];
  if (adding) {
    std::snprintf(number, sizeof number, "(%04d)", name_count + 1);
  } else if (!TrimTrailingBlanks(record.Line(1)).empty()) {
    std::snprintf(number, sizeof number, "(%04d)", current_line);
  } else {
    std::snprintf(number, sizeof number, "      ");
  }
  PrintAt(number, 1802);
}

void Console::ShowLineNumbers(NameRecord& record) {
  errors_.Checkpoint(3015);
  record.Clear();
  ShowCurrentRecord(record, false, 0, 0);
  for (int line = 1; line <= 9; ++line) PrintAt(" " + std::to_string(line), (7 + line) * 100 + 2);
}

void Console::ClearLineNumbers() {
  errors_.Checkpoint(3020);
  for (int row = 8; row <= 16; ++row) PrintAt("  ", row * 100 + 3);
}

void Console::ApplyColours() {
  errors_.Checkpoint(3007);
  NormalAttr = BackColour * 16 + TextColour;
  InverseAttr = (TextColour % 8) * 16 + BackColour;
  TextAttr = NormalAttr;
  machine_.video.SetBorder(BackColour);
  ClearScreen();
}

void Console::ClearScreen() { machine_.video.Clear(static_cast<uint8_t>(NormalAttr)); }

void Console::DrawMainScreen(std::string_view version, std::string_view file_name) {
  errors_.Checkpoint(3019);
  ClearScreen();
  DrawBox("01010380");
  PrintAt("ORVANEL          Version " + std::string(version), 207);
  DrawBox("05011745");
  DrawBox("19012545");
  DrawBox("05472580");
  PrintAt("\xC3" + std::string(43, kHorizontal) + "\xB4", 701);
  PrintAt("\xC3" + std::string(32, kHorizontal) + "\xB4", 747);
  PrintAt("NAME EDITING AREA", 614);
  PrintAt("MULTI-USE AREA", 656);
  ShowScreen(screen::kNameLines);
  ShowFileName(file_name);
}

void Console::ShowTitle(std::string_view version) {
  errors_.Checkpoint(3014);
  ClearScreen();
  std::string ground;
  for (int i = 0; i < 32; ++i) ground += "/\\";
  PrintAt(ground, 2207);
  for (int row = 21; row >= 11; --row) PrintAt("\xB1\xB1", row * 100 + 39);
  DrawBox("06231047");
  for (int row = 9; row >= 6; --row) PrintAt("\xBA", row * 100 + 44);
  PrintAt("\xDB\xDB\xDB", 542);
  MessageLine = "ORVANEL";
  MessagePos = 728;
  TypeOut();
  MessageLine = " " + std::string(version);
  MessagePos = 937;
  TypeOut();
  PrintAt(std::string(10, kHorizontal), 1048);
  PrintAt("/", 1157);
  PrintAt("Press <Spacebar> to Continue", 2431);
  MoveCursor(24, 60);
  machine_.video.SetCursorVisible(true);
  WaitAnyKey();
}

void Console::TypeOut() {
  errors_.Checkpoint(3018);
  std::string text = MessageLine;
  int pos = MessagePos;
  for (char c : text) {
    PrintAt(std::string(1, c), pos);
    ++pos;
    MessagePos = pos;
    Delay(0.05);
  }
}

pc::Key Console::WaitAnyKey() { return machine_.keyboard.WaitKey(); }

}  // namespace orvanel
