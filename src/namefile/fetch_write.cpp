#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/text.h"
#include "namefile/name_file.h"

namespace orvanel {
namespace {

constexpr int kTrapCheckpoint = 4004;  // this module's SetErrorMode
constexpr size_t kAlphaWidth = 5;
constexpr size_t kZipWidth = 6;

// An index line kept aside, as text.
std::string_view TextOf(const std::array<char, NameIndex::kLineSize>& line) {
  return {line.data(), line.size()};
}

uint64_t OffsetOf(int record_no) { return static_cast<uint64_t>(record_no - 1) * kRecordSize; }

// a-z raised to A-Z in place, as UpperLetters gives them.
void RaiseLetters(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Whether the key, padded with spaces or cut to the width, differs from
// the key an index line holds.
bool KeyDiffers(std::string_view key, size_t width, std::string_view stored) {
  key = key.substr(0, std::min(key.size(), width));
  return stored.size() != width || stored.substr(0, key.size()) != key ||
         stored.find_first_not_of(' ', key.size()) != std::string_view::npos;
}

}  // namespace

bool NameFile::MoveForFetch(FetchOp op, std::string_view find_key) {
  NameIndex& index = index_;
  // Current and Previous start from a name, Next from a name or from before
  // the first (line 0); outside that nothing is moved or read.
  const bool on_a_name = index.CurrentLine >= 1 && index.CurrentLine <= index.NameCount;
  switch (op) {
    case FetchOp::kFind:
      errors_.Checkpoint(4012);
      if (index.NameCount < 1) return false;
      index.CurrentLine = FindLine(UpperLetters(find_key.substr(0, std::min(find_key.size(), kAlphaWidth))));
      return true;
    case FetchOp::kNext:
      errors_.Checkpoint(4013);
      if (index.CurrentLine < 0 || index.CurrentLine >= index.NameCount) return false;
      ++index.CurrentLine;
      return true;
    case FetchOp::kPrevious:
      errors_.Checkpoint(4014);
      if (!on_a_name || index.CurrentLine == 1) return false;
      --index.CurrentLine;
      return true;
    case FetchOp::kCurrent:
      break;
  }
  errors_.Checkpoint(4015);
  return on_a_name;
}

int NameFile::FindLine(const std::string& key) const {
  // The last line is not searched: a key beyond the next-to-last name
  // lands on the last one.
  const int searched = index_.NameCount - 1;
  const int line = index_.LocateKey(key, LocateMode::kExact, searched);
  if (line != 0) return line;
  // No name starts with the key: the name before the place where it would
  // stand, the first name when it would stand first.
  const int above = index_.LocateKey(key, LocateMode::kNearest, searched);
  return above == 0 ? index_.NameCount : std::max(above - 1, 1);
}

FetchAnswer NameFile::FetchName(FetchOp op, std::string find_key) {
  errors_.Checkpoint(4011);
  if (op == FetchOp::kFind) SearchKey = std::move(find_key);
  if (!MoveForFetch(op, SearchKey)) return {FetchResult::kNothing, 0};

  errors_.Checkpoint(4016);
  const int pointer = std::abs(index_.ReadLinePointer(index_.CurrentLine));
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  // A name whose record the file no longer holds cannot be read.
  if (ReadRecord(FileRecordOf(pointer)) == 0 && PastEnd()) errors_.Check(pc::err::kPastEnd);
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  if (errors_.ErrFlag != 0) {
    reporter_.ReportError();  // CurrentRecord keeps what it held
    return {FetchResult::kRead, errors_.ErrFlag};
  }
  DecodeNameRecord(buffer_, CurrentRecord);
  auto bits = static_cast<uint16_t>(pointer);
  SearchKey.assign(CurrentRecord.Line(kAlphaKeySlot));
  SearchKey.push_back(static_cast<char>(bits & 0xFF));
  SearchKey.push_back(static_cast<char>(bits >> 8));
  return {FetchResult::kRead, 0};
}

void NameFile::PutBack(const IndexBeforeAdd& before) {
  NameIndex& index = index_;
  index.IndxWriteLin(before.line, TextOf(before.line_text));
  if (before.free_line != before.line) index.IndxWriteLin(before.free_line, TextOf(before.free_line_text));
  index.NameCount = before.name_count;
  index.LineCount = before.line_count;
  index.CurrentLine = before.current_line;
}

bool NameFile::PieceTakes(int pointer) const {
  if (piece_.names.empty()) return true;
  if (pointer != piece_.last_pointer + 1) return false;
  // Pieces end on the file's kPieceBytes boundaries (a record never spans
  // one), so that each write after the first fills whole pages of the
  // file's cache: the system then takes it in large pages, at a fraction
  // of the cost of small ones.
  return OffsetOf(FileRecordOf(pointer)) / AddingMany::kPieceBytes ==
         OffsetOf(piece_.first_record) / AddingMany::kPieceBytes;
}

void NameFile::GatherRecord(int pointer, IndexBeforeAdd before) {
  const int record = FileRecordOf(pointer);
  if (piece_.names.empty()) {
    piece_.bytes.clear();
    piece_.bytes.reserve(AddingMany::kPieceBytes);
    piece_.first_record = record;
  }
  // Between two pointers may lie an index block, beyond the end of the file
  // as yet: it gets the zeros a write beyond the end leaves there.
  piece_.bytes.resize(OffsetOf(record) - OffsetOf(piece_.first_record), 0);
  piece_.bytes.insert(piece_.bytes.end(), buffer_.begin(), buffer_.end());
  piece_.last_pointer = pointer;
  piece_.names.push_back(std::move(before));
}

int NameFile::WriteAddedPiece() {
  if (piece_.names.empty()) return 0;
  const bool trapping = errors_.Trapping();
  if (!trapping) errors_.SetErrorMode("Trap", kTrapCheckpoint);
  read_ahead_.reset();
  const int error = errors_.Check(disk_.WriteAt(*file_, OffsetOf(piece_.first_record), piece_.bytes));
  if (!trapping) errors_.SetErrorMode("Abort", kTrapCheckpoint);
  if (error != 0) {
    for (auto name = piece_.names.rbegin(); name != piece_.names.rend(); ++name) PutBack(*name);
    reporter_.ReportError();
  }
  piece_.names.clear();
  return error;
}

int NameFile::FreeLineForNewName() const {
  // Normally the line right after the live names is deleted or unused. A
  // live key that sorts above "|DEL|" can stand there too; its record must
  // never be taken over, so only a line that really is deleted is free.
  for (int n = index_.NameCount + 1; n <= index_.LineCount; ++n)
    if (IsDeletedKey(index_.LineAlpha(n))) return n;
  return 0;
}

int NameFile::OpenLineForNewName(std::optional<IndexBeforeAdd>* before, bool* gathered) {
  NameIndex& index = index_;
  const int line = index.NameCount + 1;
  int free_line = FreeLineForNewName();
  if (free_line == 0 && index.LineCount >= index.IndexCapacity) {
    errors_.ErrFlag = pc::err::kIndexFull;
    reporter_.ReportError();
    return errors_.ErrFlag;
  }
  int pointer = 0;
  if (free_line != 0) {
    pointer = std::abs(index.ReadLinePointer(free_line));
  } else {
    // Pointers 1 ... LineCount are in use: the next one is a new record.
    pointer = index.LineCount + 1;
    free_line = index.LineCount + 1;
    *gathered = adding_many_ && IsOpen();
  }
  // Records gathered before go out first when this one cannot join them,
  // before the index is touched: if they fail, this name is not added
  // either.
  if (!(*gathered && PieceTakes(pointer))) {
    if (int error = WriteAddedPiece()) return error;
  }
  before->emplace(
      IndexBeforeAdd{index.NameCount, index.LineCount, index.CurrentLine, line, free_line, {}, {}});
  IndexBeforeAdd& was = **before;
  std::memcpy(was.line_text.data(), index.LineText(line).data(), was.line_text.size());
  if (free_line != line)
    std::memcpy(was.free_line_text.data(), index.LineText(free_line).data(), was.free_line_text.size());
  index.LineCount = std::max(index.LineCount, free_line);
  if (free_line != line) {
    index.IndxWriteLin(line, TextOf(was.free_line_text));
    index.IndxWriteLin(free_line, TextOf(was.line_text));
  }
  index.NameCount = line;
  index.CurrentLine = line;
  // A name added while names are being selected is not selected and does
  // not change the count: count and marks agree.
  if (reporter_.SelectingNames()) errors_.Checkpoint(4026);
  index.WriteLinePointer(line, pointer);
  return 0;
}

int NameFile::PutNameRecord(int pointer, bool changes_index, bool gathered,
                            std::optional<IndexBeforeAdd>& before) {
  // The stored index goes bad with this write: record 1 says so, durably,
  // before the record that makes it so.
  if (changes_index && IndexDirty < 3) {
    errors_.SetErrorMode("Trap", kTrapCheckpoint);
    const int error = MarkIndexBad();
    errors_.SetErrorMode("Abort", kTrapCheckpoint);
    if (error != 0) return error;
  }
  EncodeNameRecord(CurrentRecord, buffer_);
  if (gathered) {
    // Nothing reaches the disk yet: nothing can fail.
    GatherRecord(pointer, std::move(*before));
    return 0;
  }
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  const int error = WriteRecord(FileRecordOf(pointer));
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  return error;
}

void NameFile::DropDeletedLine() {
  NameIndex& index = index_;
  --index.NameCount;
  if (index.CurrentLine > index.NameCount) index.CurrentLine = index.NameCount;
  // Only a sort moves the deleted line behind the live ones.
  if (index.WantedOrder != IndexOrder::kZip) index.WantedOrder = IndexOrder::kAlpha;
  index.SortIndex(SortingNotice(reporter_));
}

int NameFile::WriteName(WriteKind kind) {
  errors_.Checkpoint(4024);
  NameIndex& index = index_;
  std::optional<IndexBeforeAdd> before;
  // The record is gathered, not written now (an AddingMany lives).
  bool gathered = false;
  if (kind == WriteKind::kAdd) {
    errors_.Checkpoint(4025);
    if (int error = OpenLineForNewName(&before, &gathered)) return error;
  } else if (index.CurrentLine < 1 || index.CurrentLine > index.NameCount) {
    return 0;  // no name to write
  } else if (int error = WriteAddedPiece()) {
    return error;  // gathered records could not be written
  }
  const int line = index.CurrentLine;
  const int pointer = std::abs(index.ReadLinePointer(line));

  if (kind == WriteKind::kDelete) {
    errors_.Checkpoint(4027);
    for (int slot : {1, kAlphaKeySlot, kZipKeySlot}) CurrentRecord.Line(slot) = std::string(kDeletedKey);
  }
  std::string& alpha = CurrentRecord.Line(kAlphaKeySlot);
  std::string& zip = CurrentRecord.Line(kZipKeySlot);
  RaiseLetters(alpha);
  RaiseLetters(zip);
  const bool alpha_differs = KeyDiffers(alpha, kAlphaWidth, index.LineAlpha(line));
  const bool zip_differs = KeyDiffers(zip, kZipWidth, index.LineZip(line));
  // A new or deleted name always changes the index, whatever keys its line
  // happens to hold.
  const bool changes_index = kind != WriteKind::kChange || alpha_differs || zip_differs;

  const int error = PutNameRecord(pointer, changes_index, gathered, before);
  if (error != 0) {
    if (before) PutBack(*before);
    reporter_.ReportError();
  } else {
    errors_.Checkpoint(4028);
    if (alpha_differs) index.WriteLineAlpha(line, alpha);
    if (zip_differs) index.WriteLineZip(line, zip);
    if (kind == WriteKind::kDelete) DropDeletedLine();
  }
  errors_.Checkpoint(4029);
  FileState = FileState::kChanged;
  return error;
}

}  // namespace orvanel
