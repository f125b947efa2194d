/*
 * Runs a simple line terminal over the video, keyboard and speaker of the machine, taking its
 * colour from the console at each write. Questions all go through Ask, which echoes and edits keys
 * until Enter; the numeric forms pass its line on to WholeNumber.
 */
#include "diagnostics/line_screen.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/text.h"

namespace orvanel {

namespace {

constexpr uint8_t kEnterChar = 13;
constexpr uint8_t kBackspaceChar = 8;
constexpr uint8_t kEscChar = 27;
constexpr uint8_t kDeleteChar = 127;

}  // namespace

int WholeNumber(std::string_view line) {
  constexpr double kLowest = std::numeric_limits<int16_t>::min();
  constexpr double kHighest = std::numeric_limits<int16_t>::max();
  // Clamped while still a double, since converting one too large for an int is undefined; 40000
  // becomes 32767.
  return static_cast<int>(std::clamp(WholeValue(line), kLowest, kHighest));
}

// The result is a view into the caller's text and must not outlive it. "  12 " gives first 2, last
// 3 and so length 2.
std::string_view TrimBlanks(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

void LineScreen::Clear() { console_.ClearScreen(); }

void LineScreen::MoveTo(int row, int column) { machine_.video.SetCursor(row, column); }

void LineScreen::Write(std::string_view text) {
  machine_.video.TtyWrite(text, static_cast<uint8_t>(console_.NormalAttr));
}

void LineScreen::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

// The cursor shows just while a key is awaited.
pc::Key LineScreen::WaitKey() {
  pc::Video& video = machine_.video;
  video.SetCursorVisible(true);
  pc::Key key = machine_.keyboard.WaitKey();
  video.SetCursorVisible(false);
  return key;
}

std::string LineScreen::Ask(std::string_view prompt) {
  pc::Video& video = machine_.video;
  Write(prompt);
  Write("? ");
  // Read after the prompt is written, so `first` is where the answer begins.
  const int row = video.CursorRow();
  const int first = video.CursorColumn();
  // With 80 columns and `first` at 11, room is 69: the text ends at column 79 and the cursor rests
  // on 80. Staying on one row keeps `row` valid for take_back.
  const auto room = static_cast<size_t>(std::max(pc::Video::kColumns - first, 0));
  const auto attr = static_cast<uint8_t>(console_.NormalAttr);
  std::string typed;
  // Takes back the last `count` characters from the screen and the line.
  auto take_back = [&](size_t count) {
    for (; count > 0; --count) {
      // Shortening first makes the new size the offset of the cell to blank: "ABC" from column 11
      // leaves size 2, so column 13 is cleared.
      typed.pop_back();
      video.PutCell(row, first + static_cast<int>(typed.size()), ' ', attr);
    }
    video.SetCursor(row, first + static_cast<int>(typed.size()));
  };
  for (;;) {
    const pc::Key key = WaitKey();
    if (key.Extended()) continue;
    const uint8_t c = key.character;
    if (c == kEnterChar) {
      WriteLine();
      return typed;
    }
    if (c == kBackspaceChar) {
      if (!typed.empty()) take_back(1);
    } else if (c == kEscChar) {
      take_back(typed.size());
    } else if (c >= ' ' && c != kDeleteChar && typed.size() < room) {
      typed.push_back(static_cast<char>(c));
      Write(std::string_view(&typed.back(), 1));
    }
  }
}

int LineScreen::AskNumber(std::string_view prompt) { return WholeNumber(Ask(prompt)); }

int LineScreen::AskNumberAt(int row, int column, std::string_view prompt) {
  const auto attr = static_cast<uint8_t>(console_.NormalAttr);
  for (int c = column; c <= pc::Video::kColumns; ++c) machine_.video.PutCell(row, c, ' ', attr);
  MoveTo(row, column);
  return AskNumber(prompt);
}

void LineScreen::Bell() { machine_.speaker.Bell(); }

}  // namespace orvanel
