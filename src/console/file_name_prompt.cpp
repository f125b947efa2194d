/*
 * Asks for a file name in a 14-column field. AskFileName prints the texts and works out where the
 * label ends; EditFileName runs EditField there and derives the name from the field, keeping the
 * untrimmed text in `typed`.
 */
#include <string>

#include "console/console.h"
#include "core/text.h"

namespace orvanel {

FileNameAnswer Console::AskFileName(const FileNamePrompt& prompt, std::string_view offered) {
  if (!prompt.heading.empty()) PrintAt(prompt.heading, prompt.heading_pos);
  std::string line(prompt.label);
  line += offered;
  // The offered text must be on screen before editing, because EditField does not draw a field
  // that is not fresh.
  PrintAt(line, prompt.label_pos);
  const ScreenPos field{prompt.label_pos.row, prompt.label_pos.col + static_cast<int>(prompt.label.size())};
  if (prompt.checkpoint != 0) errors_.Checkpoint(prompt.checkpoint);
  return EditFileName(field, offered, prompt.upper_case);
}

FileNameAnswer Console::EditFileName(ScreenPos pos, std::string_view offered, bool upper_case) {
  // The cursor starts after the drive and colon.
  constexpr int kAfterDrive = 3;
  const FieldAnswer field =
      EditField({.pos = pos, .width = kFileNameWidth, .text = std::string(offered), .cursor = kAfterDrive});
  FileNameAnswer answer;
  answer.end_key = field.key;
  answer.typed = field.text;
  answer.name = upper_case ? TrimUpper(field.text) : std::string(TrimTrailingBlanks(field.text));
  return answer;
}

}  // namespace orvanel
