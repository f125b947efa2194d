/*
 * Keeps the choice of names in the index itself: a line whose pointer is negative is selected, and
 * the absolute value still leads to its record. The menu runs until Esc, Enter or X, and its ways
 * of selecting add to the marks already there until K clears them. A ZIP or code range walks the
 * lines, makes each qualifying one the current line and has MarkSelection turn its sign, so that
 * sign and SelectedCount change together. While selecting_ is set, each such change also redraws
 * the count line.
 */
#include "selection/selection.h"

#include <cmath>
#include <cstdlib>

#include "core/text.h"
#include "namefile/record_layout.h"

namespace orvanel {

namespace {

constexpr std::string_view kChoices = "AZCMKX";
constexpr int kGroupTwoTrap = 2012;  // the checkpoint this module's SetErrorMode records
constexpr ScreenPos kCountLinePos{18, 48};
constexpr ScreenPos kMarkerPos{18, 17};
constexpr ScreenPos kRunningKeyPos{21, 74};

// " 12" padded on the left to five places.
std::string Count5(int count) {
  std::string text = NumberText(count);
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  return text;
}

// An empty text is not a number here, and neither is one with a sign or a point: "15" passes,
// "1.5" does not.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// The console is given this object's address, so the destructor has to withdraw it before the
// object goes.
Selection::Selection(const Context& context) : Feature(context) { console_.FollowSelection(this); }

Selection::~Selection() { console_.FollowSelection(nullptr); }

// With 120 names and 12 selected this gives "  OF  120 NAMES   12 SELECTED   ". Counts of up to
// five places keep it 32 wide, so a redraw covers the old line exactly.
std::string Selection::CountLine() const {
  return "  OF" + Count5(index_.NameCount) + " NAMES" + Count5(index_.SelectedCount) + " SELECTED   ";
}

void Selection::MarkSelection(SelectRequest request) {
  errors_.Checkpoint(4034);
  int line = index_.CurrentLine;
  // CurrentLine may lie outside the index, for instance 1 with no names loaded; then no pointer is
  // touched, but the count can still be drawn.
  bool on_a_name = line >= 1 && line <= index_.NameCount;
  if (request == SelectRequest::kShowMarker) {
    errors_.Checkpoint(4036);
    bool selected = on_a_name && index_.ReadLinePointer(line) < 0;
    if (selected) {
      console_.PrintAt("  SELECTED  ", kMarkerPos, Console::Shade::kInverse);
    } else {
      // As wide as the marker text, to wipe it out completely.
      console_.PrintAt(std::string(12, ' '), kMarkerPos);
    }
    return;
  }
  if (on_a_name) {
    int pointer = index_.ReadLinePointer(line);
    // The sign test keeps the count right: a line selected by two overlapping ranges is counted
    // once, and a pointer of 0, which cannot carry a mark, is left alone.
    if (request == SelectRequest::kSelect && pointer > 0) {
      index_.WriteLinePointer(line, -pointer);
      ++index_.SelectedCount;
    } else if (request == SelectRequest::kDeselect && pointer < 0) {
      index_.WriteLinePointer(line, -pointer);
      --index_.SelectedCount;
    }
  }
  if (selecting_) {
    errors_.Checkpoint(4035);
    console_.PrintAt(CountLine(), kCountLinePos, Console::Shade::kInverse);
  }
}

void Selection::SelectAll() {
  errors_.Checkpoint(4033);
  for (int line = 1; line <= index_.NameCount; ++line) {
    int pointer = index_.ReadLinePointer(line);
    if (pointer > 0) index_.WriteLinePointer(line, -pointer);
  }
  index_.SelectedCount = index_.NameCount;
  // Set before the call below, which draws the count line only while selecting.
  selecting_ = true;
  MarkSelection(SelectRequest::kShowCount);
}

void Selection::ClearMarks() {
  index_.SelectedCount = 0;
  for (int line = 1; line <= index_.NameCount; ++line)
    index_.WriteLinePointer(line, std::abs(index_.ReadLinePointer(line)));
}

void Selection::SelectionMenu(const std::function<void()>& edit_names) {
  errors_.Checkpoint(2039);
  selecting_ = true;
  for (;;) {
    MarkSelection(SelectRequest::kShowCount);
    console_.ShowInPromptArea(screen::kSelectionBox);
    const KeyAnswer pressed = console_.ReadKey({24, 55});
    // Leaving is no undo: the marks made so far stay, whichever key ends the menu.
    if (pressed.key == key::kEsc || pressed.key == key::kEnter) break;
    const std::string typed = TrimUpper(pressed.text);
    size_t choice = typed.size() == 1 ? kChoices.find(typed[0]) : std::string::npos;
    if (choice == std::string::npos) continue;  // ignored without a sound
    char letter = kChoices[choice];
    if (letter == 'X') break;
    switch (letter) {
      case 'A':
        errors_.Checkpoint(2040);
        SelectAll();
        break;
      case 'Z':
        errors_.Checkpoint(2041);
        SelectByZip();
        break;
      case 'C':
        errors_.Checkpoint(2042);
        SelectByCode();
        break;
      case 'M':
        errors_.Checkpoint(2043);
        console_.ShowInPromptArea(screen::kSelectByHand);
        index_.CurrentLine = 1;
        edit_names();
        // The editor may leave a name in the current record, so it is emptied and the editing area
        // redrawn before the box comes back.
        names_.CurrentRecord.Clear();
        console_.ShowCurrentRecord(names_.CurrentRecord, false, index_.NameCount, index_.CurrentLine);
        console_.ShowInMessageArea(screen::kNone);
        break;
      case 'K':
        errors_.Checkpoint(2044);
        ClearMarks();
        break;
    }
  }
  errors_.Checkpoint(2045);
  console_.ShowInPromptArea(screen::kNone);
  selecting_ = false;
}

// Asks for FROM and then THRU, until there is a range in order or the user gives up. No value
// comes back after Esc at FROM or when read finds nothing typed there.
std::optional<Selection::Range> Selection::AskRange(int column, int width, const RangeText& read,
                                                    const Backwards& backwards) {
  for (;;) {
    const FieldAnswer first = console_.EditField({.pos = {21, column}, .width = width, .fresh = true});
    if (first.key == key::kEsc) return std::nullopt;
    std::optional<std::string> from = read(first.text);
    if (!from) return std::nullopt;  // nothing typed: no more ranges
    for (;;) {
      const FieldAnswer last = console_.EditField({.pos = {22, column}, .width = width, .fresh = true});
      if (last.key == key::kEsc) break;  // back to FROM
      // An empty THRU repeats FROM, so one value alone selects exactly that value.
      Range range{*from, read(last.text).value_or(*from)};
      if (backwards(range)) {
        console_.ErrorBeep();
        continue;
      }
      return range;
    }
  }
}

EntryVerdict Selection::UseAllNames(const std::string& answer, const std::function<void()>& edit_names) {
  if (answer == "Y") {
    SelectAll();
  } else if (answer == "N") {
    SelectionMenu(edit_names);
  } else {
    return EntryVerdict::Rejected();
  }
  return EntryVerdict::Accepted();
}

// Takes one range after another, each adding to the selection, until AskRange returns none. The
// keys come from the index, so no record is read from disk.
void Selection::SelectByZip() {
  auto read = [this](const std::string& field) -> std::optional<std::string> {
    errors_.Checkpoint(5004);  // the entry normalised as a ZIP
    std::string zip = NormalizeZip(field);
    if (zip == " ") return std::nullopt;
    return zip;
  };
  auto backwards = [](const Range& range) { return range.thru < range.from; };
  for (;;) {
    console_.ShowInPromptArea(screen::kSelectByZip);
    std::optional<Range> range = AskRange(60, 7, read, backwards);
    if (!range) return;
    for (int line = 1; line <= index_.NameCount; ++line) {
      std::string zip = index_.ReadLineZip(line);
      console_.PrintAt(zip, kRunningKeyPos);
      // Texts are compared, and a trailing blank would put a key above an equal THRU and leave it
      // out.
      std::string_view key_text = TrimTrailingBlanks(zip);
      if (range->from <= key_text && key_text <= range->thru) {
        index_.CurrentLine = line;
        MarkSelection(SelectRequest::kSelect);
      }
    }
  }
}

// Takes a single range. The code is taken from the name's record, so every line costs a record
// read, which can fail.
void Selection::SelectByCode() {
  console_.ShowInPromptArea(screen::kSelectByCode);
  auto read = [](const std::string& field) -> std::optional<std::string> {
    std::string code = UpperLetters(field);
    if (TrimTrailingBlanks(code).empty()) return std::nullopt;
    return code;
  };
  // Codes of digits compare as numbers, others as texts.
  auto backwards = [](const Range& range) {
    // FROM alone decides how the range is compared. As numbers 9 to 10 is in order, while as texts
    // "10" would sort before "9" and the range would be refused.
    bool numeric = AllDigits(TrimTrailingBlanks(range.from));
    return numeric ? ReadNumber(range.thru) < ReadNumber(range.from) : range.thru < range.from;
  };
  std::optional<Range> range = AskRange(61, 4, read, backwards);
  if (!range) return;
  const std::string& from = range->from;
  const std::string& thru = range->thru;

  bool numeric = AllDigits(TrimTrailingBlanks(from));
  double low = ReadNumber(from);
  double high = ReadNumber(thru);
  // Trap mode leaves a failed read in ErrFlag for the loop to test; each way out from here has to
  // set Abort again.
  errors_.SetErrorMode("Trap", kGroupTwoTrap);
  for (int line = 1; line <= index_.NameCount; ++line) {
    console_.PrintAt(index_.ReadLineAlpha(line), kRunningKeyPos);
    // The pointer of a line already selected is negative, so its sign is dropped before the record
    // is looked up.
    names_.ReadRecord(FileRecordOf(std::abs(index_.ReadLinePointer(line))));
    if (errors_.ErrFlag != 0) {
      errors_.SetErrorMode("Abort", kGroupTwoTrap);
      console_.ReportError();
      // Names marked before the failed read stay selected.
      return;
    }
    // When the read went past the end, the buffer is not decoded and the name counts as having a
    // blank code.
    std::string code = names_.PastEnd() ? std::string(4, ' ') : UpperLetters(DecodeNameRecord(names_.buffer()).Line(9));
    bool qualifies;
    if (numeric) {
      // A code is compared as the whole number nearest to it (halves to even).
      double number = std::nearbyint(ReadNumber(code));
      // Both bounds belong to the range. With 1 to 2, a code read as 2.5 has been rounded to 2 and
      // qualifies, while 3.5 has become 4 and does not.
      qualifies = low <= number && number <= high;
    } else {
      qualifies = from <= code && code <= thru;
    }
    if (qualifies) {
      index_.CurrentLine = line;
      MarkSelection(SelectRequest::kSelect);
    }
  }
  errors_.SetErrorMode("Abort", kGroupTwoTrap);
}

}  // namespace orvanel
