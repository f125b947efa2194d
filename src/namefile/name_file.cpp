#include "namefile/name_file.h"

#include <algorithm>

#include "core/text.h"
#include "pc/error_numbers.h"

namespace orvanel {
namespace {

uint64_t OffsetOf(int record_no) { return static_cast<uint64_t>(record_no - 1) * kRecordSize; }

}  // namespace

NameIndex::SortNotice SortingNotice(NameFileReporter& reporter) {
  return [&reporter](IndexOrder sorting) {
    switch (sorting) {
      case IndexOrder::kAlpha:
        reporter.ShowNotice(NameFileReporter::Notice::kSortingAlpha);
        break;
      case IndexOrder::kZip:
        reporter.ShowNotice(NameFileReporter::Notice::kSortingZip);
        break;
      case IndexOrder::kNone:
        reporter.ShowNotice(NameFileReporter::Notice::kCleared);
        break;
    }
  };
}

NameFile::NameFile(pc::Disk& disk, ErrorState& errors, NameIndex& index, NameFileReporter& reporter)
    : disk_(disk), errors_(errors), index_(index), reporter_(reporter) {}

NameFile::~NameFile() {
  // Every record was written through at once; nothing is lost by a close
  // that fails here.
  if (file_) disk_.Close(*file_);
}

int NameFile::OpenNameFile() {
  errors_.Checkpoint(4023);
  errors_.SetErrorMode("Trap", 4004);
  pc::FileId id = 0;
  // The open file is closed by the caller first, as with any file number.
  int error = file_ ? pc::err::kFileAlreadyOpen : disk_.Open(FileName, pc::OpenMode::kRandom, &id);
  if (errors_.Check(error) == 0) {
    file_ = id;
    past_end_ = false;
    read_ahead_.reset();
  }
  errors_.SetErrorMode("Abort", 4004);
  return errors_.ErrFlag;
}

int NameFile::CreateNameFile() {
  errors_.Checkpoint(4023);
  errors_.SetErrorMode("Trap", 4004);
  pc::FileId id = 0;
  int error = file_ ? pc::err::kFileAlreadyOpen : disk_.Open(FileName, pc::OpenMode::kCreateOverEmpty, &id);
  if (errors_.Check(error) == 0) {
    file_ = id;
    past_end_ = false;
    read_ahead_.reset();
    if (MarkIndexBad() != 0) {
      // Nothing of it is a name file yet: an empty file is taken as new by
      // the next create, a cut record 1 reads as no record.
      disk_.Close(*file_);
      file_.reset();
    }
  }
  errors_.SetErrorMode("Abort", 4004);
  return errors_.ErrFlag;
}

int NameFile::IsLoadedFile(std::string_view name, bool* loaded) {
  *loaded = false;
  if (FileState == FileState::kNone) return 0;
  // A store whose reopen failed leaves no file open: only the text can tell.
  if (!file_) {
    *loaded = UpperLetters(name) == FileName;
    return 0;
  }
  return disk_.SameFile(name, *file_, loaded);
}

int NameFile::CloseNameFile() {
  if (!file_) return 0;
  const int piece_error = WriteAddedPiece();
  read_ahead_.reset();
  int error = disk_.Close(*file_);
  // A failed close still gives the file up: it cannot be used again.
  file_.reset();
  if (piece_error != 0) return piece_error;
  return errors_.Check(error);
}

int NameFile::Usable(int n) const {
  if (!file_) return pc::err::kBadFileNumber;
  if (n < 1) return pc::err::kBadRecordNumber;
  return 0;
}

int NameFile::ReadRecord(int n) {
  if (int error = Usable(n)) return errors_.Check(error);
  if (int error = WriteAddedPiece()) return error;
  if (read_ahead_) {
    const uint8_t* record = nullptr;
    if (int error = read_ahead_->Get(n, &record)) return errors_.Check(error);
    past_end_ = record == nullptr;
    if (record != nullptr) std::copy(record, record + kRecordSize, buffer_.begin());
    return 0;
  }
  RecordBytes read;
  size_t got = 0;
  if (int error = disk_.ReadAt(*file_, OffsetOf(n), read, &got)) return errors_.Check(error);
  // A record cut short by the end of the file is the trace of a write that
  // never finished: no record at all.
  past_end_ = got < kRecordSize;
  if (!past_end_) buffer_ = read;
  return 0;
}

int NameFile::WriteRecord(int n) {
  if (int error = Usable(n)) return errors_.Check(error);
  if (int error = WriteAddedPiece()) return error;
  read_ahead_.reset();
  return errors_.Check(disk_.WriteAt(*file_, OffsetOf(n), buffer_));
}

int NameFile::SyncNameFile() {
  if (!file_) return errors_.Check(pc::err::kBadFileNumber);
  if (int error = WriteAddedPiece()) return error;
  return errors_.Check(disk_.Sync(*file_));
}

void NameFile::ClearNames() {
  errors_.Checkpoint(4000);
  index_.BlankLines(index_.NameCount);
  FileState = FileState::kNone;
  CurrentRecord.Clear();
  SavedRecord.Clear();
  index_.CurrentLine = 1;
  index_.NameCount = 0;
  index_.LineCount = 0;
}

}  // namespace orvanel
