/*
 * Lists the index in memory, or the index and names stored in a file, on the screen or the
 * printer, run from plain text menus. Diagnostics leads to the memory or disk menu, which asks for
 * a starting number and hands it to RunDump; that repeats ShowBlock or PrintBlock, and both get
 * their lines through Entry. Disk entries are read through the name file's shared buffer, so bytes
 * needed later must be copied before the next read. A failure comes back up as false with its
 * number in ErrFlag, and RunDump reports it.
 */
#include "diagnostics/diagnostics.h"

#include <cstdint>

#include "console/screen_catalogue.h"
#include "core/file_check.h"
#include "core/printer_send.h"
#include "core/text.h"
#include "diagnostics/dump_lines.h"
#include "namefile/record_layout.h"

namespace orvanel {

namespace {

// The disk routines' own SetErrorMode records this.
constexpr int kDiskModeCheckpoint = 2012;

// These mark the menus and the way out in the checkpoint history; the dumps' own numbers, 2002,
// 2003 and 2006 to 2009, come from DumpCheckpoint.
constexpr int kExamChoiceCheckpoint = 2000;
constexpr int kMemoryMenuCheckpoint = 2001;
constexpr int kFileNameCheckpoint = 2004;
constexpr int kDiskMenuCheckpoint = 2005;
constexpr int kLeavingCheckpoint = 2010;

constexpr std::string_view kBlockPrompt = "<Enter> for next block, or Rec#, or <Q> to quit";
constexpr std::string_view kLineEnd = "\r\n";
// The printer advances a page after each block; only the names dump leaves
// the print head where the form feed put it.
constexpr std::string_view kPageEnd = "\f\r\n";
constexpr std::string_view kNamesPageEnd = "\f";

constexpr int kMemoryChoices = 3;
constexpr int kDiskChoices = 5;

// The 16-bit signed number stored low byte first at `at`.
int SignedWord(const RecordBytes& bytes, size_t at) {
  // The cast to 16 bits brings the sign back: bytes 2C 01 give 300, and FE FF give -2.
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8));
}

// The view points into the record buffer itself, so it holds good only until the next read.
std::string_view BytesAt(const RecordBytes& bytes, size_t at, size_t width) {
  return {reinterpret_cast<const char*>(bytes.data()) + at, width};
}

}  // namespace

IndexDiagnostics::IndexDiagnostics(const Context& context, const std::string& version_text)
    : Feature(context), version_text_(version_text), screen_(machine_, console_) {}

void IndexDiagnostics::Diagnostics() {
  // Abort is the mode between disk steps: OpenForExam and ReadForDump trap for their own work and
  // then return to it.
  errors_.SetErrorMode("Abort", kDiskModeCheckpoint);
  for (;;) {
    errors_.Checkpoint(kExamChoiceCheckpoint);
    screen_.Clear();
    screen_.WriteLine("M - Memory Exams");
    screen_.WriteLine("D - Disk Exams");
    const std::string choice = UpperLetters(TrimBlanks(screen_.Ask("Your Choice")));
    if (choice.empty()) break;
    if (choice == "M") {
      MemoryExams();
    } else if (choice == "D") {
      DiskExams();
    } else {
      screen_.Bell();
    }
  }
  Leave();
}

void IndexDiagnostics::Leave() {
  errors_.Checkpoint(kLeavingCheckpoint);
  console_.ClearScreen();
  // Once a disk exam has tried a file, FileName holds just the drive, and that is what the main
  // screen gets.
  console_.DrawMainScreen(version_text_, names_.FileName);
  console_.ShowCurrentRecord(names_.CurrentRecord, false, index_.NameCount, index_.CurrentLine);
  console_.ShowInMultiUseArea(screen::kPrimaryMenu);
}

int IndexDiagnostics::AskChoice(int row, int column, int highest) {
  for (;;) {
    const int choice = screen_.AskNumberAt(row, column, "Choice #");
    // 0 and numbers above highest are asked for again at the same place, so callers need no test
    // for them.
    if (choice != 0 && choice <= highest) return choice;
  }
}

int IndexDiagnostics::AskStart() {
  const int start = screen_.AskNumberAt(11, 1, "Starting #");
  return start == 0 ? 1 : start;
}

// --- memory exams -------------------------------------------------------------

void IndexDiagnostics::MemoryExams() {
  for (;;) {
    errors_.Checkpoint(kMemoryMenuCheckpoint);
    screen_.Clear();
    screen_.WriteLine("1 - Display Index From Memory           File Loaded = " + names_.FileName);
    screen_.WriteLine("2 - Print   Index From Memory");
    screen_.WriteLine("3 - Exit");
    const int choice = AskChoice(4, 10, kMemoryChoices);
    if (choice == 3) return;
    if (names_.FileState == FileState::kNone) {
      screen_.Bell();
      screen_.WriteLine("NO FILE LOADED");
      // The answer is not used; asking holds the message on the screen, which the menu returned to
      // would clear at once.
      screen_.AskNumber("");
      return;
    }
    const int start = AskStart();
    if (choice == 1) {
      RunDump(Listing::kMemoryIndex, Medium::kScreen, start, names_.FileName);
    } else if (choice == 2) {
      RunDump(Listing::kMemoryIndex, Medium::kPrinter, start, names_.FileName);
    } else {
      // AskChoice holds back 0 and numbers above 3, and 3 has returned already, so only a negative
      // number could come here.
      screen_.Bell();
    }
  }
}

// --- disk exams ---------------------------------------------------------------

void IndexDiagnostics::DiskExams() {
  for (;;) {
    errors_.Checkpoint(kFileNameCheckpoint);
    screen_.Clear();
    const std::string name = AskFileToExamine();
    if (name.empty()) return;
    DiskMenu(name);
  }
}

std::string IndexDiagnostics::AskFileToExamine() {
  for (;;) {
    const std::string name(TrimBlanks(screen_.Ask("Filename")));
    if (name.empty()) return name;
    const int error = OpenForExam(name);
    if (error == 0) return name;
    // Said below the name, and the name asked for again below that.
    ReportOnScreen(error);
  }
}

int IndexDiagnostics::OpenForExam(const std::string& name) {
  // The first two characters are kept as the drive: "B:NAMES" leaves "B:". The loaded file is
  // closed and its names cleared before the new name is tested, so a failed try does not bring
  // them back.
  const std::string drive = names_.FileName.substr(0, 2);
  names_.CloseNameFile();
  names_.ClearNames();
  names_.FileName = drive;

  // Trapping makes a mistyped name come back as an error number that can be reported, where Abort
  // mode would throw.
  errors_.SetErrorMode("Trap", kDiskModeCheckpoint);
  int error = OpenAndClose(machine_.disk, errors_, name);
  errors_.SetErrorMode("Abort", kDiskModeCheckpoint);
  if (error != 0) return error;

  // OpenNameFile works on FileName, so the name is put there just for the call. Afterwards
  // FileName is the drive again, whether the open succeeded or not, which is why DiskMenu and the
  // dumps are handed the name separately.
  names_.FileName = name;
  error = names_.OpenNameFile();
  names_.FileName = drive;
  return error;
}

void IndexDiagnostics::DiskMenu(const std::string& name) {
  for (;;) {
    errors_.Checkpoint(kDiskMenuCheckpoint);
    screen_.Clear();
    screen_.WriteLine("1 - Display Index From Disk           FileName = " + name);
    screen_.WriteLine("2 -         Names");
    screen_.WriteLine("3 - Print   Index");
    screen_.WriteLine("4 -         Names");
    screen_.WriteLine("5 - Done with this file");
    const int choice = AskChoice(7, 10, kDiskChoices);
    if (choice == 5) return;
    const int start = AskStart();
    switch (choice) {
      case 1:
        RunDump(Listing::kDiskIndex, Medium::kScreen, start, name);
        break;
      case 2:
        RunDump(Listing::kDiskNames, Medium::kScreen, start, name);
        break;
      case 3:
        RunDump(Listing::kDiskIndex, Medium::kPrinter, start, name);
        break;
      case 4:
        RunDump(Listing::kDiskNames, Medium::kPrinter, start, name);
        break;
      default:
        screen_.Bell();
        break;
    }
  }
}

// --- the dumps ----------------------------------------------------------------

int IndexDiagnostics::DumpCheckpoint(Listing listing, Medium medium) {
  const bool printed = medium == Medium::kPrinter;
  switch (listing) {
    case Listing::kMemoryIndex:
      return printed ? 2003 : 2002;
    case Listing::kDiskIndex:
      return printed ? 2008 : 2006;
    case Listing::kDiskNames:
      return printed ? 2009 : 2007;
  }
  return 0;
}

// Runs one block after another until Q or a failure. The start is not limited here: a position
// with no entry is still listed, as a line saying so, and the user decides when to stop.
void IndexDiagnostics::RunDump(Listing listing, Medium medium, int start, std::string_view file_name) {
  const bool printed = medium == Medium::kPrinter;
  const int block = printed ? dump::kPrintBlock : dump::kScreenBlock;
  for (;;) {
    errors_.Checkpoint(DumpCheckpoint(listing, medium));
    const bool done = printed ? PrintBlock(listing, start, file_name) : ShowBlock(listing, start);
    if (!done) {
      // ErrFlag still holds the failure, since the return to Abort mode after a read leaves it
      // alone. The empty question then keeps the report up until it is answered.
      ReportOnScreen(errors_.ErrFlag);
      screen_.Ask("");
      return;
    }
    // The typed text needs a variable of its own because answer is a view into it.
    const std::string typed = screen_.Ask(kBlockPrompt);
    const std::string_view answer = TrimBlanks(typed);
    if (answer == "Q" || answer == "q") return;
    const int next = WholeNumber(answer);
    // A number above 0 becomes the new start; otherwise the listing goes on, so a block of 20 from
    // 41 would be followed by 61.
    start = next > 0 ? next : start + block;
  }
}

bool IndexDiagnostics::ShowBlock(Listing listing, int start) {
  screen_.Clear();
  for (const std::string& line : HeaderLines(listing, Medium::kScreen, "")) screen_.WriteLine(line);
  std::string line;
  for (int position = start; position < start + dump::kScreenBlock; ++position) {
    // False means a failed read, not a missing entry, so lines shown before it stay on the screen.
    if (!Entry(listing, position, &line)) return false;
    screen_.WriteLine(line);
  }
  return true;
}

bool IndexDiagnostics::PrintBlock(Listing listing, int start, std::string_view file_name) {
  pc::Printer& printer = machine_.printer;
  auto send = [&](std::string_view text) {
    if (PrinterSend(printer, kProgramPrinter, text).PrinterStatus == 0) return true;
    errors_.ErrFlag = kPrintFailure;
    return false;
  };
  auto block = [&] {
    for (const std::string& line : HeaderLines(listing, Medium::kPrinter, file_name))
      if (!send(line + std::string(kLineEnd))) return false;
    std::string line;
    for (int position = start; position < start + dump::kPrintBlock; ++position) {
      if (!Entry(listing, position, &line) || !send(line + std::string(kLineEnd))) return false;
    }
    // The form feed goes out only after every line was accepted; a block that fails part way
    // returns without it.
    return send(listing == Listing::kDiskNames ? kNamesPageEnd : kPageEnd);
  };
  printer.BeginEntry();
  bool printed = block();
  // The block is out before its prompt, or the printer failed.
  if (PrinterFails(printer.EndJob()) && printed) {
    errors_.ErrFlag = kPrintFailure;
    printed = false;
  }
  return printed;
}

std::vector<std::string> IndexDiagnostics::HeaderLines(Listing listing, Medium medium,
                                                       std::string_view file_name) {
  if (medium == Medium::kScreen) {
    switch (listing) {
      case Listing::kMemoryIndex:
        return {dump::MemoryScreenHeader(index_.NameCount, index_.LineCount), ""};
      case Listing::kDiskIndex:
        return {std::string(dump::kFromDisk), std::string(dump::kDiskIndexScreenColumns)};
      case Listing::kDiskNames:
        return {std::string(dump::kFromDisk), std::string(dump::kDiskNamesColumns)};
    }
  }
  // The clock is read for each printed block, so pages of one dump can carry different times.
  const std::string when = dump::DateAndTime(machine_.clock.Today(), machine_.clock.SecondsSinceMidnight());
  switch (listing) {
    case Listing::kMemoryIndex:
      return {dump::MemoryPrintTitle(file_name, when), "", std::string(dump::kMemoryPrintColumns), "", ""};
    case Listing::kDiskIndex:
      return {dump::DiskIndexPrintTitle(file_name, when), "", std::string(dump::kDiskIndexPrintColumns), ""};
    case Listing::kDiskNames:
      return {dump::DiskNamesPrintTitle(file_name, when), "", std::string(dump::kDiskNamesColumns), "", ""};
  }
  return {};
}

bool IndexDiagnostics::Entry(Listing listing, int position, std::string* line) {
  switch (listing) {
    case Listing::kMemoryIndex:
      return MemoryIndexEntry(position, line);
    case Listing::kDiskIndex:
      return DiskIndexEntry(position, line);
    case Listing::kDiskNames:
      return DiskNameEntry(position, line);
  }
  return false;
}

bool IndexDiagnostics::MemoryIndexEntry(int position, std::string* line) {
  // The limit is the index's capacity, not its number of names, so lines beyond those in use can
  // be examined too.
  if (position < 1 || position > index_.IndexCapacity) {
    *line = dump::NoSuchEntry(position);
  } else {
    *line = dump::MemoryEntry(position, index_.ReadLineAlpha(position), index_.ReadLinePointer(position),
                              index_.ReadLineZip(position));
  }
  return true;
}

bool IndexDiagnostics::DiskIndexEntry(int position, std::string* line) {
  if (position < 1) {
    *line = dump::NoSuchEntry(position);
    return true;
  }
  // Index blocks stand kGroupSize records apart, starting at record 1: positions 1 to
  // kLinesPerBlock are in record 1, and the next one is in record kGroupSize + 1.
  const int block_no = (position - 1) / kLinesPerBlock * kGroupSize + 1;
  bool past_end = false;
  if (!ReadForDump(block_no, &past_end)) return false;
  if (past_end) {
    *line = dump::NoSuchEntry(position);
    return true;
  }
  const size_t at = static_cast<size_t>((position - 1) % kLinesPerBlock) * kIndexLineSize;
  const RecordBytes& block = names_.buffer();
  const int pointer = SignedWord(block, at);
  // An index line is a 2-byte pointer, 5 bytes of alphabetical key and 6 of ZIP key. The keys are
  // copied into strings because reading the name below reuses the buffer.
  const std::string alpha_key(BytesAt(block, at + 2, 5));
  const std::string zip_key(BytesAt(block, at + 7, 6));

  std::string contains;
  // Pointer 0 leads to no name, so nothing is read and the column stays empty. A pointer past the
  // end of the file is shown as such and does not stop the dump.
  if (pointer != 0) {
    if (!ReadForDump(FileRecordOf(pointer), &past_end)) return false;
    contains = past_end ? std::string(dump::kNoSuchRecord)
                        : std::string(BytesAt(names_.buffer(), kSlotOffsets[0], NameRecord::kWidths[0]));
  }
  *line = dump::DiskIndexEntry(position, alpha_key, zip_key, pointer, contains);
  return true;
}

bool IndexDiagnostics::DiskNameEntry(int pointer, std::string* line) {
  if (pointer < 1) {
    *line = dump::NoSuchEntry(pointer);
    return true;
  }
  const int record_no = FileRecordOf(pointer);
  bool past_end = false;
  if (!ReadForDump(record_no, &past_end)) return false;
  if (past_end) {
    *line = dump::NoSuchEntry(pointer);
    return true;
  }
  const RecordBytes& record = names_.buffer();
  // Slots are numbered from 1, while the offset and width tables are indexed from 0.
  constexpr size_t kAlphaSlot = kAlphaKeySlot - 1;
  *line = dump::DiskNameEntry(pointer, record_no,
                              BytesAt(record, kSlotOffsets[kAlphaSlot], NameRecord::kWidths[kAlphaSlot]),
                              BytesAt(record, kSlotOffsets[0], NameRecord::kWidths[0]));
  return true;
}

bool IndexDiagnostics::ReadForDump(int record_no, bool* past_end) {
  // Trap clears ErrFlag, so the test at the end speaks of this read alone. The end of the file is
  // told through past_end, apart from the result.
  errors_.SetErrorMode("Trap", kDiskModeCheckpoint);
  names_.ReadRecord(record_no);
  errors_.SetErrorMode("Abort", kDiskModeCheckpoint);
  *past_end = names_.PastEnd();
  return errors_.ErrFlag == 0;
}

void IndexDiagnostics::ReportOnScreen(int error) {
  console_.ErrorBeep();
  ScreenText box;
  // In Abort mode a box that cannot be read throws UnexpectedError, so the program ends there
  // instead of showing an empty report.
  errors_.Check(ReadScreen(ErrorBoxFor(error), &box));
  bool first = true;
  for (const ScreenLine& line : box.lines) {
    // Only the first line of the box carries the number, for example "(error 71)".
    screen_.WriteLine(first ? line.text + "  (error " + std::to_string(error) + ")" : line.text);
    first = false;
  }
}

}  // namespace orvanel
