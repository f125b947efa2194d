#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <array>
#include <functional>

#include "console/setup_entries.h"
#include "context/context.h"
#include "core/name_record.h"
#include "printing/name_source.h"
#include "printing/print_control.h"
#include "selection/selection.h"

namespace orvanel {

// Form letters: a plain-text letter in which every "BLANK" takes a line of a
// name and every "DATE" today's date. Both words match exactly, in capitals,
// anywhere in the text, inside longer words too ("UPDATED"). What is here
// works on texts only; the set-up screen, the files, the Esc poll and the
// printer are the caller's.

// Entry numbers of the form letter set-up screen, from 1.
namespace letter_entry {
constexpr int kFile = 1, kAllNames = 2, kZipOrder = 3, kLines = 4, kLetter = 5, kMargin = 6, kFormFeed = 7;
}  // namespace letter_entry

// The longest letter accepted, in bytes, line ends included.
constexpr size_t kLetterLimit = 20000;

// --- the date -----------------------------------------------------------------

// Today's date as a letter prints it: the month's name, a blank, the day
// without a leading zero, ", " and the year in four digits ("March 7, 1987").
// month is 1 to 12, as the clock gives it; any other month has no name.
std::string DateText(int year, int month, int day);

// The letter with every "DATE" replaced by DateText(year, month, day). Done
// once per pass through the set-up, before any name goes in, so a "DATE" in
// a name's line is printed as it stands.
std::string InsertDate(std::string_view letter, int year, int month, int day);

// --- examining a letter ---------------------------------------------------------

// The "BLANK" places of a letter. Two places never share a byte, so this is
// also how many places FillLetter fills.
int BlankCount(std::string_view letter);

// A text written over a box already drawn, at row × 100 + column.
struct BoxOverwrite {
  std::string text;
  ScreenPos pos;

  friend bool operator==(const BoxOverwrite&, const BoxOverwrite&) = default;
};

// What accepting the letter entry decides.
struct LetterCheck {
  enum class Outcome {
    kAccepted,      // as many places as LINES TO USE has digits
    kTooLong,       // over kLetterLimit bytes; nothing was counted
    kNoBlanks,      // not one "BLANK"
    kCountDiffers,  // places and digits differ in number
  };

  Outcome outcome = Outcome::kAccepted;
  // The places counted (0 for a letter too long).
  int BlankCount = 0;
  // For a refusal, the box to show: with ErrFlag set (81, a letter too
  // long), ReportError sounds the error tone and shows box, which that number
  // stands for; otherwise the caller sounds ErrorBeep and shows box (#72 no
  // places, #73 count differs) in the message area. Both 0 when accepted.
  int ErrFlag = 0;
  int box = 0;
  // The entry edited next after a refusal (the letter entry, or LINES TO
  // USE for #73); 0 when accepted.
  int entry = 0;
  // Written over box #73 once it is drawn: when LINES TO USE is the shorter,
  // "Less" over "More" and the two counts; else nothing, and the box keeps
  // "More" and shows no numbers.
  std::vector<BoxOverwrite> over_box;
};

// Compares the places of a letter with the digits of LINES TO USE. Also the
// check after the last entry, when LINES TO USE may have changed since the
// letter was read.
LetterCheck CompareBlanks(int blank_count, std::string_view lines_to_use);

// Examines a letter as read from its file: its length, then its places
// against LINES TO USE. Reading at most kLetterLimit + 1 bytes of the file
// is enough to tell a letter too long.
LetterCheck ExamineLetter(std::string_view letter, std::string_view lines_to_use);

// --- printing one letter --------------------------------------------------------

// The set-up as printing uses it.
struct LetterLayout {
  std::string lines;       // LINES TO USE: a digit per "BLANK", 0 = nothing
  int margin = 0;          // blanks before every line: whole value of MARGIN OFFSET
  bool form_feed = false;  // ADD FORMFEED "Y"
};

// One letter for one name, as the printer gets it.
struct FilledLetter {
  // Each the exact bytes of one send, in order; Esc is polled before each.
  // A line may be empty (a last line that was only a place filled with
  // nothing); sending it sends nothing.
  std::vector<std::string> lines;
  // Sent after the last line with no Esc poll: a form feed, or empty.
  std::string form_feed;

  friend bool operator==(const FilledLetter&, const FilledLetter&) = default;
};

// The letter (after InsertDate) for one name. The text is cut into lines:
// a line ends at a CR, with the LF right after it, or at an LF alone, and
// the last line runs to the end of the text; one byte left after the last
// line end is not a line (the end-of-file mark 26 many editors write). CR LF
// and CR are sent as they stand, an LF alone as CR LF, a last line without
// a line end without one. Each line gets the margin in front, then its
// places are filled from left to right by the next digit of LINES TO USE
// (k-th place, k-th digit, counted over the whole letter): that line of the
// record without its trailing blanks, the NAME line also without its sort
// mark; digit 0, or no digit left, puts in nothing. The search goes on right
// after what was put in, so a "BLANK" inside a name is printed as it stands.
FilledLetter FillLetter(std::string_view letter, const NameRecord& record, const LetterLayout& layout);

// A letter cut into its lines and places once, for filling it for one name
// after another: FillLetter's lines, margin and line ends made up in
// advance, each place knowing its digit of LINES TO USE. A name is filled
// into one text, every line of it a piece of that text.
class LetterPlan {
 public:
  LetterPlan() = default;
  LetterPlan(std::string_view letter, const LetterLayout& layout);

  // The letter for one name, its lines one after the other: the text, and
  // where each line ends in it.
  struct Filled {
    std::string text;
    std::vector<size_t> line_ends;

    size_t LineCount() const { return line_ends.size(); }
    std::string_view Line(size_t n) const {
      const size_t begin = n == 0 ? 0 : line_ends[n - 1];
      return std::string_view(text).substr(begin, line_ends[n] - begin);
    }
  };

  // Fills the letter for record into filled, over what it held before.
  void Fill(const NameRecord& record, Filled& filled) const;
  // A form feed, or empty: sent after the last line.
  std::string_view FormFeed() const { return form_feed_; }

 private:
  // The letter is a row of steps: the next `size` bytes of the fixed text
  // (a margin, a run of the letter, a line end), a place for the line of
  // the record its digit names, or the end of a line.
  struct Step {
    enum class Kind : uint8_t { kText, kPlace, kLineEnd };
    Kind kind = Kind::kText;
    char digit = '0';
    uint32_t size = 0;
  };
  void AddText(std::string_view text);

  std::string fixed_;
  std::vector<Step> steps_;
  std::string_view form_feed_;
};

// --- the form letter set-up and printing ---------------------------------------

constexpr int kLetterEntries = 7;

// The seven set-up texts. They live for the whole run and keep what the
// user last entered; only the file of names is set afresh at each start.
struct LetterSetupEntries {
  std::array<std::string, kLetterEntries> text = {"A:", "Y", "Y", "12345", "A:", "0", "Y"};

  std::string& operator[](int entry) { return text[static_cast<size_t>(entry - 1)]; }
  const std::string& operator[](int entry) const { return text[static_cast<size_t>(entry - 1)]; }
};

// How entry 1 ... 7 of the set-up screen is edited.
const SetupField& LetterField(int entry);

// F of the primary menu: the form letter set-up screen, then the print
// prompt; prints the letter once for every selected name of the loaded
// file, in ZIP or alphabetical order.
class LetterPrinter : private Feature {
 public:
  // select_by_hand runs the name editor for selecting names by hand.
  LetterPrinter(const Context& context, Selection& selection, PrintControl& print,
                std::function<void()> select_by_hand);

  LetterSetupEntries LetterSetup;
  // The letter as last read (in code page 437: a UTF-8 letter converted,
  // a character the page lacks as "?"), and its "BLANK" places.
  std::string LetterText;
  int BlankCount = 0;

  // Recorded by the menu as the choice is made. The menu refuses the choice
  // while changes are not stored, so PrintLetters runs with none unstored.
  static constexpr int kEntryCheckpoint = 6007;
  void PrintLetters();
  // Prints the letter for the name at CurrentLine. 1 when Esc or a printer
  // failure stopped it (the rest of the letter is dropped), else 0.
  int PrintLetter();

 private:
  // The entry loop; false when Esc left it.
  bool EditEntries();
  EntryVerdict ExamineEntry(int entry, const std::string& answer);
  // FILE W/LETTER: reads the letter afresh and counts its places.
  EntryVerdict ExamineLetterEntry(const std::string& answer);
  // A letter whose places and LINES TO USE differ: its box, and the entry
  // to correct.
  EntryVerdict Mismatch(const LetterCheck& check);
  // Printing, from the dated letter to the end of the call; true when C
  // asks for the set-up again.
  bool Print();
  // N at the print choice: letter after letter until the selection runs out
  // (true: the letters are done) or a letter is stopped (false: back to the
  // choice).
  bool PrintNonStop();
  bool Send(std::string_view text);
  bool EndJob();
  void Leave();

  PrintControl& print_;
  NameSource source_;

  // The letter with today's date put in, for the pass being printed.
  std::string dated_;
  LetterLayout layout_;
  // That letter cut up for filling, and the letter of the name printed last.
  LetterPlan plan_;
  LetterPlan::Filled filled_;
  bool job_open_ = false;
};

}  // namespace orvanel
