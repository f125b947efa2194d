#include "printing/print_control.h"

#include <array>
#include <span>

#include "core/text.h"
#include "namefile/keys.h"

namespace orvanel {

namespace {

constexpr int kPrintModeCheckpoint = 6000;
constexpr int kPrintRecordCheckpoint = 6019;
constexpr int kQuickManualCheckpoint = 6020;
constexpr int kSortMarkCheckpoint = 6021;

constexpr std::string_view kChoiceLetters = "PRNCX";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFormFeed = "\f";
constexpr std::string_view kVersionPlace = "@VER";

// The nine captions of the record print, each 9 wide so the values line up
// in column 10.
constexpr std::array<std::string_view, NameRecord::kVisibleLines> kRecordCaptions = {
    "   NAME: ", "   ADD1: ", "   ADD2: ", "   ADD3: ", "   DEAR: ",
    "  PHONE: ", " MISC 1: ", " MISC 2: ", "   CODE: ",
};

// The manual is read in pieces of this many bytes.
constexpr size_t kManualChunk = 512;


// Overwrites the line from its first "@VER" on with the version text,
// character for character, never making the line longer: a later "@VER" of
// the same line stays.
void PutVersion(std::string& line, std::string_view version_text) {
  size_t at = line.find(kVersionPlace);
  if (at == std::string::npos) return;
  for (size_t i = 0; i < version_text.size() && at + i < line.size(); ++i) line[at + i] = version_text[i];
}

}  // namespace

PrintControl::PrintControl(pc::Machine& machine, ErrorState& errors, Console& console)
    : machine_(machine), errors_(errors), console_(console) {}

void PrintControl::SetErrorMode(std::string_view mode) { errors_.SetErrorMode(mode, kPrintModeCheckpoint); }

bool PrintControl::SendToPrinter(std::string_view text) {
  if (PrinterSend(machine_.printer, kPrinterNumber, text).PrinterStatus == 0) return true;
  ReportPrintFailure();
  return false;
}

void PrintControl::ReportPrintFailure() {
  errors_.ErrFlag = PrintFailure;
  console_.ReportError();
}

bool PrintControl::EndPrintRun() {
  if (!PrinterFails(machine_.printer.EndJob())) return true;
  ReportPrintFailure();
  return false;
}

char PrintControl::PrintChoicePrompt() {
  for (;;) {
    console_.AttentionBeep();
    console_.ShowInPromptArea(screen::kPrintChoice);
    const KeyAnswer pressed = console_.ReadKey({24, 71});
    if (pressed.key == key::kEsc) return 'X';
    const std::string letter = TrimUpper(pressed.text);
    // An extended key leaves two characters and never matches.
    if (letter.size() != 1) continue;
    size_t at = kChoiceLetters.find(letter[0]);
    if (at != std::string_view::npos) return kChoiceLetters[at];
  }
}

std::string PrintControl::StripSortMark(std::string_view text) {
  errors_.Checkpoint(kSortMarkCheckpoint);
  return orvanel::StripSortMark(text);
}

void PrintControl::PrintRecord(const NameRecord& record) {
  errors_.Checkpoint(kPrintRecordCheckpoint);
  std::string text;
  for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
    text += kRecordCaptions[static_cast<size_t>(line - 1)];
    text += record.Line(line);
    text += kLineEnd;
  }
  text += "\n\n\n";
  machine_.printer.BeginEntry();
  // A record that did not go out whole is one failure, shown once.
  if (SendToPrinter(text)) {
    EndPrintRun();
  } else {
    machine_.printer.EndJob();
  }
}

void PrintControl::PrintQuickManual(std::string_view version_text) {
  errors_.Checkpoint(kQuickManualCheckpoint);
  console_.ShowInMultiUseArea(screen::kQuickManual);
  if (console_.ReadKey({23, 53}).key != ' ') return;

  pc::Disk& disk = machine_.disk;
  SetErrorMode("Trap");
  pc::FileId file = 0;
  bool open = errors_.Check(disk.Open(kManualFile, pc::OpenMode::kInput, &file)) == 0;
  if (open) {
    machine_.printer.BeginEntry();
    PrintManualLines(file, version_text);
    // A failure to close counts only when nothing failed before it.
    int close_error = disk.Close(file);
    if (errors_.ErrFlag == 0) errors_.Check(close_error);
  }
  SetErrorMode("Abort");
  // The manual is out before the menu comes back, or the printer failed.
  if (PrinterFails(machine_.printer.EndJob()) && errors_.ErrFlag == 0) errors_.ErrFlag = PrintFailure;

  if (errors_.ErrFlag == pc::err::kFileNotFound) {
    errors_.ErrFlag = pc::err::kManualMissing;
    console_.ReportError();
  } else if (errors_.ErrFlag != 0) {
    // An unreadable manual is reported as the printer's problem too.
    ReportPrintFailure();
  }
  console_.ShowInMultiUseArea(screen::kPrimaryMenu);
}

void PrintControl::PrintManualLines(pc::FileId file, std::string_view version_text) {
  // Prints one line; false when printing is to stop (a failure or Esc).
  auto print_line = [&](std::string& line) {
    PutVersion(line, version_text);
    line += kLineEnd;
    if (PrinterSend(machine_.printer, kPrinterNumber, line).PrinterStatus != 0) {
      errors_.ErrFlag = PrintFailure;
      return false;
    }
    line.clear();
    return !console_.EscPressed();
  };

  std::array<uint8_t, kManualChunk> chunk;
  std::string line;
  uint64_t offset = 0;
  // A CR alone, CR LF and LF each end a line: an LF right after a CR (even
  // at the start of the next piece) belongs to the line end the CR began.
  bool after_cr = false;
  for (;;) {
    size_t got = 0;
    if (errors_.Check(machine_.disk.ReadAt(file, offset, std::span(chunk), &got)) != 0) return;
    offset += got;
    for (size_t i = 0; i < got; ++i) {
      const uint8_t byte = chunk[i];
      const bool lf_of_cr_lf = byte == '\n' && after_cr;
      after_cr = byte == '\r';
      if (lf_of_cr_lf) continue;
      if (byte != '\r' && byte != '\n') {
        line.push_back(static_cast<char>(byte));
      } else if (!print_line(line)) {
        return;
      }
    }
    if (got < chunk.size()) break;
  }
  // A last line without a line end is a line all the same.
  if (!line.empty() && !print_line(line)) return;
  if (PrinterSend(machine_.printer, kPrinterNumber, kFormFeed).PrinterStatus != 0)
    errors_.ErrFlag = PrintFailure;
}

}  // namespace orvanel
