#include "printing/letters.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/text.h"
#include "namefile/keys.h"
#include "pc/error_numbers.h"
#include "pc/utf8.h"
#include "printing/print_control.h"

namespace orvanel {

namespace {

constexpr std::string_view kBlankWord = "BLANK";
constexpr std::string_view kDateWord = "DATE";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFormFeed = "\f";

// The month names as two texts joined. A name is found after its two-digit
// number and runs up to and including the next blank, so it brings the blank
// before the day with it; that is why the second text begins with one.
constexpr std::string_view kMonthNames =
    "01January 02February 03March 04April 05May 06June 07July"
    " 08August 09September 10October 11November 12December ";

constexpr int kTooLongBox = 71;
constexpr int kNoBlanksBox = 72;
constexpr int kCountBox = 73;
// Over box #73: "Less" covers "More", and the counts follow the captions
// "BLANKS in Letter:" and "    LINES-TO-USE:".
constexpr ScreenPos kLessPos{20, 4};
constexpr ScreenPos kBlankCountPos{22, 26};
constexpr ScreenPos kDigitCountPos{23, 26};

std::string MonthName(int month) {
  if (month < 1 || month > 12) return {};
  const char number[] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '\0'};
  size_t start = kMonthNames.find(number) + 2;
  size_t blank = kMonthNames.find(' ', start);
  return std::string(kMonthNames.substr(start, blank + 1 - start));
}

// Puts in what the place for this digit of LINES TO USE takes from the
// record; digit 0 (or no digit) takes nothing and has no step.
void AppendPlace(std::string& text, const NameRecord& record, char digit) {
  const std::string& line = record.Line(digit - '0');
  if (digit == '1') {
    text += StripSortMark(line);
  } else {
    text += TrimTrailingBlanks(line);
  }
}

bool TakesALine(char digit) { return digit >= '1' && digit <= '9'; }

}  // namespace

std::string DateText(int year, int month, int day) {
  std::string year_text = std::to_string(year);
  if (year >= 0 && year_text.size() < 4) year_text.insert(0, 4 - year_text.size(), '0');
  return MonthName(month) + std::to_string(day) + ", " + year_text;
}

std::string InsertDate(std::string_view letter, int year, int month, int day) {
  const std::string date = DateText(year, month, day);
  std::string text(letter);
  // Going on after the inserted date finds the same places as searching
  // again from the top: a date holds no "DATE" and cannot complete one with
  // the letters beside it (it ends in a digit, and no month's name begins
  // "E", "TE" or "ATE").
  for (size_t at = text.find(kDateWord); at != std::string::npos; at = text.find(kDateWord, at)) {
    text.replace(at, kDateWord.size(), date);
    at += date.size();
  }
  return text;
}

int BlankCount(std::string_view letter) {
  int count = 0;
  for (size_t at = letter.find(kBlankWord); at != std::string_view::npos;
       at = letter.find(kBlankWord, at + kBlankWord.size()))
    ++count;
  return count;
}

LetterCheck CompareBlanks(int blank_count, std::string_view lines_to_use) {
  LetterCheck check;
  check.BlankCount = blank_count;
  const auto digits = static_cast<int>(lines_to_use.size());
  if (blank_count == digits) return check;
  if (blank_count == 0) {
    check.outcome = LetterCheck::Outcome::kNoBlanks;
    check.box = kNoBlanksBox;
    check.entry = letter_entry::kLetter;
    return check;
  }
  check.outcome = LetterCheck::Outcome::kCountDiffers;
  check.box = kCountBox;
  check.entry = letter_entry::kLines;
  if (digits < blank_count)
    check.over_box = {
        {"Less", kLessPos}, {NumberText(blank_count), kBlankCountPos}, {NumberText(digits), kDigitCountPos}};
  return check;
}

LetterCheck ExamineLetter(std::string_view letter, std::string_view lines_to_use) {
  if (letter.size() > kLetterLimit) {
    LetterCheck check;
    check.outcome = LetterCheck::Outcome::kTooLong;
    check.ErrFlag = pc::err::kLetterTooLarge;
    check.box = kTooLongBox;
    check.entry = letter_entry::kLetter;
    return check;
  }
  return CompareBlanks(BlankCount(letter), lines_to_use);
}

FilledLetter FillLetter(std::string_view letter, const NameRecord& record, const LetterLayout& layout) {
  const LetterPlan plan(letter, layout);
  LetterPlan::Filled one;
  plan.Fill(record, one);
  FilledLetter filled;
  for (size_t n = 0; n < one.LineCount(); ++n) filled.lines.emplace_back(one.Line(n));
  filled.form_feed = plan.FormFeed();
  return filled;
}

LetterPlan::LetterPlan(std::string_view letter, const LetterLayout& layout) {
  const std::string margin(static_cast<size_t>(std::max(layout.margin, 0)), ' ');
  size_t next_digit = 0;
  size_t p = 0;
  // At least two bytes must be left for another line.
  while (letter.size() > p + 1) {
    size_t end = letter.find_first_of(kCrLf, p);
    std::string_view body =
        letter.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
    std::string_view line_end;
    if (end == std::string_view::npos) {
      p = letter.size();
    } else if (letter[end] == '\r') {
      size_t after = end + 1;
      if (after < letter.size() && letter[after] == '\n') ++after;
      line_end = letter.substr(end, after - end);
      p = after;
    } else {
      // A letter written with LF alone: its lines end as every printed line does.
      line_end = kCrLf;
      p = end + 1;
    }
    AddText(margin);
    // The places from left to right. What a place puts in is never searched:
    // a "BLANK" inside a name is printed as it stands.
    size_t from = 0;
    for (size_t at = body.find(kBlankWord); at != std::string_view::npos; at = body.find(kBlankWord, from)) {
      AddText(body.substr(from, at - from));
      const char digit = next_digit < layout.lines.size() ? layout.lines[next_digit] : '0';
      ++next_digit;
      if (TakesALine(digit)) steps_.push_back({Step::Kind::kPlace, digit, 0});
      from = at + kBlankWord.size();
    }
    AddText(body.substr(from));
    AddText(line_end);
    steps_.push_back({Step::Kind::kLineEnd, '0', 0});
  }
  if (layout.form_feed) form_feed_ = kFormFeed;
}

void LetterPlan::AddText(std::string_view text) {
  if (text.empty()) return;
  fixed_ += text;
  if (steps_.empty() || steps_.back().kind != Step::Kind::kText) steps_.push_back({Step::Kind::kText, '0', 0});
  steps_.back().size += static_cast<uint32_t>(text.size());
}

void LetterPlan::Fill(const NameRecord& record, Filled& filled) const {
  filled.text.clear();
  filled.line_ends.clear();
  size_t at = 0;
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Step::Kind::kText:
        filled.text.append(fixed_, at, step.size);
        at += step.size;
        break;
      case Step::Kind::kPlace:
        AppendPlace(filled.text, record, step.digit);
        break;
      case Step::Kind::kLineEnd:
        filled.line_ends.push_back(filled.text.size());
        break;
    }
  }
}

// --- the set-up and printing ------------------------------------------------------

namespace {

constexpr int kLetterEntryCheckpoint = 6008;
constexpr int kLetterReadCheckpoint = 6009;
constexpr int kMismatchCheckpoint = 6010;
constexpr int kAcceptedCheckpoint = 6011;
constexpr int kDateCheckpoint = 6012;
constexpr int kPrintOneCheckpoint = 6013;
constexpr int kPrintAgainCheckpoint = 6014;
constexpr int kNonStopCheckpoint = 6015;
constexpr int kLetterCheckpoint = 6016;
constexpr int kNameReadCheckpoint = 6017;
constexpr int kLetterDoneCheckpoint = 6018;
constexpr int kSortMarkCheckpoint = 6021;

// Entry 1 ... 7, one a row from row 10.
constexpr std::array<SetupField, kLetterEntries> kFields = {{
    {14, 10, 66, screen::kNone, true},
    {1, 11, 66},
    {1, 12, 66},
    {9, 13, 66, screen::kLinesHelp},
    {14, 14, 66, screen::kNone, true},
    {2, 15, 66},
    {1, 16, 66},
}};

bool YesOrNo(std::string_view text) { return text == "Y" || text == "N"; }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const SetupField& LetterField(int entry) { return kFields[static_cast<size_t>(entry - 1)]; }

LetterPrinter::LetterPrinter(const Context& context, Selection& selection, PrintControl& print,
                             std::function<void()> select_by_hand)
    : Feature(context), print_(print), source_(context, selection, print, std::move(select_by_hand)) {}

void LetterPrinter::PrintLetters() {
  source_.ShowSetUp(screen::kLetterSetup, kFields, LetterSetup.text);

  for (;;) {
    if (!EditEntries()) break;
    if (!Print()) break;
  }
  Leave();
}

bool LetterPrinter::EditEntries() {
  SetupScreen screen;
  screen.fields = kFields;
  screen.values = LetterSetup.text;
  screen.refusal = SetupScreen::Refusal::kSilent;
  screen.accepted_checkpoint = kAcceptedCheckpoint;
  screen.examine = [this](int entry, const std::string& answer, const std::string&) {
    return ExamineEntry(entry, answer);
  };
  // LINES TO USE may have changed since the letter was read.
  screen.finish = [this] {
    const LetterCheck check = CompareBlanks(BlankCount, LetterSetup[letter_entry::kLines]);
    if (check.outcome == LetterCheck::Outcome::kAccepted) return EntryVerdict::Accepted();
    return Mismatch(check);
  };
  return EditSetupEntries(console_, errors_, screen);
}

EntryVerdict LetterPrinter::ExamineEntry(int entry, const std::string& answer) {
  namespace e = letter_entry;
  switch (entry) {
    case e::kFile:
      return source_.ExamineFile(answer);
    case e::kAllNames:
      return source_.ExamineAllNames(answer);
    case e::kLines:
      return AllDigits(answer) ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
    case e::kLetter:
      return ExamineLetterEntry(answer);
    case e::kMargin: {
      const double margin = WholeValue(answer);
      return margin >= 0 && margin <= 60 ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
    }
    default:
      return YesOrNo(answer) ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
  }
}

EntryVerdict LetterPrinter::ExamineLetterEntry(const std::string& answer) {
  errors_.Checkpoint(kLetterEntryCheckpoint);
  if (answer.size() < FileNameAnswer::kShortest) {
    console_.ErrorBeep();
    errors_.ErrFlag = screen::kFileNameInvalid;
    console_.ShowInMessageArea(screen::kFileNameInvalid);
    return EntryVerdict::AskAgain();
  }
  LetterSetup[letter_entry::kLetter] = answer;

  // The letter is read afresh every time; a name that names no file is
  // "FILE NOT FOUND ON DISK", never an empty letter.
  pc::Disk& disk = machine_.disk;
  print_.SetErrorMode("Trap");
  pc::FileId file = 0;
  uint64_t length = 0;
  std::string text;
  if (errors_.Check(disk.Open(answer, pc::OpenMode::kInput, &file)) == 0) {
    if (errors_.Check(disk.Length(file, &length)) == 0 && length <= kLetterLimit) {
      errors_.Checkpoint(kLetterReadCheckpoint);
      text.resize(static_cast<size_t>(length));
      size_t got = 0;
      if (errors_.Check(disk.ReadAt(file, 0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()),
                                    &got)) == 0)
        text.resize(got);
    }
    // A close that fails after a good read loses nothing: the letter is in.
    const int error = errors_.ErrFlag;
    errors_.Check(disk.Close(file));
    if (error != 0) errors_.ErrFlag = error;
  }
  print_.SetErrorMode("Abort");
  if (errors_.ErrFlag == 0 && length > kLetterLimit) errors_.ErrFlag = pc::err::kLetterTooLarge;
  if (errors_.ErrFlag != 0) {
    console_.ReportError();
    return EntryVerdict::AskAgain();
  }

  // A letter written in UTF-8 prints in the printer's code page 437; the
  // length rule above holds for the file as read.
  LetterText = pc::FileTextToCp437(text).bytes;
  const LetterCheck check = ExamineLetter(LetterText, LetterSetup[letter_entry::kLines]);
  BlankCount = check.BlankCount;
  if (check.outcome == LetterCheck::Outcome::kAccepted) return EntryVerdict::Accepted();
  return Mismatch(check);
}

EntryVerdict LetterPrinter::Mismatch(const LetterCheck& check) {
  errors_.Checkpoint(kMismatchCheckpoint);
  console_.ErrorBeep();
  console_.ShowInMessageArea(check.box);
  for (const BoxOverwrite& over : check.over_box) console_.PrintAt(over.text, over.pos);
  return EntryVerdict::AskAgain(check.entry);
}

bool LetterPrinter::Print() {
  namespace e = letter_entry;
  // Every selected name is read once, in print order, and none written.
  NameFile::ReadingAhead reading_ahead(names_);
  errors_.Checkpoint(kDateCheckpoint);
  const pc::Date today = machine_.clock.Today();
  dated_ = InsertDate(LetterText, today.year, today.month, today.day);
  layout_.lines = LetterSetup[e::kLines];
  layout_.margin = static_cast<int>(std::clamp(WholeValue(LetterSetup[e::kMargin]), 0.0, 60.0));
  layout_.form_feed = LetterSetup[e::kFormFeed] == "Y";
  plan_ = LetterPlan(dated_, layout_);

  source_.EndSelecting();
  index_.WantedOrder = LetterSetup[e::kZipOrder] == "Y" ? IndexOrder::kZip : IndexOrder::kAlpha;
  index_.SortIndex(SortingNotice(console_));
  console_.ShowInMessageArea(screen::kNone);
  index_.CurrentLine = 0;

  for (;;) {
    // What was printed goes out as its own job while the user decides.
    EndJob();
    switch (print_.PrintChoicePrompt()) {
      case 'P':
        errors_.Checkpoint(kPrintOneCheckpoint);
        index_.NextSelected();
        if (index_.CurrentLine == 0) return false;
        PrintLetter();
        break;
      case 'R':
        errors_.Checkpoint(kPrintAgainCheckpoint);
        // Nothing has been printed in this pass: there is no letter to
        // print again.
        if (index_.CurrentLine == 0) {
          console_.ErrorBeep();
          break;
        }
        PrintLetter();
        break;
      case 'N':
        if (PrintNonStop()) return false;
        break;
      case 'C':
        return true;
      default:  // X or Esc
        return false;
    }
  }
}

bool LetterPrinter::PrintNonStop() {
  errors_.Checkpoint(kNonStopCheckpoint);
  console_.ShowInPromptArea(screen::kWhilePrinting);
  for (;;) {
    const int last = index_.CurrentLine;
    index_.NextSelected();
    if (index_.CurrentLine == 0) {
      // The run ends once its letters are out; where the last one is not,
      // R prints it again.
      if (EndJob()) return true;
      index_.CurrentLine = last;
      return false;
    }
    if (PrintLetter() != 0) return false;
  }
}

int LetterPrinter::PrintLetter() {
  errors_.Checkpoint(kLetterCheckpoint);
  // The failure has been shown; a letter to the wrong name is not printed.
  if (names_.FetchName(FetchOp::kCurrent).error != 0) return 1;
  errors_.Checkpoint(kNameReadCheckpoint);
  errors_.Checkpoint(kSortMarkCheckpoint);
  plan_.Fill(names_.CurrentRecord, filled_);
  machine_.printer.BeginEntry();
  for (size_t n = 0; n < filled_.LineCount(); ++n) {
    if (console_.EscPressed()) return 1;
    if (!Send(filled_.Line(n))) return 1;
  }
  if (!Send(plan_.FormFeed())) return 1;
  errors_.Checkpoint(kLetterDoneCheckpoint);
  return 0;
}

bool LetterPrinter::Send(std::string_view text) {
  if (text.empty()) return true;
  job_open_ = true;
  return print_.SendToPrinter(text);
}

bool LetterPrinter::EndJob() {
  if (!std::exchange(job_open_, false)) return true;
  return print_.EndPrintRun();
}

void LetterPrinter::Leave() {
  EndJob();
  index_.CurrentLine = 1;
  console_.ClearLineNumbers();
  // "Y" at USE ALL NAMES selects and leaves the selection going; whichever
  // way the letters end, it ends with them.
  source_.EndSelecting();
}

}  // namespace orvanel
