#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/setup_entries.h"
#include "context/context.h"

namespace orvanel {

enum class SelectRequest { kSelect, kDeselect, kShowCount, kShowMarker };

// Which names labels, letters and writing names out use. A name is selected
// when the pointer of its index line is negative; the marks live only in
// memory and travel with their lines through every sort. SelectedCount always
// equals the number of negative pointers among the live lines.
class Selection : public SelectionStatus, private Feature {
 public:
  explicit Selection(const Context& context);
  ~Selection();
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // Names are being selected: from selecting all or opening the selection
  // box until the box is left or a feature that used them ends it. The
  // count line on row 18 shows while they are.
  bool Selecting() const override { return selecting_; }
  void EndSelecting() { selecting_ = false; }

  void SelectAll();
  // The selection box. Selecting by hand runs the name editor given, with
  // F7 and F8 marking names. On return names are no longer being selected.
  void SelectionMenu(const std::function<void()>& edit_names);
  // USE ALL NAMES of the set-up screens: "Y" selects every name, "N" runs
  // the selection box; anything else is rejected.
  EntryVerdict UseAllNames(const std::string& answer, const std::function<void()>& edit_names);
  // Acts on the line at CurrentLine.
  void MarkSelection(SelectRequest request);
  // "  OF  250 NAMES   12 SELECTED   ": 32 columns, for row 18, column 48.
  std::string CountLine() const;

 private:
  struct Range {
    std::string from;
    std::string thru;
  };
  // How a range's fields are read: the field's text as the range takes it,
  // or no value when nothing was typed.
  using RangeText = std::function<std::optional<std::string>(const std::string& field)>;
  using Backwards = std::function<bool(const Range&)>;

  // The FROM and THRU fields at rows 21 and 22, `column`, `width` wide.
  // Nothing at FROM, or Esc there, ends the selection (no value); Esc at
  // THRU goes back to FROM; nothing at THRU means FROM alone; a range that
  // runs backwards sounds the error and THRU is asked again.
  std::optional<Range> AskRange(int column, int width, const RangeText& read, const Backwards& backwards);
  void SelectByZip();
  void SelectByCode();
  void ClearMarks();

  bool selecting_ = false;
};

}  // namespace orvanel
