#include "editor/name_editor.h"

#include <algorithm>

#include "core/text.h"
#include "namefile/keys.h"

namespace orvanel {

namespace {

constexpr int kFirstFieldRow = 8;
constexpr int kFieldColumn = 14;
constexpr ScreenPos kMarkerPos{18, 17};  // "  SELECTED  ", 12 columns

}  // namespace

NameEditor::NameEditor(const Context& context, PrintControl& printing, Selection& selection)
    : Feature(context), printing_(printing), selection_(selection) {}

int NameEditor::FieldWidthOf(int line) { return line <= 4 ? 30 : line <= 8 ? 25 : 4; }

void NameEditor::EditNames(Start start) {
  errors_.Checkpoint(5006);
  index_.WantedOrder = IndexOrder::kAlpha;
  index_.SortIndex(SortingNotice(console_));
  console_.ShowInMessageArea(screen::kEditingKeys);
  next_fetch_ = FetchOp::kCurrent;
  if (start == Start::kAdding) AddMode = 1;
  // With no live name there is nothing to fetch: the editor starts by adding,
  // so no name is ever read or written through a line that holds none.
  if (index_.NameCount == 0) AddMode = 1;
  if (index_.CurrentLine < 1) index_.CurrentLine = 1;
  if (index_.CurrentLine > index_.NameCount && index_.NameCount > 0) index_.CurrentLine = index_.NameCount;

  Step step = Step::kNextName;
  while (step != Step::kLeave) {
    if (step == Step::kNextName && !NextName()) break;
    LineLoop();
    step = FinishTheName();
  }
  Leave();
}

bool NameEditor::NextName() {
  errors_.Checkpoint(5007);
  RecordChanged = 0;
  for (;;) {
    if (AddMode == 0) {
      // Adding ended (or could not start) on a file without names: nothing
      // is left to show, so the editor ends.
      if (index_.NameCount == 0) {
        if (hold_box_) {
          names_.CurrentRecord.Clear();  // a name that did not go in is not shown as there
          console_.ShowCurrentRecord(names_.CurrentRecord, false, 0, 0);
          HoldTheBox();
        }
        return false;
      }
      // A find after a name was written looks for the key of the name
      // fetched last.
      names_.FetchName(next_fetch_, next_fetch_ == FetchOp::kFind ? names_.SearchKey : std::string());
      break;
    }
    ShowRoomToAdd();
    if (errors_.ErrFlag == 0) {
      names_.CurrentRecord.Clear();
      break;
    }
    console_.ReportError();
    EndForAFault();
  }
  if (selection_.Selecting()) {
    // CurrentLine still points at the name shown before a new one: its mark
    // is not the new name's.
    if (AddMode == 1) {
      console_.PrintAt(std::string(12, ' '), kMarkerPos);
    } else {
      selection_.MarkSelection(SelectRequest::kShowMarker);
    }
  }
  console_.ShowCurrentRecord(names_.CurrentRecord, AddMode == 1, index_.NameCount, index_.CurrentLine);
  if (hold_box_) HoldTheBox();
  EditLine = 1;
  field_cursor_ = 1;
  return true;
}

void NameEditor::LineLoop() {
  for (;;) {
    if (console_.KeepMessage) {
      console_.KeepMessage = false;
    } else if (AddMode == 0 && console_.MessageAreaScreen != screen::kEditingKeys) {
      console_.ShowInMessageArea(screen::kEditingKeys);
    }
    if (LineKey(EditTheLine())) return;
  }
}

int NameEditor::EditTheLine() {
  const int width = FieldWidthOf(EditLine);
  const int row = EditLine + kFirstFieldRow - 1;
  std::string& slot = names_.CurrentRecord.Line(EditLine);
  const FieldAnswer edited = console_.EditField({.pos = {row, kFieldColumn},
                                                 .width = width,
                                                 .text = slot.substr(0, static_cast<size_t>(width)),
                                                 .cursor = std::min(field_cursor_, width),
                                                 .restore_on_esc = true});
  field_cursor_ = edited.cursor;
  if (edited.changed) {
    RecordChanged = 1;
    slot = PadTo(edited.text, static_cast<size_t>(width));
  }
  if (edited.key != key::F(2)) return edited.key;

  // The same line of the name left last; the name counts as changed.
  // That name may be one a damaged file gave, never written since: its
  // line comes without the control characters no line may hold.
  std::string copied = names_.SavedRecord.Line(EditLine);
  ReplaceControlCharacters(copied);
  slot = PadTo(copied, static_cast<size_t>(width));
  RecordChanged = 1;
  console_.PrintAt(slot, {row, kFieldColumn});
  field_cursor_ = 1;
  console_.InsertMode = 0;
  return key::kAccept;
}

bool NameEditor::LineKey(int code) {
  switch (code) {
    case key::kAccept:
      if (EditLine == 9) {
        LastKey = key::kAccept;
        return true;
      }
      ++EditLine;
      field_cursor_ = 1;
      return false;
    case key::kUp:
      if (EditLine > 1) --EditLine;
      return false;
    case key::kDown:
      if (EditLine < 9) ++EditLine;
      return false;
    case key::kHome:
      EditLine = 1;
      return false;
    case key::kEnd:
      EditLine = 9;
      return false;
    case key::F(5):
      printing_.PrintRecord(names_.CurrentRecord);
      return false;
    case key::F(7):
    case key::F(8):
      if (selection_.Selecting() && AddMode == 0) {
        selection_.MarkSelection(code == key::F(7) ? SelectRequest::kSelect : SelectRequest::kDeselect);
        selection_.MarkSelection(SelectRequest::kShowMarker);
      }
      return false;
    case key::kPgUp:
    case key::kPgDn:
    case key::F(1):
    case key::F(3):
    case key::F(4):
    case key::kEsc:
      LastKey = code;
      return true;
    default:  // Left or Right at the field's ends, the other function keys
      return false;
  }
}

NameEditor::Step NameEditor::FinishTheName() {
  int key_pressed = LastKey;
  if (AddMode == 1 && TrimTrailingBlanks(names_.CurrentRecord.Line(1)).empty()) {
    // A new name without a NAME is not written, whatever the key: adding
    // ends, on the first name; in a file still without names, so does the
    // editor.
    index_.CurrentLine = 0;
    if (index_.NameCount == 0) return Step::kLeave;
    return Navigate(key::kPgDn);
  }
  bool write_failed = false;
  if (RecordChanged == 1 && key_pressed != key::F(3)) {
    // Keys typed are never control characters, but a line the name came
    // with from a damaged file may hold some: none is written back.
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line)
      ReplaceControlCharacters(names_.CurrentRecord.Line(line));
    names_.CurrentRecord.Line(12) = MakeAlphaKey(names_.CurrentRecord);
    names_.CurrentRecord.Line(13) = MakeZipKey(names_.CurrentRecord);
    next_fetch_ = FetchOp::kFind;
    errors_.ErrFlag = 0;
    // A failed write has shown its box and left the file's name and the
    // index as they were.
    write_failed = names_.WriteName(AddMode == 1 ? WriteKind::kAdd : WriteKind::kChange) != 0;
  }
  const bool keep_unwritten = RecordChanged == 0 && unwritten_ && names_.SavedRecord == *unwritten_;
  if (!keep_unwritten) names_.SavedRecord = names_.CurrentRecord;
  if (RecordChanged == 1) unwritten_.reset();
  if (write_failed) {
    // Whatever the key, the work on this name ends here.
    unwritten_ = names_.CurrentRecord;
    EndForAFault();
    return Step::kNextName;
  }

  bool adding = AddMode == 1;
  switch (key_pressed) {
    case key::kAccept:
      return adding ? Step::kNextName : Navigate(key::kPgDn);
    case key::F(1):
      AddMode = 1;
      console_.InsertMode = 0;
      return Step::kNextName;
    case key::F(3):
      return adding ? Step::kNextName : Delete();
    case key::F(4):
      AddMode = 0;
      SearchName();
      return Step::kNextName;
    case key::kEsc:
      if (!adding) return Step::kLeave;
      index_.CurrentLine = 0;
      return Navigate(key::kPgDn);
    default:
      return Navigate(key_pressed);
  }
}

NameEditor::Step NameEditor::Navigate(int key_pressed) {
  AddMode = 0;
  index_.WantedOrder = IndexOrder::kAlpha;
  index_.SortIndex(SortingNotice(console_));
  if (key_pressed == key::kPgUp) {
    if (index_.CurrentLine > 1) {
      next_fetch_ = FetchOp::kPrevious;
    } else {
      console_.ErrorBeep();
    }
  } else if (index_.NameCount > index_.CurrentLine) {
    next_fetch_ = FetchOp::kNext;
  } else {
    console_.ErrorBeep();
  }
  return Step::kNextName;
}

NameEditor::Step NameEditor::Delete() {
  console_.AttentionBeep();
  console_.ShowInMessageArea(screen::kConfirmDelete);
  errors_.ErrFlag = 0;
  const int answer = console_.ReadKey({24, 20}).key;
  if (answer != 'Y' && answer != 'y') {
    console_.ShowInMessageArea(screen::kEditingKeys);
    console_.KeepMessage = false;
    return Step::kLineLoop;
  }
  // A selected name leaves the selection before it leaves the file, so the
  // count keeps agreeing with the marks.
  selection_.MarkSelection(SelectRequest::kDeselect);
  names_.WriteName(WriteKind::kDelete);
  selection_.MarkSelection(SelectRequest::kShowCount);  // one name fewer
  next_fetch_ = FetchOp::kCurrent;
  // The only name gone: as in a file without names, the editor adds.
  if (index_.NameCount == 0) AddMode = 1;
  return Step::kNextName;
}

void NameEditor::EndForAFault() {
  AddMode = 0;
  // The name at CurrentLine: the one added last, the one adding started
  // from, or the one whose rewrite failed, as the file holds it.
  next_fetch_ = FetchOp::kCurrent;
  hold_box_ = true;
}

void NameEditor::HoldTheBox() {
  hold_box_ = false;
  constexpr pc::Key kEscKey = pc::CharKey(27);
  while (console_.WaitAnyKey() != kEscKey) console_.ErrorBeep();
}

void NameEditor::Leave() {
  errors_.Checkpoint(5008);
  AddMode = 0;
  console_.InsertMode = 0;
  console_.PrintAt(std::string(12, ' '), kMarkerPos);
  index_.SortIndex(SortingNotice(console_));
}

}  // namespace orvanel
