#include <cmath>
#include <string>

#include "console/text.h"
#include "shell/program.h"

namespace orvanel {

namespace {

constexpr int kHighestTextColour = 15;
constexpr int kHighestBackColour = 7;

// A colour as typed: the nearest whole number of the leading number; a text
// that is no number counts as 0.
int ColourOf(std::string_view text) { return static_cast<int>(std::nearbyint(ReadNumber(text))); }

}  // namespace

void Program::ToggleBeeps() {
  errors_.Checkpoint(1023);
  if (console_.BeepsOff == 1) {
    console_.BeepsOff = 0;
    console_.MessageLine = "BEEPS TURNED ON";
    console_.AttentionBeep();
  } else {
    console_.BeepsOff = 1;
    console_.MessageLine = "BEEPS TURNED OFF";
  }
  // The shorter text covers the longer one.
  console_.MessageLine += "     ";
  console_.MessagePos = 2214;
  console_.PrintAt();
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
    console_.PrintAt(text_now, 2367);
    console_.PrintAt(back_now, 2467);

    int text_colour = 0;
    for (;;) {
      console_.MoveCursor(23, 67);
      console_.FieldWidth = -3;
      console_.FieldCursor = 2;
      console_.FieldText = text_now;
      console_.FieldInput();
      if (console_.KeyCode == key::kEsc) return;
      console_.MessageLine = console_.FieldText;
      console_.TrimText();
      if (console_.MessageLine.empty()) break;  // from the top
      text_colour = ColourOf(console_.MessageLine);
      if (text_colour >= 0 && text_colour <= kHighestTextColour) break;
    }
    if (console_.MessageLine.empty()) continue;

    for (;;) {
      console_.MoveCursor(24, 67);
      console_.FieldWidth = -3;
      console_.FieldCursor = 2;
      console_.FieldText = back_now;
      console_.FieldInput();
      if (console_.KeyCode == key::kEsc) break;  // from the top
      console_.MessageLine = console_.FieldText;
      console_.TrimText();
      if (console_.MessageLine.empty()) continue;
      const int back_colour = ColourOf(console_.MessageLine);
      if (back_colour < 0 || back_colour > kHighestBackColour) continue;
      // Text and background may not be the same colour number.
      if (back_colour == text_colour) {
        console_.ErrorBeep();
        break;  // from the top
      }
      console_.TextColour = text_colour;
      console_.BackColour = back_colour;
      return;
    }
  }
}

void Program::SaveSettings() {
  // The change holds for this run either way; a settings file that could
  // not be written is said, so that nobody counts on it at the next start.
  if (configuration_->SaveConfiguration() != 0) console_.ReportError();
}

}  // namespace orvanel
