#include "shell/fix_file_index.h"

#include <optional>
#include <string>

#include "core/text.h"

namespace orvanel {

namespace {

constexpr FileNamePrompt kFixPrompt{"", {}, "FILE TO FIX: ", {23, 49}, 0};

// The question and the file name; no value when the user leaves.
std::optional<std::string> AskFileToFix(Console& console, ErrorState& errors, NameFile& names) {
  for (;;) {
    // Do you want to do this now (Y/N)? The answer is edited on the box's N.
    console.AttentionBeep();
    console.ShowInMessageArea(screen::kFixQuestion);
    const FieldAnswer given = console.EditField({.pos = {24, 39}, .width = 1, .text = "N"});
    const int answer_key = given.key;
    if (answer_key != key::kAccept && answer_key != key::kEsc) continue;
    // Whichever of Enter and Esc left the field, the text is the answer.
    const std::string answer = UpperLetters(given.text);
    if (answer != "Y") {
      if (answer == "N" || answer_key == key::kEsc) return std::nullopt;
      console.ErrorBeep();
      continue;
    }

    for (;;) {
      errors.Checkpoint(4007);
      console.ClearPromptRows();
      const FileNameAnswer name = console.AskFileName(kFixPrompt, names.FileName.substr(0, 2));
      if (name.end_key == key::kEsc) return std::nullopt;
      if (!name.Accepted()) break;  // the question again
      if (!name.LongEnough()) {
        console.ErrorBeep();
        continue;
      }
      return name.name;
    }
  }
}

// Every fix ends here: its failure reported, or the message-area box not
// kept for the next prompt.
void EndFix(Console& console, ErrorState& errors) {
  errors.Checkpoint(4010);
  if (errors.ErrFlag > 1) {
    console.ReportError();
  } else {
    console.KeepMessage = false;
  }
}

}  // namespace

void FixFileIndex(Console& console, ErrorState& errors, NameFile& names) {
  // Only a failure of this fix is reported at its end, not one left over
  // from an earlier choice.
  errors.ErrFlag = 0;
  if (std::optional<std::string> name = AskFileToFix(console, errors, names)) names.RebuildAndStore(*name);
  EndFix(console, errors);
}

void EndRefusedFix(Console& console, ErrorState& errors) {
  errors.ErrFlag = 0;
  EndFix(console, errors);
}

}  // namespace orvanel
