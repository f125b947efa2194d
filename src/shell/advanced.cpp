#include <cmath>
#include <optional>
#include <string>

#include "core/text.h"
#include "shell/program.h"

namespace orvanel {

namespace {

constexpr int kHighestTextColour = 15;
constexpr int kHighestBackColour = 7;

// A colour as typed: the nearest whole number of the leading number; a text
// that is no number counts as 0.
int ColourOf(std::string_view text) { return static_cast<int>(std::nearbyint(ReadNumber(text))); }

// An answer at one of the two colour fields.
struct ColourAnswer {
  bool left = false;          // with Esc
  std::optional<int> colour;  // nothing: the answer was empty
};

// A colour number asked for at the field on `row`, starting from `now`.
ColourAnswer AskColour(Console& console, int row, const std::string& now) {
  const FieldAnswer given = console.EditField({.pos = {row, 67}, .width = 3, .text = now, .cursor = 2});
  if (given.key == key::kEsc) return {true, std::nullopt};
  const std::string_view typed = TrimTrailingBlanks(given.text);
  if (typed.empty()) return {};
  return {false, ColourOf(typed)};
}

// The text colour, asked for until it is one or the answer is Esc or empty.
ColourAnswer AskTextColour(Console& console, const std::string& now) {
  for (;;) {
    const ColourAnswer answer = AskColour(console, 23, now);
    if (answer.left || !answer.colour) return answer;
    if (*answer.colour >= 0 && *answer.colour <= kHighestTextColour) return answer;
  }
}

// The background, asked for until it is one, and both colours put in
// force: true; false to start again from the text colour.
bool SetColours(Console& console, int text_colour, const std::string& back_now) {
  for (;;) {
    const ColourAnswer answer = AskColour(console, 24, back_now);
    if (answer.left) return false;
    if (!answer.colour || *answer.colour < 0 || *answer.colour > kHighestBackColour) continue;
    // Text and background may not be the same colour number.
    if (*answer.colour == text_colour) {
      console.ErrorBeep();
      return false;
    }
    console.TextColour = text_colour;
    console.BackColour = *answer.colour;
    return true;
  }
}

}  // namespace

void Program::ToggleBeeps() {
  errors_.Checkpoint(1023);
  std::string text;
  if (console_.BeepsOff == 1) {
    console_.BeepsOff = 0;
    text = "BEEPS TURNED ON";
    console_.AttentionBeep();
  } else {
    console_.BeepsOff = 1;
    text = "BEEPS TURNED OFF";
  }
  // The shorter text covers the longer one.
  console_.PrintAt(text + "     ", {22, 14});
  // The next message area clear takes it away, but not the next prompt.
  console_.MessageAreaScreen = 1;
  console_.KeepMessage = true;
  SaveSettings();
}

void Program::ColoursFromMenu() {
  errors_.Checkpoint(1022);
  ChangeColours();
  // The colours in force are applied and kept however the dialog ended.
  console_.ApplyColours();
  console_.DrawMainScreen(VersionText, names_->FileName);
  SaveSettings();
}

void Program::ChangeColours() {
  errors_.Checkpoint(3005);
  for (;;) {
    console_.ClearPromptRows();
    console_.ShowScreen(screen::kColourFields);
    const std::string text_now = NumberText(console_.TextColour);
    const std::string back_now = NumberText(console_.BackColour);
    console_.PrintAt(text_now, {23, 67});
    console_.PrintAt(back_now, {24, 67});

    const ColourAnswer text = AskTextColour(console_, text_now);
    if (text.left) return;
    if (!text.colour) continue;  // from the top
    if (SetColours(console_, *text.colour, back_now)) return;
  }
}

void Program::SaveSettings() {
  // The change holds for this run either way; a settings file that could
  // not be written is said, so that nobody counts on it at the next start.
  if (configuration_->SaveConfiguration() != 0) console_.ReportError();
}

}  // namespace orvanel
