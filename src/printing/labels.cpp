#include "printing/labels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/text.h"
#include "namefile/keys.h"

namespace orvanel {

namespace {

constexpr int kPrintCheckpoint = 6002;
constexpr int kPassEndCheckpoint = 6004;
constexpr int kLeaveCheckpoint = 6005;
constexpr int kLabelCheckpoint = 6006;
constexpr int kSortMarkCheckpoint = 6021;


constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kListingMark = "LIST";

// Blanks between the columns of a listing entry.
constexpr size_t kListingGap = 5;

enum class Rule { kFileName, kYesNo, kLines, kRange };

struct EntryRule {
  SetupField field;
  Rule rule;
  int low;
  int high;
};

// Entry 1 ... 9 of the set-up screen.
constexpr std::array<EntryRule, kLabelEntries> kEntryRules = {{
    {{14, 10, 66, screen::kNone, true}, Rule::kFileName, 0, 0},
    {{1, 11, 66, 0}, Rule::kYesNo, 0, 0},
    {{1, 12, 66, 0}, Rule::kYesNo, 0, 0},
    {{9, 13, 66, screen::kLabelLinesHelp}, Rule::kLines, 0, 0},
    {{3, 14, 66, 0}, Rule::kRange, 1, 999},
    {{2, 15, 68, screen::kLabelHeightHelp}, Rule::kRange, 3, 18},
    {{1, 15, 73, screen::kLabelAcrossHelp}, Rule::kRange, 1, 4},
    {{2, 15, 77, screen::kLabelWidthHelp}, Rule::kRange, 26, 60},
    {{2, 16, 66, 0}, Rule::kRange, 0, 60},
}};

const EntryRule& RuleOf(int entry) { return kEntryRules[static_cast<size_t>(entry - 1)]; }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole value as a count or width. Accepted entries are small; anything
// else is held within the int range.
int AsCount(double whole) { return static_cast<int>(std::clamp(whole, -1.0e9, 1.0e9)); }

}  // namespace

const SetupField& LabelField(int entry) { return RuleOf(entry).field; }

std::span<const SetupField> LabelFields() {
  static const std::array<SetupField, kLabelEntries> kFields = [] {
    std::array<SetupField, kLabelEntries> fields{};
    for (int entry = 1; entry <= kLabelEntries; ++entry) fields[static_cast<size_t>(entry - 1)] = LabelField(entry);
    return fields;
  }();
  return kFields;
}

bool LabelEntryAcceptable(int entry, std::string_view text) {
  if (entry < 1 || entry > kLabelEntries) return false;
  const EntryRule& rule = RuleOf(entry);
  switch (rule.rule) {
    case Rule::kFileName:
      return text.size() >= 3;
    case Rule::kYesNo:
      return text == "Y" || text == "N";
    case Rule::kLines:
      return IsListing(text) || AllDigits(text);
    case Rule::kRange: {
      double whole = WholeValue(text);
      return whole >= rule.low && whole <= rule.high;
    }
  }
  return false;
}

bool IsListing(std::string_view lines_to_use) {
  return lines_to_use.substr(0, kListingMark.size()) == kListingMark;
}

LabelLayout LayoutOf(const LabelSetupEntries& setup) {
  namespace e = label_entry;
  LabelLayout layout;
  layout.lines = setup[e::kLines];
  layout.listing = IsListing(layout.lines);
  layout.height = AsCount(WholeValue(setup[e::kHeight]));
  layout.across = ReadNumber(setup[e::kAcross]);
  layout.width = ReadNumber(setup[e::kWidth]);
  layout.cut = AsCount(WholeValue(setup[e::kWidth]));
  layout.margin = AsCount(WholeValue(setup[e::kMargin]));
  layout.sets = ReadNumber(setup[e::kSets]);
  return layout;
}

namespace {

// A label piece as its text and the blanks that pad it; made without
// copying the record line unless the sort mark must go from it.
struct PieceParts {
  std::string_view text;
  size_t pad = 0;
  std::string stripped;  // the text, when the sort mark went from it

  // The piece prints as blanks only.
  bool Blank() const { return text.find_first_not_of(' ') == std::string_view::npos; }
};

void PieceOf(const NameRecord& record, char digit, int position, const LabelLayout& layout, PieceParts& piece) {
  piece.text = {};
  if (digit >= '1' && digit <= '9')
    piece.text = std::string_view(record.Line(digit - '0')).substr(0, static_cast<size_t>(std::max(layout.cut, 0)));
  if (position == 1) {
    piece.stripped = StripSortMark(piece.text);
    piece.text = piece.stripped;
  }
  const auto length = static_cast<double>(piece.text.size());
  piece.pad = length < layout.width
                  ? static_cast<size_t>(std::max(AsCount(std::nearbyint(layout.width - length)), 0))
                  : 0;
}

void Append(std::string& out, const PieceParts& piece) {
  out += piece.text;
  out.append(piece.pad, ' ');
}

}  // namespace

std::string LabelPiece(const NameRecord& record, char digit, int position, const LabelLayout& layout) {
  PieceParts piece;
  PieceOf(record, digit, position, layout, piece);
  std::string text;
  Append(text, piece);
  return text;
}

void LabelRowBuffers::Add(const NameRecord& record, const LabelLayout& layout) {
  const size_t lines = std::min(layout.lines.size(), buffer.size());
  size_t at = 0;
  PieceParts piece;
  for (size_t i = 0; i < lines; ++i) {
    const char digit = layout.lines[i];
    PieceOf(record, digit, static_cast<int>(at) + 1, layout, piece);
    // Emptiness is judged on the piece as printed where it would go: a
    // first line that is only a sort word prints as nothing.
    if (layout.close_up && digit >= '1' && digit <= '9' && piece.Blank()) continue;
    Append(buffer[at++], piece);
  }
  for (; at < lines; ++at) {
    PieceOf(record, '0', static_cast<int>(at) + 1, layout, piece);
    Append(buffer[at], piece);
  }
  ++count;
}

std::string LabelRowBuffers::PrintLine(int position, const LabelLayout& layout) const {
  std::string line(static_cast<size_t>(std::max(layout.margin, 0)), ' ');
  line += TrimTrailingBlanks(buffer[static_cast<size_t>(position - 1)]);
  line += kLineEnd;
  return line;
}

void LabelRowBuffers::Clear() {
  for (std::string& text : buffer) text.clear();
  count = 0;
}

std::array<std::string, 4> ListingLines(const NameRecord& record, int margin) {
  const std::string gap(kListingGap, ' ');
  auto field = [&](int line) {
    return PadTo(record.Line(line), static_cast<size_t>(NameRecord::kWidths[static_cast<size_t>(line - 1)]));
  };
  const std::string front(static_cast<size_t>(std::max(margin, 0)), ' ');
  std::string end(kLineEnd);
  return {
      front + field(1) + gap + field(5) + gap + field(9) + end,
      front + field(2) + gap + field(6) + end,
      front + field(3) + gap + field(7) + end,
      front + field(4) + gap + field(8) + end,
  };
}

LabelPrinter::LabelPrinter(const Context& context, Selection& selection, PrintControl& print,
                           std::function<void()> select_by_hand)
    : Feature(context), print_(print), source_(context, selection, print, std::move(select_by_hand)) {}

void LabelPrinter::PrintLabels() {
  TakeSheetSetUp();
  source_.ShowSetUp(screen::kLabelSetup, LabelFields(), LabelSetup.text);

  for (;;) {
    if (!EditEntries()) break;
    if (!Print()) break;
  }
  Leave();
}

void LabelPrinter::TakeSheetSetUp() {
  namespace e = label_entry;
  const std::optional<pc::Printer::LabelSheetSetUp> sheet = machine_.printer.LabelSheet();
  sheet_ = sheet.has_value();
  if (!sheet) return;
  LabelSetup[e::kHeight] = std::to_string(sheet->height);
  LabelSetup[e::kAcross] = std::to_string(sheet->across);
  LabelSetup[e::kWidth] = std::to_string(sheet->width);
}

bool LabelPrinter::EditEntries() {
  namespace e = label_entry;
  SetupScreen screen;
  screen.fields = LabelFields();
  screen.values = LabelSetup.text;
  // The width between labels means nothing with one label across.
  // The width between labels means nothing with one label across; a sheet
  // of labels gives the height, across and width.
  screen.skip = [this](int entry) {
    return (entry == e::kWidth && LabelSetup[e::kAcross] == "1") ||
           (sheet_ && entry >= e::kHeight && entry <= e::kWidth);
  };
  screen.examine = [this](int entry, const std::string& answer, const std::string&) {
    return ExamineEntry(entry, answer);
  };
  return EditSetupEntries(console_, errors_, screen);
}

EntryVerdict LabelPrinter::ExamineEntry(int entry, const std::string& answer) {
  namespace e = label_entry;
  if (entry == e::kFile) return source_.ExamineFile(answer);
  if (entry == e::kAllNames) return source_.ExamineAllNames(answer);
  return LabelEntryAcceptable(entry, answer) ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
}

bool LabelPrinter::Print() {
  namespace e = label_entry;
  // Every selected name is read once, in print order, and none written.
  NameFile::ReadingAhead reading_ahead(names_);
  errors_.Checkpoint(kPrintCheckpoint);
  if (LabelSetup[e::kAcross] == "1") LabelSetup[e::kWidth] = "30";
  index_.WantedOrder = LabelSetup[e::kZipOrder] == "Y" ? IndexOrder::kZip : IndexOrder::kAlpha;
  index_.SortIndex(SortingNotice(console_));
  console_.ShowInMessageArea(screen::kNone);
  source_.EndSelecting();
  index_.CurrentLine = 0;
  // A row or entry a printer failure kept belongs to the set-up before.
  LabelRow.Clear();
  owed_ = begun_ = Owed::kNothing;
  sent_row_.Clear();
  sets_done_ = false;
  SetCounter = 1;
  layout_ = LayoutOf(LabelSetup);
  layout_.close_up = close_up_;

  for (;;) {
    // What was printed goes out as its own job while the user decides.
    EndJob();
    switch (print_.PrintChoicePrompt()) {
      case 'P':
        if (!SendPending()) break;
        sets_done_ = false;
        index_.NextSelected();
        if (index_.CurrentLine == 0) return false;
        PutLabel();
        FlushLabels();
        break;
      case 'R':
        // Nothing has been printed yet: there is no name to print again.
        if (index_.CurrentLine == 0) {
          console_.ErrorBeep();
          break;
        }
        if (!SendPending()) break;
        sets_done_ = false;
        PutLabel();
        FlushLabels();
        break;
      case 'N':
        console_.ShowInPromptArea(screen::kWhilePrinting);
        if (!SendPending()) break;
        if (NonStop() == Run::kEnded) return false;
        break;
      case 'C':
        return true;
      default:  // X or Esc
        return false;
    }
  }
}

LabelPrinter::Run LabelPrinter::NonStop() {
  for (;;) {
    if (sets_done_) {
      // Only the last row is left; a failure keeps it for the next N. The
      // run ends once what it printed is out.
      if (FlushLabels() != 0 && Pending()) return Run::kPaused;
      if (!EndJob()) return Run::kPaused;
      return Run::kEnded;
    }
    index_.NextSelected();
    if (index_.CurrentLine != 0) {
      if (PutLabel() != 0) {
        FlushLabels();
        return Run::kPaused;
      }
      continue;
    }
    errors_.Checkpoint(kPassEndCheckpoint);
    // Each set begins on a new row, except that the sets of a single name
    // fill rows side by side.
    int stop = index_.SelectedCount > 1 ? FlushLabels() : 0;
    ++SetCounter;
    if (SetCounter > layout_.sets) {
      sets_done_ = true;
      continue;
    }
    index_.CurrentLine = 0;
    // A row the printer failed to take halts the run before the next set.
    if (stop != 0 && Pending()) return Run::kPaused;
  }
}

bool LabelPrinter::Pending() const { return layout_.listing ? owed_ != Owed::kNothing : LabelRow.count > 0; }

bool LabelPrinter::SendPending() { return !Pending() || FlushLabels() == 0; }

bool LabelPrinter::EndJob() {
  if (!std::exchange(job_open_, false)) return true;
  const Owed begun = std::exchange(begun_, Owed::kNothing);
  if (print_.EndPrintRun()) {
    sent_row_.Clear();
    return true;
  }
  // The printer dropped the last row or entry it was given (a file ends
  // after the one before): it is kept to be sent again, as one a failure
  // stopped.
  if (layout_.listing) {
    if (begun == Owed::kWhole || (begun == Owed::kFiller && owed_ == Owed::kNothing)) owed_ = begun;
  } else if (!Pending() && sent_row_.count > 0) {
    LabelRow = sent_row_;
    LabelRow.count = LabelRowBuffers::kForceOut;
  }
  sent_row_.Clear();
  return false;
}

void LabelPrinter::Leave() {
  errors_.Checkpoint(kLeaveCheckpoint);
  EndJob();
  LabelRow.Clear();
  owed_ = begun_ = Owed::kNothing;
  console_.ClearLineNumbers();
  // "Y" at USE ALL NAMES selects and leaves the selection going; whichever
  // way the labels end, it ends with them.
  source_.EndSelecting();
  index_.CurrentLine = 1;
}

int LabelPrinter::PutLabel() { return layout_.listing ? ListingEntry(false) : Labels(false); }

int LabelPrinter::FlushLabels() { return layout_.listing ? ListingEntry(true) : Labels(true); }

bool LabelPrinter::Send(const std::string& text) {
  job_open_ = true;
  if (PrinterSend(machine_.printer, PrintControl::kPrinterNumber, text).PrinterStatus == 0) return true;
  print_.ReportPrintFailure();
  return false;
}

bool LabelPrinter::FetchCurrent() {
  // The failure has been shown; CurrentRecord may still hold the name
  // before, which must not be printed as this one.
  return names_.FetchName(FetchOp::kCurrent).error == 0;
}

int LabelPrinter::Labels(bool flush) {
  errors_.Checkpoint(kLabelCheckpoint);
  if (!flush) {
    // A name that cannot be read is left out, with its box, and the run
    // stops there.
    if (!FetchCurrent()) return 1;
    errors_.Checkpoint(kSortMarkCheckpoint);
    LabelRow.Add(names_.CurrentRecord, layout_);
  } else if (LabelRow.count > 0) {
    LabelRow.count = LabelRowBuffers::kForceOut;
  }
  if (LabelRow.count < layout_.across) return 0;

  const int lines = static_cast<int>(layout_.lines.size());
  bool stopped = false;
  const int width = AsCount(layout_.width);
  const int labels = width > 0 ? static_cast<int>(LabelRow.buffer[0].size()) / width : 0;
  machine_.printer.BeginLabelRow({lines, layout_.margin, labels, width});
  for (int position = 1; position <= lines; ++position) {
    // The row stays whole for the flush that follows the stop.
    if (!Send(LabelRow.PrintLine(position, layout_))) return 1;
    if (console_.EscPressed()) {
      stopped = true;  // the rest of the row is dropped
      break;
    }
  }
  if (stopped) {
    // A failed end of the job takes back this row, not the one before.
    sent_row_.Clear();
    LabelRow.Clear();
    return 1;
  }
  for (int n = lines; n < layout_.height; ++n)
    if (!Send(std::string(kLineEnd))) return 1;
  sent_row_ = LabelRow;
  LabelRow.Clear();
  return 0;
}

int LabelPrinter::ListingEntry(bool flush) {
  errors_.Checkpoint(kLabelCheckpoint);
  if (flush) {
    if (console_.EscPressed()) return 1;
  } else {
    if (!FetchCurrent()) return 1;
    entry_text_ = ListingLines(names_.CurrentRecord, layout_.margin);
    owed_ = Owed::kWhole;
  }
  if (owed_ == Owed::kWhole) {
    // From its top, however far a failure let it get before.
    machine_.printer.BeginEntry();
    begun_ = Owed::kWhole;
    for (const std::string& line : entry_text_)
      if (!Send(line)) return 1;
    owed_ = Owed::kFiller;
    if (console_.EscPressed()) return 1;
  }
  if (owed_ == Owed::kFiller) {
    // The filler is an entry of its own: its failure takes back nothing of
    // the text before it.
    std::string filler;
    for (size_t n = entry_text_.size(); n < static_cast<size_t>(std::max(layout_.height, 0)); ++n)
      filler += kLineEnd;
    if (!filler.empty()) {
      machine_.printer.BeginEntry();
      begun_ = Owed::kFiller;
      if (!Send(filler)) return 1;
    }
    owed_ = Owed::kNothing;
  }
  return 0;
}

}  // namespace orvanel
