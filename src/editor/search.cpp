#include "core/text.h"
#include "editor/name_editor.h"
#include "namefile/keys.h"

namespace orvanel {

void NameEditor::SearchName() {
  // Find needs a name to land on.
  if (index_.NameCount == 0) {
    console_.ErrorBeep();
    return;
  }
  int result_box = 0;
  for (;;) {
    errors_.Checkpoint(4032);
    console_.ShowInMessageArea(screen::kSearch);
    const FieldAnswer typed = console_.EditField({.pos = {22, 27}, .width = 10, .fresh = true});
    if (typed.key == key::kEsc) break;
    if (typed.key != key::kAccept) continue;
    const std::string typed_key = TrimUpper(typed.text);
    if (typed_key == " ") break;  // nothing typed
    // As keys hold letters: "marti" and "martí" both find Martínez.
    std::string search_key = KeyLetters(typed_key).substr(0, 5);

    index_.WantedOrder = IndexOrder::kAlpha;
    index_.SortIndex(SortingNotice(console_));
    // The name found is fetched again as the next name shown.
    next_fetch_ = FetchOp::kFind;
    names_.FetchName(FetchOp::kFind, search_key);
    // A file stored before keys held accented letters as their base
    // capitals keeps its old keys, in their old order, until a name is
    // changed or the index is rebuilt: its keys are compared as keys are
    // made now, so that every name is still found.
    auto begins_with_key = [&](int line) {
      return KeyLetters(index_.ReadLineAlpha(line)).compare(0, search_key.size(), search_key) == 0;
    };
    if (!begins_with_key(index_.CurrentLine)) {
      for (int line = 1; line <= index_.NameCount; ++line) {
        if (!begins_with_key(line)) continue;
        names_.FetchName(FetchOp::kFind, index_.ReadLineAlpha(line));
        break;
      }
    }
    if (!begins_with_key(index_.CurrentLine)) {
      result_box = screen::kNoExactMatch;
    } else if (index_.CurrentLine < index_.NameCount && begins_with_key(index_.CurrentLine + 1)) {
      result_box = screen::kMultipleMatches;
    }
    break;
  }
  if (result_box != 0) {
    console_.ErrorBeep();
    console_.ShowInMessageArea(result_box);
  } else {
    console_.ShowInMessageArea(screen::kNone);
    console_.KeepMessage = false;
  }
}

}  // namespace orvanel
