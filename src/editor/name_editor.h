#pragma once

#include <optional>

#include "context/context.h"
#include "printing/print_control.h"
#include "selection/selection.h"

namespace orvanel {

// The full-screen editor of names: one name at a time in the name editing
// area, walked in alphabetical order; adding, duplicating lines from the name
// left last, deleting, searching. Every changed name is written when the user
// leaves it; the index is stored only by S.
class NameEditor : private Feature {
 public:
  NameEditor(const Context& context, PrintControl& printing, Selection& selection);

  // Where the editor starts: at the name of CurrentLine, or adding names.
  enum class Start { kAtCurrentLine, kAdding };

  int EditLine = 1;       // the line with the cursor, 1-9
  int LastKey = 0;        // the key that ended the work on the current name
  int RecordChanged = 0;  // a line of the current name was changed
  int AddMode = 0;        // 1 while the name shown is a new one

  // Edits from index.CurrentLine, or adds names. On return CurrentLine is
  // the last name shown and AddMode is 0.
  void EditNames(Start start = Start::kAtCurrentLine);
  // F4: jump to the first name whose key begins with the letters typed.
  void SearchName();
  // The adding notice: box #56, the name left last, and the room left for
  // more names. Sets ErrFlag (86 index full, 61 disk full, 71 drive) when no
  // name can be added.
  void ShowRoomToAdd();

 private:
  enum class Step { kNextName, kLineLoop, kLeave };

  // Fetches or blanks the name to work on and shows it; false when there is
  // no name to show at all.
  bool NextName();
  // Edits lines until a key ends the work on the name (LastKey), or until
  // the editor is to leave.
  void LineLoop();
  // Edits the line at EditLine; returns the key that left it (F2, having
  // copied the line of the name left last, as Enter).
  int EditTheLine();
  // What the key that left a line does; true when it ends the work on the
  // name.
  bool LineKey(int code);
  Step FinishTheName();
  Step Navigate(int key);
  Step Delete();
  void Leave();
  // After adding ended for lack of room or a write failed: adding is over
  // and the next name shown is the current one, read from the file, with
  // the failure's box held up.
  void EndForAFault();
  // Keeps the box up until Esc. Every other key sounds the error, which also
  // drops the keys waiting behind it: keys typed on by a user who has not
  // seen the box yet are meant for names that are not there.
  void HoldTheBox();
  static int FieldWidthOf(int line);

  PrintControl& printing_;
  Selection& selection_;
  // How the next name to show is fetched (none while adding).
  FetchOp next_fetch_ = FetchOp::kCurrent;
  // A failure's box is to be held up once the next name is shown.
  bool hold_box_ = false;
  // Where the cursor was left in the last line edited: the next line's
  // field starts there.
  int field_cursor_ = 1;
  // The name whose write failed, while SavedRecord still holds it: leaving a
  // name unchanged does not replace it, so it can be typed again with F2.
  std::optional<NameRecord> unwritten_;
};

}  // namespace orvanel
