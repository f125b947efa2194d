#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/text.h"
#include "namefile/name_file.h"
#include "namefile/record_reader.h"

namespace orvanel {
namespace {

constexpr int kTrapCheckpoint = 4004;  // this module's SetErrorMode

// The running count of a load: drawn only when it has passed another
// hundred, as nobody reads a count that changes faster, and drawing it for
// every name costs more than reading the name.
class RunningCount {
 public:
  explicit RunningCount(Console& console) : console_(console) {}
  void Show(int count) {
    if (count / kStep == shown_) return;
    shown_ = count / kStep;
    console_.ShowRecordCount(count);
  }

 private:
  static constexpr int kStep = 100;
  Console& console_;
  int shown_ = -1;
};

// The index line a rebuild makes of a name record: its keys as the record
// holds them (they are not derived again), or the deleted keys for a
// deleted name (IsDeletedName: NAME and AlphaKey "|DEL|"). A live name is
// never indexed as a deleted line or the filler (as LiveAlphaKey).
std::array<char, kIndexLineSize> RebuiltLine(const uint8_t* record, int pointer) {
  std::array<char, kIndexLineSize> line;
  const auto bits = static_cast<uint16_t>(pointer);
  line[5] = static_cast<char>(bits & 0xFF);
  line[6] = static_cast<char>(bits >> 8);
  const uint8_t* alpha = record + kSlotOffsets[kAlphaKeySlot - 1];
  if (std::memcmp(record, kDeletedKey.data(), kDeletedKey.size()) == 0 &&
      std::memcmp(alpha, kDeletedKey.data(), kDeletedKey.size()) == 0) {
    std::memcpy(line.data(), kDeletedKey.data(), kDeletedKey.size());
    std::memcpy(line.data() + 7, kDeletedKey.data(), kDeletedKey.size());
    line[12] = '|';
    return line;
  }
  std::memcpy(line.data(), alpha, 5);
  const std::string_view key(line.data(), 5);
  if (key == kDeletedKey || key == kFillerAlphaKey) line[4] = ' ';
  std::memcpy(line.data() + 7, record + kSlotOffsets[kZipKeySlot - 1], 6);
  return line;
}

}  // namespace

void NameFile::RetrieveFile() {
  errors_.Checkpoint(4017);
  CloseNameFile();
  console_.ShowInMessageArea(screen::kNone);
  LoadIndex();
  errors_.Checkpoint(4022);
  if (FileState == FileState::kNone) {
    FileName = FileName.substr(0, 2);
    index_.NameCount = 0;
  } else {
    index_.IndexOrder = IndexOrder::kAlpha;  // the stored and the rebuilt index are alphabetical
    index_.SelectedCount = 0;
    console_.ShowRecordCount(index_.NameCount);
  }
  console_.ShowFileName(FileName);
}

void NameFile::LoadIndex() {
  if (OpenNameFile() != 0) {
    console_.ReportError();
    FileState = FileState::kNone;
    return;
  }
  index_.LineCount = 0;
  IndexDirty = 0;
  if (FileState == FileState::kNone) {  // a new file: empty until its first name
    FileState = FileState::kStored;
    return;
  }

  errors_.Checkpoint(4018);
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  ReadRecord(1);
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  if (errors_.ErrFlag != 0) {
    console_.ReportError();
    FileState = FileState::kNone;
    return;
  }
  // A file too short to hold record 1 is no name file either (the buffer
  // then holds nothing of it).
  if (PastEnd() || !HasFileMarker(buffer_)) {
    console_.ErrorBeep();
    console_.ShowInMessageArea(screen::kNotANameFile);
    FileState = FileState::kNone;
    return;
  }

  errors_.Checkpoint(4019);
  if (ForceRebuild == 1 || HasBadIndexMark(buffer_)) {
    RebuildForRetrieve();
    return;
  }

  errors_.Checkpoint(4020);
  switch (ReadStoredIndex()) {
    case StoredIndexRead::kLoaded:
      index_.CountLive();
      return;
    case StoredIndexRead::kFailed:
      FileState = FileState::kNone;
      return;
    case StoredIndexRead::kDamaged:
      // The names the file holds carry their own keys: rebuilding from
      // them loses nothing that the file has.
      RebuildForRetrieve();
      return;
  }
}

void NameFile::RebuildForRetrieve() {
  console_.AttentionBeep();
  RebuildIndex();
  if (rebuild_failed_) FileState = FileState::kNone;
}

NameFile::StoredIndexRead NameFile::ReadStoredIndex() {
  RecordReader blocks(disk_, *file_, RecordReader::Order::kAscending);
  RunningCount count(console_);
  int lines = 0;
  for (int block = 1;; block += kGroupSize) {
    const uint8_t* bytes = nullptr;
    errors_.SetErrorMode("Trap", kTrapCheckpoint);
    errors_.Check(blocks.Get(block, &bytes));
    errors_.SetErrorMode("Abort", kTrapCheckpoint);
    if (errors_.ErrFlag != 0) {
      console_.ReportError();
      return StoredIndexRead::kFailed;
    }
    // Every block up to the one with the first filler line was stored in
    // full; one missing or cut short means the file was cut.
    if (bytes == nullptr) return StoredIndexRead::kDamaged;

    errors_.Checkpoint(4021);
    for (int i = 0; i < kLinesPerBlock; ++i) {
      const std::array<char, kIndexLineSize> line =
          MemoryFormOf(std::span<const uint8_t, kIndexLineSize>(bytes + i * kIndexLineSize, kIndexLineSize));
      if (std::string_view(line.data(), kFillerAlphaKey.size()) == kFillerAlphaKey) {
        index_.LineCount = lines;
        console_.ShowRecordCount(lines);
        return CheckPointers();
      }
      if (lines >= index_.IndexCapacity) {
        console_.ErrorBeep();
        console_.ShowInMessageArea(screen::kTooBigForIndex);
        return StoredIndexRead::kFailed;
      }
      index_.IndxWriteLin(++lines, std::string_view(line.data(), line.size()));
    }
    count.Show(lines);
  }
}

NameFile::StoredIndexRead NameFile::CheckPointers() {
  // A store writes each name's own pointer, positive, once, and the
  // pointers in use are always 1 ... LineCount: a new name takes the next
  // one, a deleted name keeps its own. So the index can be trusted when its
  // pointers are exactly those, the file holds the record of the highest
  // and no whole name record after it: then every name record is reached
  // by one line. A positive pointer never names an index block.
  std::vector<bool> used(static_cast<size_t>(index_.LineCount) + 1, false);
  for (int n = 1; n <= index_.LineCount; ++n) {
    const int pointer = index_.ReadLinePointer(n);
    if (pointer < 1 || pointer > index_.LineCount || used[static_cast<size_t>(pointer)])
      return StoredIndexRead::kDamaged;
    used[static_cast<size_t>(pointer)] = true;
  }
  for (int pointer : {index_.LineCount, index_.LineCount + 1}) {
    if (pointer < 1) continue;
    errors_.SetErrorMode("Trap", kTrapCheckpoint);
    ReadRecord(FileRecordOf(pointer));
    errors_.SetErrorMode("Abort", kTrapCheckpoint);
    if (errors_.ErrFlag != 0) {
      console_.ReportError();
      return StoredIndexRead::kFailed;
    }
    if (PastEnd() != (pointer > index_.LineCount)) return StoredIndexRead::kDamaged;
  }
  return StoredIndexRead::kLoaded;
}

void NameFile::RebuildIndex() {
  errors_.Checkpoint(4030);
  rebuild_failed_ = false;
  console_.ErrorBeep();
  console_.ShowInMessageArea(screen::kIndexRebuilding);
  ClearNames();
  FileState = FileState::kChanged;
  index_.CurrentLine = 1;
  RecordReader records(disk_, *file_, RecordReader::Order::kAscending);
  RunningCount count(console_);
  for (;;) {
    const int pointer = index_.CurrentLine;
    const uint8_t* record = nullptr;
    errors_.SetErrorMode("Trap", kTrapCheckpoint);
    errors_.Check(records.Get(FileRecordOf(pointer), &record));
    errors_.SetErrorMode("Abort", kTrapCheckpoint);
    if (errors_.ErrFlag != 0) {
      console_.ReportError();
      rebuild_failed_ = true;
      return;
    }
    if (record == nullptr) break;
    if (pointer > index_.IndexCapacity) {
      console_.ErrorBeep();
      console_.ShowInMessageArea(screen::kTooBigForIndex);
      rebuild_failed_ = true;
      return;
    }
    const std::array<char, kIndexLineSize> line = RebuiltLine(record, pointer);
    index_.IndxWriteLin(pointer, std::string_view(line.data(), line.size()));
    ++index_.CurrentLine;
    count.Show(index_.CurrentLine);
  }
  errors_.Checkpoint(4031);
  index_.LineCount = index_.CurrentLine - 1;
  index_.IndexOrder = IndexOrder::kNone;
  index_.WantedOrder = IndexOrder::kAlpha;
  index_.SortIndex(SortingNotice(console_));
  index_.CountLive();
  index_.CurrentLine = 1;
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
    index_.SortIndex(SortingNotice(console_));
  }
  console_.ShowInMessageArea(screen::kNone);

  const int line_count = index_.LineCount;
  // Blocks from record 1 up to the one holding the first filler line.
  const int blocks = line_count / kLinesPerBlock + 1;
  // Block k (from 0) is record 20k + 1 with lines 19k + 1 ... 19k + 19.
  auto write_block = [&](int k) {
    std::vector<std::string> lines;
    for (int n = k * kLinesPerBlock + 1; n <= std::min(line_count, (k + 1) * kLinesPerBlock); ++n)
      lines.push_back(index_.IndxReadLin(n));
    buffer_ = EncodeIndexBlock(lines);
    if (WriteRecord(k * kGroupSize + 1) == 0)
      console_.ShowRecordCount(std::min((k + 1) * kLinesPerBlock + 1, index_.NameCount));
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
    console_.ReportError();
    FileState = FileState::kChanged;
    return;
  }
  IndexDirty = 0;
  FileState = FileState::kStored;
  errors_.ErrFlag = 0;
  console_.ShowInMessageArea(screen::kIndexStored);
  console_.ShowRecordCount(index_.NameCount);
}

}  // namespace orvanel
