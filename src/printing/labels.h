#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "console/setup_entries.h"
#include "context/context.h"
#include "core/name_record.h"
#include "printing/name_source.h"
#include "printing/print_control.h"
#include "selection/selection.h"

namespace orvanel {

// --- the set-up entries -----------------------------------------------------

constexpr int kLabelEntries = 9;

// Entry numbers, from 1 as on the set-up screen.
namespace label_entry {
constexpr int kFile = 1, kAllNames = 2, kZipOrder = 3, kLines = 4, kSets = 5, kHeight = 6, kAcross = 7,
              kWidth = 8, kMargin = 9;
}  // namespace label_entry

// How entry 1 ... 9 of the set-up screen is edited.
const SetupField& LabelField(int entry);
std::span<const SetupField> LabelFields();

// The nine set-up texts. They live for the whole run and keep what the user
// last entered; only the file entry is set afresh at each start.
struct LabelSetupEntries {
  std::array<std::string, kLabelEntries> text = {"", "Y", "Y", "1234", "1", "6", "1", "", "0"};

  std::string& operator[](int entry) { return text[static_cast<size_t>(entry - 1)]; }
  const std::string& operator[](int entry) const { return text[static_cast<size_t>(entry - 1)]; }
};

// Whether a trimmed, upper-cased entry text is acceptable for entries 2 to
// 9, and for entry 1 whether it is long enough to be a file name. Whether
// the named file can be loaded is not decided here.
bool LabelEntryAcceptable(int entry, std::string_view text);

// LINES TO USE beginning with "LIST" prints a report-style listing instead
// of labels.
bool IsListing(std::string_view lines_to_use);

// --- printing -----------------------------------------------------------------

// The set-up as printing uses it. Three figures are kept as read (the set
// count, the labels across and the width), because the set check, the
// row-full check and the padding of a label line compare with the number as
// typed, not with its whole value.
struct LabelLayout {
  std::string lines;  // LINES TO USE: a digit per label line, 0 = empty line
  bool listing = false;
  int height = 0;     // lines from the top of one row to the next
  double across = 0;  // labels per row, as read
  double width = 0;   // print positions from one label to the next, as read
  int cut = 0;        // the most characters of a record line a label takes
  int margin = 0;     // blanks before every printed line
  double sets = 0;    // NUMBER OF SETS, as read
  // A name's empty lines are left out of its label and the lines below move
  // up; the label keeps its lines, the freed ones blank at its foot. Lines
  // chosen with 0 are blank on purpose and always kept.
  bool close_up = false;
};

LabelLayout LayoutOf(const LabelSetupEntries& setup);

// The text one label puts into label line `position` (from 1) of a row:
// the record line (empty for 0) cut to the width, with the sort mark dropped
// from the first label line whatever record line it holds, then padded
// with blanks to the width as read.
std::string LabelPiece(const NameRecord& record, char digit, int position, const LabelLayout& layout);

// One row of labels being filled side by side, a label line of each label
// in each buffer. Count 999 forces the row out whatever the labels across.
struct LabelRowBuffers {
  static constexpr int kForceOut = 999;

  std::array<std::string, kLabelEntries> buffer;
  int count = 0;

  void Add(const NameRecord& record, const LabelLayout& layout);
  // The row as it is sent, one text per label line: the margin, the line
  // without its trailing blanks, CR LF.
  std::string PrintLine(int position, const LabelLayout& layout) const;
  void Clear();
};

// The four lines of a listing entry, each with the margin in front and CR LF
// behind: NAME, DEAR and CODE; ADD1 and PHONE; ADD2 and MISC 1; ADD3 and
// MISC 2, at their stored widths with five blanks between, trailing blanks
// and the sort mark kept.
std::array<std::string, 4> ListingLines(const NameRecord& record, int margin);

// M of the primary menu: the label set-up screen, then the print prompt;
// prints the selected names of the loaded file as rows of labels or as a
// listing, in ZIP or alphabetical order. Owns the set-up for the whole run
// and the row being filled; owns no file.
class LabelPrinter : private Feature {
 public:
  // select_by_hand runs the name editor for selecting names by hand.
  LabelPrinter(const Context& context, Selection& selection, PrintControl& print,
               std::function<void()> select_by_hand);

  LabelSetupEntries LabelSetup;
  LabelRowBuffers LabelRow;
  int SetCounter = 1;

  // Recorded by the menu as the choice is made. The menu refuses the choice
  // while changes are not stored, so PrintLabels runs with none unstored.
  static constexpr int kEntryCheckpoint = 6001;
  void PrintLabels();
  // Whether labels are printed with their empty lines closed up (see
  // LabelLayout::close_up); off unless asked for.
  void SetCloseUp(bool close_up) { close_up_ = close_up; }

  // Both give the stop flag: 1 when Esc or a printer failure stopped the
  // output, else 0. PutLabel adds the name at CurrentLine to the row (a full
  // row is printed) or prints its listing entry; FlushLabels prints a row
  // that is partly filled, or what a listing entry still owes. A row a
  // printer failure kept from being sent stays whole in LabelRow; a listing
  // entry a printer failure stopped is sent again whole by the next
  // FlushLabels, one Esc stopped owes only its filler lines.
  int PutLabel();
  int FlushLabels();

 private:
  enum class Run { kPaused, kEnded };

  // A printer with sheets of labels of its own gives the labels' height,
  // across and width; their entries are then not edited.
  void TakeSheetSetUp();
  // The entry loop; false when Esc left it.
  bool EditEntries();
  // The rule of an entry, with its side effects (loading another file,
  // selecting names).
  EntryVerdict ExamineEntry(int entry, const std::string& answer);
  // Printing, from the set-up to the end of the call; true when C asks for
  // the set-up again.
  bool Print();
  Run NonStop();
  // Sends what a printer failure or Esc left unsent (a kept row, a listing
  // entry's filler lines) before anything new goes out; false when that
  // stopped again.
  bool SendPending();
  bool Pending() const;
  void Leave();
  // Ends the printer's job when something was sent since the last end; a
  // failure there is shown (box #80) and gives false.
  bool EndJob();

  // The routine behind PutLabel and FlushLabels.
  int Labels(bool flush);
  int ListingEntry(bool flush);
  // Sends text; on a failure applies the printer failure rule and returns
  // false.
  bool Send(const std::string& text);
  // FetchName of the name at CurrentLine; false when it could not be read
  // (its box is shown).
  bool FetchCurrent();

  PrintControl& print_;
  NameSource source_;

  LabelLayout layout_;
  bool close_up_ = false;
  bool sheet_ = false;
  // What a listing entry still owes the printer: nothing, its filler
  // lines (Esc stopped it after its text), or all of it (a printer failure
  // stopped it: a file took back what it got of it, a device prints the
  // lines before the failure again).
  enum class Owed { kNothing, kFiller, kWhole };
  Owed owed_ = Owed::kNothing;
  // The text lines of the listing entry read last.
  std::array<std::string, 4> entry_text_;
  // The part of that entry begun last in the open job (its text with its
  // filler, or its filler alone): what a failed end of the job takes back.
  Owed begun_ = Owed::kNothing;
  // The last row sent whole, until the job that holds it has ended.
  LabelRowBuffers sent_row_;
  // Every set has been passed through; only sending the last row is left
  // of the non-stop run.
  bool sets_done_ = false;
  bool job_open_ = false;
};

}  // namespace orvanel
