#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/text.h"
#include "namefile/name_file.h"

namespace orvanel {
namespace {

constexpr int kTrapCheckpoint = 4004;  // this module's SetErrorMode
constexpr size_t kAlphaWidth = 5;
constexpr size_t kZipWidth = 6;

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

void NameFile::FetchName() {
  errors_.Checkpoint(4011);
  FetchResult = FetchResult::kRead;
  NameIndex& index = index_;
  // Current and Previous start from a name, Next from a name or from before
  // the first (line 0); outside that nothing is moved or read.
  const bool on_a_name = index.CurrentLine >= 1 && index.CurrentLine <= index.NameCount;
  switch (FetchOp) {
    case FetchOp::kFind: {
      errors_.Checkpoint(4012);
      if (index.NameCount < 1) {
        FetchResult = FetchResult::kNothing;
        break;
      }
      std::string key = UpperLetters(std::string_view(SearchKey).substr(0, kAlphaWidth));
      // The last line is not searched: a key beyond the next-to-last name
      // lands on the last one.
      const int searched = index.NameCount - 1;
      int line = index.LocateKey(key, LocateMode::kExact, searched);
      if (line == 0) {
        // No name starts with the key: the name before the place where it
        // would stand, the first name when it would stand first.
        int above = index.LocateKey(key, LocateMode::kNearest, searched);
        line = above == 0 ? index.NameCount : std::max(above - 1, 1);
      }
      index.CurrentLine = line;
      break;
    }
    case FetchOp::kNext:
      errors_.Checkpoint(4013);
      if (index.CurrentLine < 0 || index.CurrentLine >= index.NameCount) {
        FetchResult = FetchResult::kNothing;
      } else {
        ++index.CurrentLine;
      }
      break;
    case FetchOp::kPrevious:
      errors_.Checkpoint(4014);
      if (!on_a_name || index.CurrentLine == 1) {
        FetchResult = FetchResult::kNothing;
      } else {
        --index.CurrentLine;
      }
      break;
    default:
      errors_.Checkpoint(4015);
      if (!on_a_name) FetchResult = FetchResult::kNothing;
      break;
  }
  if (FetchResult != FetchResult::kRead) return;

  errors_.Checkpoint(4016);
  const int pointer = std::abs(index.ReadLinePointer(index.CurrentLine));
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  // A name whose record the file no longer holds cannot be read.
  if (ReadRecord(FileRecordOf(pointer)) == 0 && PastEnd()) errors_.Check(pc::err::kPastEnd);
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  if (errors_.ErrFlag != 0) {
    console_.ReportError();  // CurrentRecord keeps what it held
    return;
  }
  DecodeNameRecord(buffer_, CurrentRecord);
  auto bits = static_cast<uint16_t>(pointer);
  SearchKey.assign(CurrentRecord.Line(kAlphaKeySlot));
  SearchKey.push_back(static_cast<char>(bits & 0xFF));
  SearchKey.push_back(static_cast<char>(bits >> 8));
}

void NameFile::PutBack(const IndexBeforeAdd& before) {
  NameIndex& index = index_;
  index.IndxWriteLin(before.line, before.line_text);
  if (before.free_line != before.line) index.IndxWriteLin(before.free_line, before.free_line_text);
  index.NameCount = before.name_count;
  index.LineCount = before.line_count;
  index.CurrentLine = before.current_line;
}

bool NameFile::PieceTakes(int pointer) const {
  if (piece_.names.empty()) return true;
  if (pointer != piece_.last_pointer + 1) return false;
  return OffsetOf(FileRecordOf(pointer)) + kRecordSize - OffsetOf(piece_.first_record) <=
         AddingMany::kPieceBytes;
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
    console_.ReportError();
  }
  piece_.names.clear();
  return error;
}

int NameFile::FreeLineForNewName() const {
  // Normally the line right after the live names is deleted or unused. A
  // live key that sorts above "|DEL|" can stand there too; its record must
  // never be taken over, so only a line that really is deleted is free.
  for (int n = index_.NameCount + 1; n <= index_.LineCount; ++n)
    if (index_.ReadLineAlpha(n) == kDeletedKey) return n;
  return 0;
}

void NameFile::WriteName() {
  errors_.Checkpoint(4024);
  NameIndex& index = index_;
  const bool adding = AddMode == 1;
  const bool deleting = FetchOp == FetchOp::kDelete;

  std::optional<IndexBeforeAdd> before;
  // The record is gathered, not written now (an AddingMany lives).
  bool gathered = false;
  int line = index.CurrentLine;
  if (adding) {
    errors_.Checkpoint(4025);
    line = index.NameCount + 1;
    int free_line = FreeLineForNewName();
    if (free_line == 0 && index.LineCount >= index.IndexCapacity) {
      errors_.ErrFlag = pc::err::kIndexFull;
      console_.ReportError();
      return;
    }
    int pointer = 0;
    if (free_line != 0) {
      pointer = std::abs(index.ReadLinePointer(free_line));
    } else {
      // Pointers 1 ... LineCount are in use: the next one is a new record.
      pointer = index.LineCount + 1;
      free_line = index.LineCount + 1;
      gathered = adding_many_ && IsOpen();
    }
    // Records gathered before go out first when this one cannot join them,
    // before the index is touched: if they fail, this name is not added
    // either.
    if ((!gathered || !PieceTakes(pointer)) && WriteAddedPiece() != 0) return;
    before = IndexBeforeAdd{index.NameCount, index.LineCount, index.CurrentLine, line, free_line, {}, {}};
    before->line_text = index.IndxReadLin(line);
    if (free_line != line) before->free_line_text = index.IndxReadLin(free_line);
    index.LineCount = std::max(index.LineCount, free_line);
    if (free_line != line) {
      index.IndxWriteLin(line, before->free_line_text);
      index.IndxWriteLin(free_line, before->line_text);
    }
    index.NameCount = line;
    index.CurrentLine = line;
    // A name added while names are being selected is not selected and does
    // not change the count: count and marks agree.
    if (console_.SelectionActive) errors_.Checkpoint(4026);
    index.WriteLinePointer(line, pointer);
  } else if (line < 1 || line > index.NameCount || WriteAddedPiece() != 0) {
    return;  // no name to write, or gathered records could not be written
  }
  const int pointer = std::abs(index.ReadLinePointer(line));

  if (deleting) {
    errors_.Checkpoint(4027);
    for (int slot : {1, kAlphaKeySlot, kZipKeySlot}) CurrentRecord.Line(slot) = std::string(kDeletedKey);
  }
  std::string& alpha = CurrentRecord.Line(kAlphaKeySlot);
  std::string& zip = CurrentRecord.Line(kZipKeySlot);
  RaiseLetters(alpha);
  RaiseLetters(zip);
  // A new or deleted name always changes the index, whatever keys its line
  // happens to hold.
  const bool changes_index = adding || deleting ||
                             KeyDiffers(alpha, kAlphaWidth, index.ReadLineAlpha(line)) ||
                             KeyDiffers(zip, kZipWidth, index.ReadLineZip(line));

  // The stored index goes bad with this write: record 1 says so, durably,
  // before the record that makes it so.
  int error = 0;
  if (changes_index && IndexDirty < 3) {
    errors_.SetErrorMode("Trap", kTrapCheckpoint);
    error = MarkIndexBad();
    errors_.SetErrorMode("Abort", kTrapCheckpoint);
  }
  if (error == 0) {
    buffer_ = EncodeNameRecord(CurrentRecord);
    if (gathered) {
      // Nothing reaches the disk yet: nothing can fail.
      GatherRecord(pointer, std::move(*before));
    } else {
      errors_.SetErrorMode("Trap", kTrapCheckpoint);
      error = WriteRecord(FileRecordOf(pointer));
      errors_.SetErrorMode("Abort", kTrapCheckpoint);
    }
  }
  if (error != 0) {
    if (before) PutBack(*before);
    console_.ReportError();
  } else {
    errors_.Checkpoint(4028);
    if (KeyDiffers(alpha, kAlphaWidth, index.ReadLineAlpha(line))) {
      index.WriteLineAlpha(line, alpha);
      ++IndexDirty;
    }
    if (KeyDiffers(zip, kZipWidth, index.ReadLineZip(line))) {
      index.WriteLineZip(line, zip);
      ++IndexDirty;
    }
    IndexDirty = std::min(IndexDirty, 3);

    if (deleting) {
      --index.NameCount;
      if (index.CurrentLine > index.NameCount) index.CurrentLine = index.NameCount;
      // Only a sort moves the deleted line behind the live ones.
      if (index.WantedOrder != IndexOrder::kZip) index.WantedOrder = IndexOrder::kAlpha;
      index.SortIndex(SortingNotice(console_));
    }
  }
  errors_.Checkpoint(4029);
  FileState = FileState::kChanged;
}

}  // namespace orvanel
