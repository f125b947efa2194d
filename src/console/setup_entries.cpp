#include "console/setup_entries.h"

#include <algorithm>

#include "core/text.h"

namespace orvanel {

namespace {

// Where the entry loop stands between two attempts.
struct EntryLoop {
  explicit EntryLoop(int first) : entry(first) {}

  int entry;
  int last_key = key::kAccept;
  // The box shown about the last attempt stays for the next one.
  bool keep_box = false;
  // A silent refusal edits the text as typed without making it the value.
  std::optional<std::string> edit_text;
};

std::string& ValueOf(const SetupScreen& screen, int entry) {
  return screen.values[static_cast<size_t>(entry - 1)];
}

int LastEntry(const SetupScreen& screen) { return static_cast<int>(screen.fields.size()); }

EntryVerdict Finish(const SetupScreen& screen) {
  return screen.finish ? screen.finish() : EntryVerdict::Accepted();
}

// Passes over an entry not to be edited now, in the direction the last one
// was left; true when that ends the entries.
bool PassOver(const SetupScreen& screen, EntryLoop& loop) {
  const int next = loop.last_key == key::kUp ? loop.entry - 1 : loop.entry + 1;
  if (next <= LastEntry(screen)) {
    loop.entry = std::clamp(next, 1, LastEntry(screen));
    return false;
  }
  const EntryVerdict verdict = Finish(screen);
  if (verdict.kind == EntryVerdict::Kind::kAccepted) return true;
  // The last entry cannot be edited now: back to the one named, or the one
  // before.
  loop.entry = verdict.next_entry != 0 ? verdict.next_entry : std::max(loop.entry - 1, 1);
  loop.keep_box = true;
  return false;
}

// Edits the entry's field, starting from text.
FileNameAnswer AskEntry(Console& console, const SetupField& field, const std::string& text) {
  console.ShowInPromptArea(field.help_box);
  // The field edits its text unseen: what it starts from is drawn first,
  // so that the value edited again after a refusal is the one shown.
  console.PrintAt(PadTo(text, static_cast<size_t>(field.width)), field.pos);
  if (field.file_name) return console.EditFileName(field.pos, text);
  FileNameAnswer given;
  const FieldAnswer edited = console.EditField({.pos = field.pos, .width = field.width, .text = text});
  given.end_key = edited.key;
  given.typed = edited.text;
  given.name = TrimUpper(given.typed);
  return given;
}

// Where the key that left an accepted entry goes; true when it ends the
// entries.
bool MoveOn(Console& console, const SetupScreen& screen, const FileNameAnswer& given, EntryLoop& loop) {
  const int last = LastEntry(screen);
  switch (given.end_key) {
    case key::kAccept: {
      if (loop.entry < last) {
        ++loop.entry;
        break;
      }
      const EntryVerdict verdict = Finish(screen);
      if (verdict.kind == EntryVerdict::Kind::kAccepted) return true;
      if (verdict.next_entry != 0) loop.entry = verdict.next_entry;
      loop.keep_box = true;
      break;
    }
    case key::kDown:
      if (loop.entry == last && screen.beep_at_ends) console.ErrorBeep();
      loop.entry = std::min(loop.entry + 1, last);
      break;
    case key::kUp:
      if (loop.entry == 1 && screen.beep_at_ends) console.ErrorBeep();
      loop.entry = std::max(loop.entry - 1, 1);
      break;
    default:
      if (screen.refusal == SetupScreen::Refusal::kTypedWithErrorSound) {
        ValueOf(screen, loop.entry) = given.typed;
        console.ErrorBeep();
      }
      break;
  }
  return false;
}

// The screen's rule applied to the answer given, and the answer taken or
// refused; true when it ends the entries.
bool TakeAnswer(Console& console, ErrorState& errors, const SetupScreen& screen, const FileNameAnswer& given,
                EntryLoop& loop) {
  const EntryVerdict verdict = screen.examine(loop.entry, given.name, given.typed);
  if (verdict.kind == EntryVerdict::Kind::kAskAgain) {
    if (verdict.keep_typed) ValueOf(screen, loop.entry) = given.typed;
    if (verdict.next_entry != 0) loop.entry = verdict.next_entry;
    loop.keep_box = true;
    return false;
  }
  if (verdict.kind == EntryVerdict::Kind::kRejected) {
    if (screen.refusal == SetupScreen::Refusal::kTypedWithErrorSound) {
      ValueOf(screen, loop.entry) = given.typed;
      console.ErrorBeep();
    } else {
      loop.edit_text = given.typed;
    }
    return false;
  }
  if (screen.accepted_checkpoint != 0) errors.Checkpoint(screen.accepted_checkpoint);
  ValueOf(screen, loop.entry) = given.name;
  return MoveOn(console, screen, given, loop);
}

}  // namespace

void ShowEntryValues(Console& console, std::span<const SetupField> fields, std::span<const std::string> values) {
  for (size_t i = 0; i < fields.size() && i < values.size(); ++i) console.PrintAt(values[i], fields[i].pos);
}

bool EditSetupEntries(Console& console, ErrorState& errors, const SetupScreen& screen, int first) {
  EntryLoop loop(first);
  for (;;) {
    if (errors.ErrFlag > 0) {
      errors.ErrFlag = 0;
    } else if (!loop.keep_box) {
      console.ShowInMessageArea(screen::kNone);
    }
    loop.keep_box = false;
    if (screen.skip && screen.skip(loop.entry)) {
      if (PassOver(screen, loop)) return true;
      continue;
    }
    const std::string text = loop.edit_text.value_or(ValueOf(screen, loop.entry));
    loop.edit_text.reset();
    const FileNameAnswer given = AskEntry(console, screen.fields[static_cast<size_t>(loop.entry - 1)], text);
    if (given.end_key == key::kEsc) return false;
    loop.last_key = given.end_key;
    if (TakeAnswer(console, errors, screen, given, loop)) return true;
  }
}

}  // namespace orvanel
