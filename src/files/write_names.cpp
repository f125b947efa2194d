#include "files/write_names.h"

#include <functional>
#include <span>
#include <utility>

#include "files/ascii_name_file.h"
#include "files/exchange_setup.h"
#include "files/exchange_types.h"
#include "files/trapped.h"
#include "namefile/record_layout.h"

namespace orvanel {

namespace {

constexpr int kLoopCheckpoint = 2049;
constexpr int kFileCheckpoint = 2050;
constexpr int kTypeCheckpoint = 2051;
constexpr int kAllNamesCheckpoint = 2052;
constexpr int kLinesCheckpoint = 2053;
constexpr int kDeleteAfterCheckpoint = 2054;
constexpr int kAcceptedCheckpoint = 2055;
constexpr int kWriteCheckpoint = 2056;
constexpr int kOpenCheckpoint = 2057;
constexpr int kNameCheckpoint = 2058;
constexpr int kReadNameCheckpoint = 2059;
constexpr int kItemsCheckpoint = 2060;
constexpr int kLineEndCheckpoint = 2062;
constexpr int kRecordCheckpoint = 2063;
constexpr int kCloseCheckpoint = 2064;
constexpr int kDeleteCheckpoint = 2065;
constexpr int kEndCheckpoint = 2066;
constexpr int kLeaveCheckpoint = 2067;

// The running count is drawn once this many names.
constexpr int kCountStep = 100;
// The most bytes of names gathered for one write of the new file.
constexpr size_t kPieceBytes = size_t{64} << 10;

constexpr std::array<SetupField, kWriteOutEntries> kFields = {{
    {Console::kFileNameWidth, 10, 67, screen::kNone, true},
    {1, 11, 67, screen::kFileTypeHelp},
    {1, 12, 67, screen::kNone},
    {12, 13, 67, screen::kLinesHelp},
    {1, 14, 67, screen::kDeleteAfterHelp},
}};

uint64_t OffsetOf(int record_no) { return static_cast<uint64_t>(record_no - 1) * kRecordSize; }

bool YesOrNo(const std::string& answer) { return answer == "Y" || answer == "N"; }

// The records held at once as the names are read ahead: a pass over a full
// index reads the file a quarter as often as with a print run's window,
// for 256 KiB; a window of the whole file costs more in new memory than
// it saves in reading.
constexpr int kReadAheadWindow = 4 * RecordReader::kWindow;

// The names are read in index order, their records anywhere in the file:
// the record of the name some lines on is asked into the processor's cache
// now, so that reading it then does not wait on memory.
constexpr int kPrefetchLines = 16;

void PrefetchAhead(const NameIndex& index, const NameFile& names) {
  const int line = index.CurrentLine + kPrefetchLines;
  if (line <= index.NameCount) names.Prefetch(FileRecordOf(index.ReadLinePointer(line)));
}

// The bytes of the new file gathered into pieces: the bytes that follow
// one another on it, up to kPieceBytes, are written together.
class GatheredPieces {
 public:
  using WriteAt = std::function<int(uint64_t offset, const std::string& bytes)>;

  explicit GatheredPieces(WriteAt write_at) : write_at_(std::move(write_at)) {}

  // Bytes that go at offset `at`: what is gathered is written first where
  // they do not follow it or would make the piece too long. 0, or the error
  // of that write (the bytes are not taken then).
  int Add(uint64_t at, const std::string& bytes) {
    if (at != piece_at_ + piece_.size() || piece_.size() + bytes.size() > kPieceBytes) {
      if (const int error = Write(); error != 0) return error;
      piece_at_ = at;
    }
    // The room of a whole piece at once, not grown name by name.
    if (piece_.capacity() < kPieceBytes) piece_.reserve(kPieceBytes);
    piece_ += bytes;
    return 0;
  }
  // Writes what is gathered: 0 or the error.
  int Write() {
    const int error = piece_.empty() ? 0 : write_at_(piece_at_, piece_);
    piece_at_ += piece_.size();
    piece_.clear();
    return error;
  }

 private:
  WriteAt write_at_;
  std::string piece_;
  uint64_t piece_at_ = 0;  // where piece_ goes in the file
};

}  // namespace

const SetupField& WriteOutField(int entry) { return kFields[static_cast<size_t>(entry - 1)]; }

NamesWriter::NamesWriter(const Context& context, Selection& selection, std::function<void()> select_by_hand,
                         pc::TextEncoding text_encoding)
    : Feature(context),
      selection_(selection),
      select_by_hand_(std::move(select_by_hand)),
      text_encoding_(text_encoding) {}

void NamesWriter::WriteNamesOut() {
  namespace e = write_out_entry;
  entries_ = {names_.FileName.substr(0, 2), "A", "Y", "12346", "N"};
  ShowExchangeSetup(console_, screen::kWriteNamesSetup, kFields, entries_, names_.CurrentRecord);

  SetupScreen screen = ExchangeSetupScreen(kFields, entries_, kAcceptedCheckpoint);
  screen.skip = [this](int entry) {
    errors_.Checkpoint(kLoopCheckpoint);
    // Every pass over the entries lets the prompt area be cleared whole
    // again, the count line of a selection made included.
    selection_.EndSelecting();
    return entry == e::kLines && PassedOverLines(console_, WriteType(entries_[e::kType - 1]),
                                                 WriteOutField(e::kLines), &entries_[e::kLines - 1]);
  };
  screen.examine = [this](int entry, const std::string& answer, const std::string&) {
    return ExamineEntry(entry, answer);
  };

  Outcome outcome;
  if (EditSetupEntries(console_, errors_, screen)) outcome = Write();
  End(outcome);
}

EntryVerdict NamesWriter::ExamineEntry(int entry, const std::string& answer) {
  namespace e = write_out_entry;
  switch (entry) {
    case e::kFile: {
      errors_.Checkpoint(kFileCheckpoint);
      if (RefusedAsTooShort(console_, answer)) return EntryVerdict::AskAgain(0, true);
      // The loaded file is on the disk too, under any spelling of its name.
      const int on_disk = NameOnDisk(answer);
      if (on_disk == pc::err::kFileExists) {
        console_.ErrorBeep();
        console_.ShowInMessageArea(screen::kNameOnDisk);
        return EntryVerdict::AskAgain(0, true);
      }
      if (on_disk != 0) {
        errors_.ErrFlag = on_disk;
        console_.ReportError();
        return EntryVerdict::AskAgain(0, true);
      }
      return EntryVerdict::Accepted();
    }
    case e::kType:
      errors_.Checkpoint(kTypeCheckpoint);
      return WriteType(answer) != nullptr ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
    case e::kAllNames:
      errors_.Checkpoint(kAllNamesCheckpoint);
      return selection_.UseAllNames(answer, select_by_hand_);
    case e::kLines:
      errors_.Checkpoint(kLinesCheckpoint);
      return IsLinesMapEntry(answer) ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
    default:
      errors_.Checkpoint(kDeleteAfterCheckpoint);
      return YesOrNo(answer) ? EntryVerdict::Accepted() : EntryVerdict::Rejected();
  }
}

int NamesWriter::NameOnDisk(const std::string& name) {
  const int error = Trapped(errors_, [&] { return machine_.disk.CheckFree(name); });
  errors_.ErrFlag = 0;
  return error;
}

NamesWriter::Outcome NamesWriter::Write() {
  namespace e = write_out_entry;
  errors_.Checkpoint(kWriteCheckpoint);
  console_.ShowInPromptArea(screen::kNone);
  console_.ShowInMessageArea(screen::kNone);
  selection_.EndSelecting();
  Outcome outcome;
  pc::Disk& disk = machine_.disk;

  errors_.Checkpoint(kOpenCheckpoint);
  pc::FileId file = 0;
  // Created new, never over anything: a file that took the name since it
  // was accepted, or a link there, is refused (58) and left whole.
  outcome.error =
      Trapped(errors_, [&] { return disk.Open(entries_[e::kFile - 1], pc::OpenMode::kCreate, &file); });
  if (outcome.error != 0) return outcome;
  file_ = file;
  if (!WriteSelected(file, &outcome)) return outcome;

  errors_.Checkpoint(kCloseCheckpoint);
  // The names may be deleted from the loaded file next: the new file must
  // hold them durably first.
  outcome.error = Trapped(errors_, [&] { return disk.Sync(file); });
  if (outcome.error != 0) return outcome;
  file_.reset();
  outcome.error = Trapped(errors_, [&] { return disk.Close(file); });
  if (outcome.error != 0) return outcome;

  if (entries_[e::kDeleteAfter - 1] == "Y") DeleteWritten(&outcome);
  return outcome;
}

bool NamesWriter::WriteSelected(pc::FileId file, Outcome* outcome) {
  namespace e = write_out_entry;
  // The set-up accepts no other answer than the letter of a type written.
  const ExchangeType& type = *WriteType(entries_[e::kType - 1]);
  const bool records = type.layout == ExchangeLayout::kRecords;
  const LinesMap lines(entries_[e::kLines - 1]);
  const WriteChoices choices{lines, text_encoding_};
  // The names of a stream follow what stands before the first.
  uint64_t offset = 0;
  if (type.head != nullptr) {
    const std::string head = type.head(choices);
    outcome->error = WriteBytes(file, 0, head);
    if (outcome->error != 0) return false;
    offset = head.size();
  }

  // The names are read ahead in pieces, as a print run reads them, and the
  // new file is written in pieces. Whatever ends the write-out writes what
  // is gathered first, so the names before a name that cannot be read are
  // on the new file, as they would be written one at a time; a failed piece
  // ends it as a failed name does.
  const NameFile::ReadingAhead reading_ahead(names_, kReadAheadWindow);
  GatheredPieces pieces([&](uint64_t at, const std::string& bytes) { return WriteBytes(file, at, bytes); });
  // Ends the write-out with an error, showing the count of the names
  // taken, as the count stood when it happened.
  auto fail = [&](int error, bool reported) {
    outcome->error = error;
    outcome->reported = reported;
    console_.ShowRecordCount(outcome->written);
    return false;
  };

  index_.CurrentLine = 0;
  for (index_.NextSelected(); index_.CurrentLine != 0; index_.NextSelected()) {
    errors_.Checkpoint(kNameCheckpoint);
    ++outcome->written;
    // The count is drawn once a hundred names; the last one at the end.
    if (outcome->written % kCountStep == 1) console_.ShowRecordCount(outcome->written);

    errors_.Checkpoint(kReadNameCheckpoint);
    PrefetchAhead(index_, names_);
    errors_.ErrFlag = 0;
    // A name that cannot be read is not written as whatever was read before
    // it, nor deleted afterwards.
    if (names_.FetchName(FetchOp::kCurrent).error != 0) {
      const int error = errors_.ErrFlag;
      if (const int write_error = pieces.Write(); write_error != 0) return fail(write_error, false);
      return fail(error, true);
    }

    // A record goes where its pointer says; the names of a stream follow
    // one another.
    errors_.Checkpoint(records ? kRecordCheckpoint : kItemsCheckpoint);
    const std::string bytes = type.writer({names_.CurrentRecord, names_.buffer()}, choices);
    const uint64_t at = records ? OffsetOf(FileRecordOf(outcome->written)) : offset;
    if (const int error = pieces.Add(at, bytes); error != 0) return fail(error, false);
    offset += bytes.size();
    if (!records) errors_.Checkpoint(kLineEndCheckpoint);
  }
  if (const int error = pieces.Write(); error != 0) return fail(error, false);
  return true;
}

int NamesWriter::WriteBytes(pc::FileId file, uint64_t offset, const std::string& bytes) {
  const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return Trapped(errors_, [&] { return machine_.disk.WriteAt(file, offset, span); });
}

void NamesWriter::DeleteWritten(Outcome* outcome) {
  errors_.Checkpoint(kDeleteCheckpoint);
  // Every selected live line is deleted where it stands; NameCount keeps
  // its value until the last one, so that each of them can be written, and
  // the sort at the end moves the deleted lines behind the live ones.
  const int live = index_.NameCount;
  int deleted = 0;
  for (int line = 1; line <= live; ++line) {
    if (index_.ReadLinePointer(line) > 0) continue;
    index_.CurrentLine = line;
    // Read first, so that the deleted record keeps its other lines.
    errors_.ErrFlag = 0;
    if (names_.FetchName(FetchOp::kCurrent).error == 0) {
      MarkDeleted(names_.CurrentRecord);
      names_.WriteName(WriteKind::kChange);
    }
    if (errors_.ErrFlag != 0) {
      // Shown when it happened; this name and the rest stay in both files.
      outcome->error = errors_.ErrFlag;
      outcome->reported = true;
      break;
    }
    selection_.MarkSelection(SelectRequest::kDeselect);
    ++deleted;
  }
  index_.NameCount = live - deleted;
}

void NamesWriter::End(Outcome outcome) {
  errors_.Checkpoint(kEndCheckpoint);
  if (file_) {
    const pc::FileId file = *file_;
    file_.reset();
    if (Trapped(errors_, [&] { return machine_.disk.Close(file); }) != 0) console_.ReportError();
  }
  SortAfterExchange(console_, index_);
  if (outcome.error != 0) {
    errors_.ErrFlag = outcome.error;
    // A name that could not be read or deleted sounded when it failed; its
    // box is shown again, as the last word, in place of a completion.
    ShowEndingError(console_, outcome.error, outcome.reported);
  } else if (outcome.written == 0) {
    console_.ShowInMessageArea(screen::kNone);
  } else {
    console_.ShowInMessageArea(screen::kWriteNamesDone);
    console_.ShowRecordCount(outcome.written);
  }
  errors_.Checkpoint(kLeaveCheckpoint);
}

}  // namespace orvanel
