#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "namefile/name_file.h"
#include "namefile/record_reader.h"

namespace orvanel {
namespace {

constexpr int kTrapCheckpoint = 4004;  // this module's SetErrorMode
constexpr int kBlockRead = 4021;
constexpr int kLineWritten = 4042;  // IndxWriteLin's
using Notice = NameFileReporter::Notice;

// The running count of a load: drawn only when it has passed another
// hundred, as nobody reads a count that changes faster, and drawing it for
// every name costs more than reading the name.
class RunningCount {
 public:
  explicit RunningCount(NameFileReporter& reporter) : reporter_(reporter) {}
  void Show(int count) {
    if (count / kStep == shown_) return;
    shown_ = count / kStep;
    Draw(count);
  }
  // The count as it stands, unless it is the one drawn last: where the
  // work stops short, the count it reached stays in sight.
  void ShowLast(int count) {
    if (count != drawn_) Draw(count);
  }

 private:
  void Draw(int count) {
    reporter_.ShowRecordCount(count);
    drawn_ = count;
  }

  static constexpr int kStep = 100;
  NameFileReporter& reporter_;
  int shown_ = -1;
  int drawn_ = -1;
};

// Whether a name record was never written: its lines and keys all zero
// bytes, as the hole reads that a write lost in a power cut leaves before a
// later record that reached the disk. No name ever holds a byte below 32.
bool NeverWritten(const uint8_t* record) {
  constexpr size_t kNameBytes = kSlotOffsets[kZipKeySlot - 1] + 6;
  return record[0] == 0 && std::all_of(record, record + kNameBytes, [](uint8_t b) { return b == 0; });
}

// The index line a rebuild makes of a name record, into `line`: its keys as
// the record holds them (they are not derived again), or the deleted keys
// for a deleted name and for a record never written (free for the next
// name, as a deleted one). A live name is never indexed as a deleted line
// or the filler (as LiveAlphaKey). Written straight into the index, byte
// by byte as it is made.
void PutRebuiltLine(const uint8_t* record, int pointer, uint8_t* line) {
  const auto bits = static_cast<uint16_t>(pointer);
  line[5] = static_cast<uint8_t>(bits & 0xFF);
  line[6] = static_cast<uint8_t>(bits >> 8);
  const uint8_t* alpha = record + kSlotOffsets[kAlphaKeySlot - 1];
  if (IsDeletedNameRecord(record) || NeverWritten(record)) {
    std::memcpy(line, kDeletedKey.data(), kDeletedKey.size());
    std::memcpy(line + 7, kDeletedKey.data(), kDeletedKey.size());
    line[12] = '|';
    return;
  }
  std::memcpy(line, alpha, 5);
  if (IsDeletedKey(alpha) || std::memcmp(alpha, kFillerAlphaKey.data(), kFillerAlphaKey.size()) == 0)
    line[4] = ' ';
  std::memcpy(line + 7, record + kSlotOffsets[kZipKeySlot - 1], 6);
}

// The names from CurrentLine on, to the end of its group, whose records the
// reader holds already, each put into the index as a rebuild reads it from
// there: a read from the piece in memory cannot fail, so of its trapped read
// only the checkpoints are passed, and the line goes straight into place
// (the names up to `room` only; the rest take the way of a read).
void PutHeldNames(ErrorState& errors, NameIndex& index, const RecordReader& records, int room,
                  std::span<uint8_t> lines, RunningCount& count) {
  const int pointer = index.CurrentLine;
  const uint8_t* held = nullptr;
  const int run = std::min({records.HeldRun(FileRecordOf(pointer), &held),
                            kLinesPerBlock - (pointer - 1) % kLinesPerBlock, room - pointer + 1});
  for (int p = pointer; p < pointer + run; ++p, held += kRecordSize) {
    errors.Trap(kTrapCheckpoint);
    errors.Abort(kTrapCheckpoint);
    PutRebuiltLine(held, p, lines.data() + static_cast<size_t>(p - 1) * kIndexLineSize);
    errors.Checkpoint(kLineWritten);  // as IndxWriteLin
    index.CurrentLine = p + 1;
    count.Show(p + 1);
  }
}

// The lines of a stored index block before its first filler line (the end
// of the index).
int LinesBeforeFiller(const uint8_t* block) {
  int lines = 0;
  while (lines < kLinesPerBlock &&
         std::memcmp(block + lines * kIndexLineSize + 2, kFillerAlphaKey.data(), kFillerAlphaKey.size()) != 0)
    ++lines;
  return lines;
}

}  // namespace

FileState NameFile::RetrieveFile(LoadMode mode) {
  errors_.Checkpoint(4017);
  FileState = mode == LoadMode::kCreate ? FileState::kNone : FileState::kStored;
  CloseNameFile();
  reporter_.ShowNotice(Notice::kCleared);
  LoadIndex(mode);
  errors_.Checkpoint(4022);
  if (FileState == FileState::kNone) {
    FileName = FileName.substr(0, 2);
    index_.NameCount = 0;
  } else {
    index_.IndexOrder = IndexOrder::kAlpha;  // the stored and the rebuilt index are alphabetical
    index_.SelectedCount = 0;
    reporter_.ShowRecordCount(index_.NameCount);
  }
  reporter_.ShowFileName(FileName);
  return FileState;
}

void NameFile::LoadIndex(LoadMode mode) {
  const bool creating = mode == LoadMode::kCreate;
  IndexDirty = 0;
  if ((creating ? CreateNameFile() : OpenNameFile()) != 0) {
    // To the user naming a new file, a name taken is a name already used.
    if (creating && errors_.ErrFlag == pc::err::kFileExists) errors_.ErrFlag = pc::err::kNameAlreadyUsed;
    reporter_.ReportError();
    FileState = FileState::kNone;
    return;
  }
  index_.LineCount = 0;
  if (creating) {  // a new file: no names, record 1 marked bad until the first store
    FileState = FileState::kStored;
    return;
  }

  errors_.Checkpoint(4018);
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  ReadRecord(1);
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  if (errors_.ErrFlag != 0) {
    reporter_.ReportError();
    FileState = FileState::kNone;
    return;
  }
  // A file too short to hold record 1 is no name file either (the buffer
  // then holds nothing of it).
  if (PastEnd() || !HasFileMarker(buffer_)) {
    reporter_.ShowNotice(Notice::kNotANameFile);
    FileState = FileState::kNone;
    return;
  }

  errors_.Checkpoint(4019);
  StoredIndexRead read = StoredIndexRead::kDamaged;
  if (mode != LoadMode::kRebuild && !HasBadIndexMark(buffer_)) {
    errors_.Checkpoint(4020);
    read = ReadStoredIndex();
  }
  switch (read) {
    case StoredIndexRead::kLoaded:
      index_.CountLive();
      return;
    case StoredIndexRead::kFailed:
      FileState = FileState::kNone;
      return;
    case StoredIndexRead::kDamaged:
      // The names the file holds carry their own keys: rebuilding from
      // them loses nothing that the file has.
      reporter_.AttentionBeep();
      if (!RebuildIndex()) FileState = FileState::kNone;
      return;
  }
}

inline int NameFile::ReadTrapped(RecordReader& reader, int record_no, const uint8_t** record) {
  errors_.Trap(kTrapCheckpoint);
  errors_.Check(reader.Get(record_no, record));
  errors_.Abort(kTrapCheckpoint);
  if (errors_.ErrFlag != 0) reporter_.ReportError();
  return errors_.ErrFlag;
}

NameFile::StoredIndexRead NameFile::ReadStoredIndex() {
  RecordReader blocks(disk_, *file_, RecordReader::Order::kAscending);
  RunningCount count(reporter_);
  int lines = 0;
  for (int block = 1;; block += kGroupSize) {
    const uint8_t* bytes = nullptr;
    if (ReadTrapped(blocks, block, &bytes) != 0) return StoredIndexRead::kFailed;
    // Every block up to the one with the first filler line was stored in
    // full; one missing or cut short means the file was cut.
    if (bytes == nullptr) return StoredIndexRead::kDamaged;
    errors_.Checkpoint(kBlockRead);

    // As many lines as the index has room for.
    const int before_filler = LinesBeforeFiller(bytes);
    const int taken = std::clamp(index_.IndexCapacity - lines, 0, before_filler);
    PutStoredLines(std::span<const uint8_t>(bytes, static_cast<size_t>(taken) * kIndexLineSize), lines + 1);
    lines += taken;
    if (taken < before_filler) {
      reporter_.ShowNotice(Notice::kTooBigForIndex);
      return StoredIndexRead::kFailed;
    }
    if (before_filler < kLinesPerBlock) {
      index_.LineCount = lines;
      reporter_.ShowRecordCount(lines);
      return CheckPointers();
    }
    count.Show(lines);
  }
}

void NameFile::PutStoredLines(std::span<const uint8_t> stored, int first) {
  const int taken = static_cast<int>(stored.size() / kIndexLineSize);
  if (first + taken - 1 > index_.LineRoom()) {
    // Lines beyond the index's block stop the program, as IndxWriteLin does.
    std::array<uint8_t, kIndexLineSize> line;
    for (int i = 0; i < taken; ++i) {
      MemoryFormOf(stored.subspan(static_cast<size_t>(i) * kIndexLineSize, kIndexLineSize), line);
      index_.IndxWriteLin(first + i,
                          std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
    }
    return;
  }
  // The block's lines go into the index together; each passes the
  // checkpoint of IndxWriteLin, as it writes them.
  if (taken > 0) MemoryFormOf(stored, index_.LinesInPlace(first, taken));
  for (int i = 0; i < taken; ++i) errors_.Checkpoint(kLineWritten);
}

NameFile::StoredIndexRead NameFile::CheckPointers() {
  // A store writes each name's own pointer, positive, once, and the
  // pointers in use are always 1 ... LineCount: a new name takes the next
  // one, a deleted name keeps its own. So the index can be trusted when its
  // pointers are exactly those, the file holds the record of the highest
  // and no whole name record after it: then every name record is reached
  // by one line. A positive pointer never names an index block.
  const int line_count = index_.LineCount;
  if (line_count > 0) {
    const std::span<const uint8_t> lines = index_.LinesInPlace(1, line_count);
    std::vector<uint8_t> used(static_cast<size_t>(line_count) + 1, 0);
    for (size_t at = 0; at < lines.size(); at += kIndexLineSize) {
      const int pointer = static_cast<int16_t>(static_cast<uint16_t>(lines[at + 5] | (lines[at + 6] << 8)));
      if (pointer < 1 || pointer > line_count || used[static_cast<size_t>(pointer)] != 0)
        return StoredIndexRead::kDamaged;
      used[static_cast<size_t>(pointer)] = 1;
    }
  }
  for (int pointer : {line_count, line_count + 1}) {
    if (pointer < 1) continue;
    errors_.SetErrorMode("Trap", kTrapCheckpoint);
    ReadRecord(FileRecordOf(pointer));
    errors_.SetErrorMode("Abort", kTrapCheckpoint);
    if (errors_.ErrFlag != 0) {
      reporter_.ReportError();
      return StoredIndexRead::kFailed;
    }
    if (PastEnd() != (pointer > line_count)) return StoredIndexRead::kDamaged;
  }
  return StoredIndexRead::kLoaded;
}

bool NameFile::RebuildIndex() {
  errors_.Checkpoint(4030);
  reporter_.ShowNotice(Notice::kIndexRebuilding);
  ClearNames();
  FileState = FileState::kChanged;
  index_.CurrentLine = 1;
  RecordReader records(disk_, *file_, RecordReader::Order::kAscending);
  RunningCount count(reporter_);
  const std::span<uint8_t> lines = index_.LinesInPlace(1, index_.LineRoom());
  const int room = std::min(index_.IndexCapacity, index_.LineRoom());
  for (;;) {
    PutHeldNames(errors_, index_, records, room, lines, count);
    const int pointer = index_.CurrentLine;
    const uint8_t* record = nullptr;
    if (ReadTrapped(records, FileRecordOf(pointer), &record) != 0) return false;
    if (record == nullptr) break;
    if (pointer > index_.IndexCapacity) {
      reporter_.ShowNotice(Notice::kTooBigForIndex);
      return false;
    }
    if (pointer <= index_.LineRoom()) {
      PutRebuiltLine(record, pointer, lines.data() + static_cast<size_t>(pointer - 1) * kIndexLineSize);
      errors_.Checkpoint(kLineWritten);  // as IndxWriteLin
    } else {
      // Beyond the index's block: IndxWriteLin stops the program.
      std::array<uint8_t, kIndexLineSize> line;
      PutRebuiltLine(record, pointer, line.data());
      index_.IndxWriteLin(pointer, std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
    }
    ++index_.CurrentLine;
    count.Show(index_.CurrentLine);
  }
  errors_.Checkpoint(4031);
  index_.LineCount = index_.CurrentLine - 1;
  index_.IndexOrder = IndexOrder::kNone;
  index_.WantedOrder = IndexOrder::kAlpha;
  index_.SortIndex(SortingNotice(reporter_));
  index_.CountLive();
  index_.CurrentLine = 1;
  return true;
}

int NameFile::MarkIndexBad() {
  buffer_ = BadIndexRecord();
  if (WriteRecord(1) == 0 && SyncNameFile() == 0) IndexDirty = 3;
  return errors_.ErrFlag;
}

void NameFile::StoreFile() {
  errors_.Checkpoint(4038);
  if (index_.IndexOrder != IndexOrder::kAlpha) {
    index_.WantedOrder = IndexOrder::kAlpha;  // the stored index is always alphabetical
    index_.SortIndex(SortingNotice(reporter_));
  }
  reporter_.ShowNotice(Notice::kCleared);

  const int line_count = index_.LineCount;
  // Blocks from record 1 up to the one holding the first filler line.
  const int blocks = line_count / kLinesPerBlock + 1;
  // The running count: the names up to the end of the last block written.
  RunningCount running(reporter_);
  int written = -1;
  // Block k (from 0) is record 20k + 1 with lines 19k + 1 ... 19k + 19.
  auto write_block = [&](int k) {
    const int first = k * kLinesPerBlock + 1;
    const int count = std::max(std::min(line_count, (k + 1) * kLinesPerBlock) - first + 1, 0);
    if (count == 0) {
      EncodeIndexBlock(std::span<const uint8_t>(), buffer_);
    } else if (first + count - 1 <= index_.LineRoom()) {
      // The lines go into the block from where they lie in the index.
      EncodeIndexBlock(std::as_const(index_).LinesInPlace(first, count), buffer_);
    } else {
      // Lines beyond the index's block are read as IndxReadLin reads them.
      std::vector<std::string> lines;
      for (int n = first; n < first + count; ++n) lines.push_back(index_.IndxReadLin(n));
      buffer_ = EncodeIndexBlock(lines);
    }
    if (WriteRecord(k * kGroupSize + 1) == 0) {
      written = std::min((k + 1) * kLinesPerBlock + 1, index_.NameCount);
      running.Show(written);
    }
    return errors_.ErrFlag;
  };

  errors_.Checkpoint(4039);
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  // Record 1 carries the mark while any other block is being written, and
  // is written last, once they are durable: a store cut off anywhere leaves
  // the old valid index (nothing written yet) or a marked one. A record 1
  // that is to change is written over the mark too, never straight over an
  // old index: half of it written could join new lines to old ones and
  // still look valid, where half written over the mark never does. (Only
  // an index just loaded or stored, FileState 1, is what the file holds.)
  if (IndexDirty != 3 && (blocks > 1 || FileState != FileState::kStored)) MarkIndexBad();
  for (int k = 1; k < blocks && errors_.ErrFlag == 0; ++k) write_block(k);
  errors_.Checkpoint(4040);
  if (errors_.ErrFlag == 0) SyncNameFile();
  if (errors_.ErrFlag == 0) write_block(0);
  if (errors_.ErrFlag == 0) SyncNameFile();
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  index_.CurrentLine = blocks * kLinesPerBlock + 1;
  if (errors_.ErrFlag != 0) {
    if (written >= 0) running.ShowLast(written);
    reporter_.ReportError();
    FileState = FileState::kChanged;
    return;
  }
  IndexDirty = 0;
  FileState = FileState::kStored;
  errors_.ErrFlag = 0;
  reporter_.ShowNotice(Notice::kIndexStored);
  reporter_.ShowRecordCount(index_.NameCount);
}

}  // namespace orvanel
