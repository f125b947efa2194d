/*
 * Draws text, boxes and whole catalogue screens on an 80-column text display. Most output goes
 * through PrintAt, which records text and position in MessageLine and MessagePos, then pokes cells
 * into video memory or uses the BIOS route, as DisplayMode says. The area methods remember the
 * number of the screen they last drew, so a later call blanks an area only when it is occupied.
 * New TextColour or BackColour values take effect once ApplyColours has derived the attributes
 * from them.
 */
#include "console/console.h"

#include <cstdio>

#include "console/screen_catalogue.h"
#include "core/text.h"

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
  // One checkpoint for each item ReadScreen went past, recorded even when the read failed, so this
  // comes before the error test.
  for (int i = 0; i < screen.items_passed; ++i) errors_.Checkpoint(3003);
  if (errors_.Check(error) != 0) return;
  for (const ScreenLine& line : screen.lines) PrintAt(line.text, line.pos);
}

void Console::PrintAt(std::string_view text, ScreenPos pos, Shade shade) {
  // The temporary copy lets a caller pass a view into MessageLine itself.
  MessageLine = std::string(text);
  MessagePos = pos;
  errors_.Checkpoint(3017);
  const int attr = shade == Shade::kInverse ? InverseAttr : NormalAttr;
  // Before `::` name lookup skips the member and finds the enum type, so one name serves as both
  // here.
  if (DisplayMode == DisplayMode::kDirect) {
    FastWrite(MessageLine, 0, pos, attr);
  } else {
    // The BIOS would scroll the screen after writing the last column of the
    // bottom rows, so that column is never written there.
    if (pos.row > 23 && pos.col + static_cast<int>(MessageLine.size()) > 80 && !MessageLine.empty())
      MessageLine.pop_back();
    // On row 24 a 10-character text at column 71 arrives one character short (71 + 10 > 80); at
    // column 70 it is whole.
    BiosPrint(MessageLine, pos, attr);
  }
}

void Console::BiosPrint(std::string_view text, ScreenPos pos, int attr) {
  machine_.video.SetCursor(pos.row, pos.col);
  machine_.video.TtyWrite(text, static_cast<uint8_t>(attr));
}

// Writes wherever the cursor stands, so callers place it first. Ignores DisplayMode and leaves
// MessageLine and MessagePos alone.
void Console::EchoAtCursor(std::string_view text) {
  machine_.video.TtyWrite(text, static_cast<uint8_t>(NormalAttr));
}

uint16_t Console::VideoSegment() {
  if (!segment_) segment_ = machine_.video.Segment();
  return *segment_;
}

void Console::FastWrite(std::string_view text, int page, ScreenPos pos, int attr) {
  if (page < 0 || page > 3 || text.empty()) return;
  pc::Video& video = machine_.video;
  uint16_t segment = VideoSegment();
  bool colour = segment == pc::Video::kColourSegment;
  // The status register lies six ports above the CRT controller's base: 3D4h gives 3DAh.
  uint16_t status_port = static_cast<uint16_t>(video.PeekWord(0, pc::Video::kCrtPortWord) + 6);
  // Rows and columns count from 1 and a cell takes two bytes: row 2, column 7 on page 0 is 160 +
  // 12 = 172. A row of 0 makes the offset negative, which the test in the loop catches.
  long offset = (pos.row - 1) * 160L + (pos.col - 1) * 2L + page * static_cast<long>(pc::Video::kPageBytes);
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
      // Character in the low byte, attribute in the high one: 'A' with attribute 7 is 0741h.
      // Without the uint8_t cast a line character such as C4h could be sign-extended over the
      // attribute.
      auto cell = static_cast<uint16_t>(static_cast<uint8_t>(c) | (attr & 0xFF) << 8);
      video.PokeWord(segment, static_cast<uint32_t>(offset), cell);
    }
    // Advances past skipped cells too, so the rest of the text keeps its place.
    offset += 2;
  }
}

void Console::MoveCursor(ScreenPos pos) { machine_.video.SetCursor(pos.row, pos.col); }

void Console::DrawBox(std::string_view ttllbbrr) {
  errors_.Checkpoint(3004);
  // Pairs of row and column: "05472580" is top 5, left 47, bottom 25, right 80.
  int top = TwoDigits(ttllbbrr, 0), left = TwoDigits(ttllbbrr, 2);
  int bottom = TwoDigits(ttllbbrr, 4), right = TwoDigits(ttllbbrr, 6);
  // For left 47 and right 80 this is 32 characters. A negative count would turn into a huge
  // size_t, hence the floor of 0.
  std::string line(static_cast<size_t>(std::max(right - left - 1, 0)), kHorizontal);
  PrintAt("\xDA" + line + "\xBF", {top, left});
  for (int row = top + 1; row < bottom; ++row) {
    PrintAt(std::string(1, kVertical), {row, left});
    PrintAt(std::string(1, kVertical), {row, right});
  }
  PrintAt("\xC0" + line + "\xD9", {bottom, left});
}

void Console::ShowInMessageArea(int screen_no) {
  errors_.Checkpoint(3011);
  if (MessageAreaScreen > 0) {
    // Fills the inside of the box "19012545", columns 2 to 44, and spares its frame.
    for (int row = 20; row <= 24; ++row) PrintAt(std::string(43, ' '), {row, 2});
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
    for (int row = SelectingNames() ? 19 : 18; row <= 24; ++row) PrintAt(std::string(32, ' '), {row, 48});
    PromptAreaScreen = 0;
  }
  if (screen_no > 0) {
    ShowScreen(screen_no);
    PromptAreaScreen = screen_no;
  }
}

// Rows 8 to 24 take in the prompt area's rows as well, so clearing here wipes a prompt too, while
// PromptAreaScreen keeps its value.
void Console::ShowInMultiUseArea(int screen_no) {
  errors_.Checkpoint(3013);
  if (MultiUseScreen > 0) {
    for (int row = 8; row <= 24; ++row) PrintAt(std::string(32, ' '), {row, 48});
    MultiUseScreen = 0;
  }
  if (screen_no > 0) {
    ShowScreen(screen_no);
    MultiUseScreen = screen_no;
  }
}

// Blanks the rows whatever is shown and leaves PromptAreaScreen as it is, unlike
// ShowInPromptArea(0).
void Console::ClearPromptRows() {
  errors_.Checkpoint(3006);
  for (int row = 22; row <= 24; ++row) PrintAt(std::string(32, ' '), {row, 48});
}

void Console::ShowFileName(std::string_view file_name) {
  errors_.Checkpoint(3010);
  // Right-aligns the name in 15 columns: 12 characters get 3 blanks in front. A longer name is
  // printed whole and runs on to the right.
  std::string shown(file_name.size() < 15 ? 15 - file_name.size() : 0, ' ');
  shown += file_name;
  PrintAt(shown, {18, 30});
}

void Console::ShowRecordCount(int count) {
  errors_.Checkpoint(3015);
  std::string text = NumberText(count) + " RECORDS ";
  if (text.size() < 16) text.insert(0, 16 - text.size(), ' ');
  PrintAt(text, {23, 15}, Shade::kInverse);
  PromptAreaScreen = 999;
  // A running count is shown while the program works.
  machine_.video.Present();
}

void Console::ShowCurrentRecord(const NameRecord& record, bool adding, int name_count, int current_line) {
  errors_.Checkpoint(3016);
  for (int line = 1; line <= 8; ++line) PrintAt(PadTo(record.Line(line), 30), {7 + line, 14});
  PrintAt(PadTo(record.Line(9), 5), {16, 14});
  char number[16];
  if (adding) {
    std::snprintf(number, sizeof number, "(%04d)", name_count + 1);
  } else if (!TrimTrailingBlanks(record.Line(1)).empty()) {
    std::snprintf(number, sizeof number, "(%04d)", current_line);
  } else {
    // Six blanks cover a four-digit number with its parentheses.
    std::snprintf(number, sizeof number, "      ");
  }
  PrintAt(number, {18, 2});
}

// Clears the caller's record, not just the display, so anything still needed from it must be saved
// first.
void Console::ShowLineNumbers(NameRecord& record) {
  errors_.Checkpoint(3015);
  record.Clear();
  ShowCurrentRecord(record, false, 0, 0);
  for (int line = 1; line <= 9; ++line) PrintAt(" " + std::to_string(line), {7 + line, 2});
}

void Console::ClearLineNumbers() {
  errors_.Checkpoint(3020);
  for (int row = 8; row <= 16; ++row) PrintAt("  ", {row, 3});
}

void Console::ApplyColours() {
  errors_.Checkpoint(3007);
  // Text 14 on background 1 gives 30 (1Eh), and inverse 6 * 16 + 1 = 97 (61h). The % 8 drops the
  // bright bit, which as part of the background would land on the attribute's blink bit.
  NormalAttr = BackColour * 16 + TextColour;
  InverseAttr = (TextColour % 8) * 16 + BackColour;
  machine_.video.SetBorder(BackColour);
  ClearScreen();
}

void Console::ClearScreen() { machine_.video.Clear(static_cast<uint8_t>(NormalAttr)); }

void Console::DrawMainScreen(std::string_view version, std::string_view file_name) {
  errors_.Checkpoint(3019);
  ClearScreen();
  DrawBox("01010380");
  PrintAt("ORVANEL          Version " + std::string(version), {2, 7});
  DrawBox("05011745");
  DrawBox("19012545");
  DrawBox("05472580");
  // The dividers come after the boxes because their end pieces replace the box sides on row 7.
  PrintAt("\xC3" + std::string(43, kHorizontal) + "\xB4", {7, 1});
  PrintAt("\xC3" + std::string(32, kHorizontal) + "\xB4", {7, 47});
  PrintAt("NAME EDITING AREA", {6, 14});
  PrintAt("MULTI-USE AREA", {6, 56});
  ShowScreen(screen::kNameLines);
  ShowFileName(file_name);
}

void Console::ShowTitle(std::string_view version) {
  errors_.Checkpoint(3014);
  ClearScreen();
  std::string ground;
  for (int i = 0; i < 32; ++i) ground += "/\\";
  PrintAt(ground, {22, 7});
  for (int row = 21; row >= 11; --row) PrintAt("\xB1\xB1", {row, 39});
  DrawBox("06231047");
  // Drawn after the box, so that it replaces the box's top edge at column 44.
  for (int row = 9; row >= 6; --row) PrintAt("\xBA", {row, 44});
  PrintAt("\xDB\xDB\xDB", {5, 42});
  TypeOut("ORVANEL", {7, 28});
  TypeOut(" " + std::string(version), {9, 37});
  PrintAt(std::string(10, kHorizontal), {10, 48});
  PrintAt("/", {11, 57});
  PrintAt("Press <Spacebar> to Continue", {24, 31});
  // The drawing above may have left the cursor elsewhere; the prompt ends in column 58.
  MoveCursor({24, 60});
  machine_.video.SetCursorVisible(true);
  WaitAnyKey();
}

// `text` must not view MessageLine, which each PrintAt replaces.
void Console::TypeOut(std::string_view text, ScreenPos pos) {
  errors_.Checkpoint(3018);
  for (char c : text) {
    PrintAt(std::string(1, c), pos);
    ++pos.col;
    Delay(0.05);
  }
}

pc::Key Console::WaitAnyKey() { return machine_.keyboard.WaitKey(); }

}  // namespace orvanel
