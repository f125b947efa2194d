#include "console/setup_entries.h"

#include <algorithm>

#include "console/text.h"

namespace orvanel {

void ShowEntryValues(Console& console, std::span<const SetupField> fields, std::span<const std::string> values) {
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i)
    console.PrintAt(values[i], fields[i].row * 100 + fields[i].column);
}

bool EditSetupEntries(Console& console, ErrorState& errors, const SetupScreen& screen, int first) {
  const int last = static_cast<int>(screen.fields.size());
  auto value = [&](int entry) -> std::string& { return screen.values[static_cast<size_t>(entry - 1)]; };
  const bool loud = screen.refusal == SetupScreen::Refusal::kTypedWithErrorSound;

  int entry = first;
  int last_key = key::kAccept;
  bool keep_box = false;
  // A silent refusal edits the text as typed without making it the value.
  std::optional<std::string> edit_text;
  for (;;) {
    if (errors.ErrFlag > 0) {
      errors.ErrFlag = 0;
    } else if (!keep_box) {
      console.ShowInMessageArea(screen::kNone);
    }
    keep_box = false;
    if (screen.skip && screen.skip(entry)) {
      const int next = last_key == key::kUp ? entry - 1 : entry + 1;
      if (next > last) {
        EntryVerdict verdict = screen.finish ? screen.finish() : EntryVerdict::Accepted();
        if (verdict.kind == EntryVerdict::Kind::kAccepted) return true;
        // The last entry cannot be edited now: back to the one named, or
        // the one before.
        entry = verdict.next_entry != 0 ? verdict.next_entry : std::max(entry - 1, 1);
        keep_box = true;
        continue;
      }
      entry = std::clamp(next, 1, last);
      continue;
    }
    const SetupField& field = screen.fields[static_cast<size_t>(entry - 1)];
    console.ShowInPromptArea(field.help_box);

    const std::string text = edit_text.value_or(value(entry));
    edit_text.reset();
    // The field edits its text unseen: what it starts from is drawn first,
    // so that the value edited again after a refusal is the one shown.
    console.PrintAt(PadTo(text, static_cast<size_t>(field.width)), field.row * 100 + field.column);
    FileNameAnswer given;
    if (field.file_name) {
      given = console.EditFileName(field.row, field.column, text);
    } else {
      console.FieldText = text;
      console.FieldWidth = -field.width;
      console.FieldCursor = 1;
      console.MoveCursor(field.row, field.column);
      console.FieldInput();
      given.end_key = console.KeyCode;
      given.typed = console.FieldText;
      console.MessageLine = given.typed;
      console.TrimUpper();
      given.name = console.MessageLine;
    }
    const int end_key = given.end_key;
    if (end_key == key::kEsc) return false;
    last_key = end_key;
    const std::string& typed = given.typed;
    const std::string& answer = given.name;

    EntryVerdict verdict = screen.examine(entry, answer, typed);
    if (verdict.kind == EntryVerdict::Kind::kAskAgain) {
      if (verdict.keep_typed) value(entry) = typed;
      if (verdict.next_entry != 0) entry = verdict.next_entry;
      keep_box = true;
      continue;
    }
    if (verdict.kind == EntryVerdict::Kind::kRejected) {
      if (loud) {
        value(entry) = typed;
        console.ErrorBeep();
      } else {
        edit_text = typed;
      }
      continue;
    }

    if (screen.accepted_checkpoint != 0) errors.Checkpoint(screen.accepted_checkpoint);
    value(entry) = answer;
    switch (end_key) {
      case key::kAccept:
        if (entry < last) {
          ++entry;
          break;
        }
        verdict = screen.finish ? screen.finish() : EntryVerdict::Accepted();
        if (verdict.kind == EntryVerdict::Kind::kAccepted) return true;
        if (verdict.next_entry != 0) entry = verdict.next_entry;
        keep_box = true;
        break;
      case key::kDown:
        if (entry == last && screen.beep_at_ends) console.ErrorBeep();
        entry = std::min(entry + 1, last);
        break;
      case key::kUp:
        if (entry == 1 && screen.beep_at_ends) console.ErrorBeep();
        entry = std::max(entry - 1, 1);
        break;
      default:
        if (loud) {
          value(entry) = typed;
          console.ErrorBeep();
        }
        break;
    }
  }
}

}  // namespace orvanel
