#pragma once

#include <functional>
#include <span>
#include <string>

#include "console/setup_entries.h"
#include "context/context.h"
#include "printing/print_control.h"
#include "selection/selection.h"

namespace orvanel {

// Entries 1 and 2 of the label and letter set-ups: the file whose names are
// printed (FILE W/NAMES) and whether all of them are used (USE ALL NAMES).
// Both set-ups ask them alike, so both use this.
class NameSource : private Feature {
 public:
  // select_by_hand runs the name editor for selecting names by hand.
  NameSource(const Context& context, Selection& selection, PrintControl& print,
             std::function<void()> select_by_hand);

  // The names selected for this use are no longer being selected.
  void EndSelecting() { selection_.EndSelecting(); }
  // The set-up screen in the multi-use area with its entries' values, the
  // file of names set afresh to the loaded one, and the name editing area
  // empty with the line numbers to pick LINES TO USE by.
  void ShowSetUp(int screen_no, std::span<const SetupField> fields, std::span<std::string> values);

  // FILE W/NAMES: a name of fewer than 3 characters shows "FILE NAME
  // INVALID" and the entry is edited again from its value; the loaded
  // file's name counts its names; another name is loaded when it opens (the
  // loaded names stay until it does), else its box stays and the text as
  // typed is edited again.
  EntryVerdict ExamineFile(const std::string& answer);
  // USE ALL NAMES: "Y" selects every name, "N" runs the selection box.
  EntryVerdict ExamineAllNames(const std::string& answer);

 private:
  // False when the named file could not be opened or loaded (the reason
  // is shown).
  bool LoadNamedFile(const std::string& name);

  Selection& selection_;
  PrintControl& print_;
  std::function<void()> select_by_hand_;
};

}  // namespace orvanel
