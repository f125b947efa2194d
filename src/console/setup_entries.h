#pragma once

#include <functional>
#include <span>
#include <string>

#include "console/console.h"
#include "core/errors.h"

namespace orvanel {

// How one entry of a set-up screen is edited: its input width, where the
// field stands, and its help box in the prompt area (screen::kNone clears
// the area). A file-name entry is edited as every file name is.
struct SetupField {
  int width;
  ScreenPos pos;
  int help_box = screen::kNone;
  bool file_name = false;
};

// What a set-up's rules make of the answer given for an entry.
struct EntryVerdict {
  enum class Kind {
    kAccepted,  // the answer becomes the entry's value; the ending key moves on
    kRejected,  // refused as the screen refuses (see SetupScreen::refusal)
    kAskAgain,  // the rule has shown its own box, which stays: edit again
  };
  Kind kind = Kind::kAccepted;
  // kAskAgain: the entry to edit next (0: the same one), and whether the
  // text as typed becomes its value (else the value it had is edited).
  int next_entry = 0;
  bool keep_typed = false;

  static EntryVerdict Accepted() { return {}; }
  static EntryVerdict Rejected() { return {Kind::kRejected}; }
  static EntryVerdict AskAgain(int next_entry = 0, bool keep_typed = false) {
    return {Kind::kAskAgain, next_entry, keep_typed};
  }
};

// A set-up screen as its entry loop sees it. Entries are numbered from 1.
struct SetupScreen {
  // How a refused answer is treated: a rejected one, or one left with a key
  // other than Enter or a cursor key up or down.
  enum class Refusal {
    // The text as typed becomes the value and the error sounds.
    kTypedWithErrorSound,
    // No sound: a rejected entry keeps its value and its typed text is
    // edited again; an accepted one left with another key is edited again.
    kSilent,
  };

  std::span<const SetupField> fields;
  std::span<std::string> values;  // the entries' texts, owned by the caller
  Refusal refusal = Refusal::kTypedWithErrorSound;
  // Cursor-up on the first entry and cursor-down on the last one sound the
  // error (the entry stays); otherwise they stay silently.
  bool beep_at_ends = false;
  int accepted_checkpoint = 0;  // recorded for every accepted entry; 0 for none
  // An entry not to be edited now; the loop passes over it in the
  // direction the last entry was left. Passing over the last entry going
  // forward ends the entries as Enter on it would (finish is asked).
  std::function<bool(int entry)> skip;
  // The rule of each entry, given the answer trimmed and upper-cased and
  // the text as typed.
  std::function<EntryVerdict(int entry, const std::string& answer, const std::string& typed)> examine;
  // Asked when the last entry is accepted with Enter; kAccepted ends the
  // loop, kAskAgain goes back to an entry with the box it showed.
  std::function<EntryVerdict()> finish;
};

// Each entry's value at its field.
void ShowEntryValues(Console& console, std::span<const SetupField> fields, std::span<const std::string> values);

// The set-up screen's entry loop: edits the entries from `first` on, with
// Enter and the cursor keys moving between them, until the last one is
// accepted with Enter (true) or Esc leaves (false). A box shown about an
// attempt stays in the message area for the next one.
bool EditSetupEntries(Console& console, ErrorState& errors, const SetupScreen& screen, int first = 1);

}  // namespace orvanel
