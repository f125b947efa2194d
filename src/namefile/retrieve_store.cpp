#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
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
  // Whether Show(count) would draw.
  bool Due(int count) const { return count / kStep != shown_; }
  // The first count from `count` up that Show would draw.
  int NextDue(int count) const { return Due(count) ? count : (shown_ + 1) * kStep; }
  void Show(int count) {
    if (!Due(count)) return;
    shown_ = count / kStep;
    console_.ShowRecordCount(count);
  }

 private:
  static constexpr int kStep = 100;
  Console& console_;
  int shown_ = -1;
};

// The checkpoints that the turns of a load done without a read would each
// have passed, held back and recorded at once before anything can look at
// the history (a drawing, a report, a read, the end of the loop): it then
// ends as if every turn had passed them itself.
class UntoldTurns {
 public:
  UntoldTurns(ErrorState& errors, std::span<const int> trail) : errors_(errors), trail_(trail) {}
  void Add(int turns = 1) { turns_ += turns; }
  void Tell() {
    errors_.RepeatCheckpoints(trail_, turns_);
    turns_ = 0;
  }

 private:
  ErrorState& errors_;
  std::span<const int> trail_;
  int turns_ = 0;
};

constexpr int kLineWritten = 4042;  // IndxWriteLin's

// Whether the five bytes at `bytes` are `key`'s.
bool FiveBytesAre(const uint8_t* bytes, std::string_view key) {
  uint32_t head = 0;
  uint32_t key_head = 0;
  std::memcpy(&head, bytes, 4);
  std::memcpy(&key_head, key.data(), 4);
  return head == key_head && bytes[4] == static_cast<uint8_t>(key[4]);
}

// Whether a name record was never written: its lines and keys all zero
// bytes, as the hole reads that a write lost in a power cut leaves before a
// later record that reached the disk. No name ever holds a byte below 32.
bool NeverWritten(const uint8_t* record) {
  constexpr size_t kNameBytes = kSlotOffsets[kZipKeySlot - 1] + 6;
  return record[0] == 0 && std::all_of(record, record + kNameBytes, [](uint8_t b) { return b == 0; });
}

// The index line a rebuild makes of a name record, into `line`: its keys as
// the record holds them (they are not derived again), or the deleted keys
// for a deleted name (IsDeletedName: NAME and AlphaKey "|DEL|") and for a
// record never written (free for the next name, as a deleted one). A live
// name is never indexed as a deleted line or the filler (as LiveAlphaKey).
void PutRebuiltLine(const uint8_t* record, int pointer, uint8_t* line) {
  const auto bits = static_cast<uint16_t>(pointer);
  line[5] = static_cast<uint8_t>(bits & 0xFF);
  line[6] = static_cast<uint8_t>(bits >> 8);
  const uint8_t* alpha = record + kSlotOffsets[kAlphaKeySlot - 1];
  if ((FiveBytesAre(record, kDeletedKey) && FiveBytesAre(alpha, kDeletedKey)) || NeverWritten(record)) {
    std::memcpy(line, kDeletedKey.data(), kDeletedKey.size());
    std::memcpy(line + 7, kDeletedKey.data(), kDeletedKey.size());
    line[12] = '|';
    return;
  }
  std::memcpy(line, alpha, 5);
  if (FiveBytesAre(alpha, kDeletedKey) || FiveBytesAre(alpha, kFillerAlphaKey)) line[4] = ' ';
  std::memcpy(line + 7, record + kSlotOffsets[kZipKeySlot - 1], 6);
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
  const bool creating = FileState == FileState::kNone;
  IndexDirty = 0;
  if ((creating ? CreateNameFile() : OpenNameFile()) != 0) {
    // To the user naming a new file, a name taken is a name already used.
    if (creating && errors_.ErrFlag == pc::err::kFileExists) errors_.ErrFlag = pc::err::kNameAlreadyUsed;
    console_.ReportError();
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
  // A block already read is not read again under Trap: its lines go straight
  // into the index, and the checkpoints of its read, of 4021 and of
  // IndxWriteLin for each of its 19 lines are told later.
  static constexpr std::array<int, 3> kBlockOpening = {kTrapCheckpoint, kTrapCheckpoint, 4021};
  static constexpr auto kFullBlock = [] {
    std::array<int, kBlockOpening.size() + kLinesPerBlock> trail{};
    std::fill(std::copy(kBlockOpening.begin(), kBlockOpening.end(), trail.begin()), trail.end(), kLineWritten);
    return trail;
  }();
  static constexpr std::array<int, 1> kOneLine = {kLineWritten};
  UntoldTurns untold(errors_, kFullBlock);
  int lines = 0;
  for (int block = 1;; block += kGroupSize) {
    const uint8_t* bytes = blocks.Held(block);
    const bool held = bytes != nullptr;
    if (!held) {
      untold.Tell();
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
    }

    // The lines before the first filler line (the end of the index), as
    // many as the index has room for.
    int before_filler = 0;
    while (before_filler < kLinesPerBlock &&
           std::memcmp(bytes + before_filler * kIndexLineSize + 2, kFillerAlphaKey.data(), kFillerAlphaKey.size()) != 0)
      ++before_filler;
    const int taken = std::clamp(index_.IndexCapacity - lines, 0, before_filler);
    const std::span<const uint8_t> stored(bytes, static_cast<size_t>(taken) * kIndexLineSize);
    // Lines beyond the index's block stop the program, as IndxWriteLin does.
    const bool in_block = lines + taken <= index_.LineRoom();
    const bool untold_block = held && taken == kLinesPerBlock && in_block;
    if (held && !untold_block) {
      untold.Tell();
      errors_.RepeatCheckpoints(kBlockOpening, 1);
    }
    if (in_block) {
      if (taken > 0) MemoryFormOf(stored, index_.LinesInPlace(lines + 1, taken));
      if (!untold_block) errors_.RepeatCheckpoints(kOneLine, taken);
    } else {
      std::array<uint8_t, kIndexLineSize> line;
      for (int i = 0; i < taken; ++i) {
        MemoryFormOf(stored.subspan(static_cast<size_t>(i) * kIndexLineSize, kIndexLineSize), line);
        index_.IndxWriteLin(lines + i + 1, std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
      }
    }
    lines += taken;
    if (untold_block) untold.Add();
    if (taken < before_filler) {
      console_.ErrorBeep();
      console_.ShowInMessageArea(screen::kTooBigForIndex);
      return StoredIndexRead::kFailed;
    }
    if (before_filler < kLinesPerBlock) {
      index_.LineCount = lines;
      console_.ShowRecordCount(lines);
      return CheckPointers();
    }
    if (count.Due(lines)) {
      untold.Tell();
      count.Show(lines);
    }
  }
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
      console_.ReportError();
      return StoredIndexRead::kFailed;
    }
    if (PastEnd() != (pointer > line_count)) return StoredIndexRead::kDamaged;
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
  // A name whose record is already read is not read again under Trap, and
  // its line goes straight into the index: the checkpoints of the read and
  // of IndxWriteLin are told later.
  static constexpr std::array<int, 3> kNameTrail = {kTrapCheckpoint, kTrapCheckpoint, kLineWritten};
  UntoldTurns untold(errors_, kNameTrail);
  const std::span<uint8_t> lines = index_.LinesInPlace(1, index_.LineRoom());
  const int room = std::min(index_.IndexCapacity, index_.LineRoom());
  // The records of CurrentLine and the names after it in its group, as far
  // as the reader holds them.
  const uint8_t* held = nullptr;
  int held_names = 0;
  for (;;) {
    const int pointer = index_.CurrentLine;
    if (held_names == 0 && pointer <= room) {
      held_names = std::min(records.HeldRun(FileRecordOf(pointer), &held),
                            kLinesPerBlock - (pointer - 1) % kLinesPerBlock);
    }
    if (held_names > 0 && pointer <= room) {
      // Up to the name after which the count is drawn.
      const int last = std::min({pointer + held_names - 1, room, count.NextDue(pointer + 1) - 1});
      uint8_t* line = lines.data() + static_cast<size_t>(pointer - 1) * kIndexLineSize;
      for (int p = pointer; p <= last; ++p, held += kRecordSize, line += kIndexLineSize) PutRebuiltLine(held, p, line);
      held_names -= last - pointer + 1;
      untold.Add(last - pointer + 1);
      index_.CurrentLine = last + 1;
    } else {
      held_names = 0;
      untold.Tell();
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
      std::array<uint8_t, kIndexLineSize> line;
      PutRebuiltLine(record, pointer, line.data());
      index_.IndxWriteLin(pointer, std::string_view(reinterpret_cast<const char*>(line.data()), line.size()));
      ++index_.CurrentLine;
    }
    if (count.Due(index_.CurrentLine)) {
      untold.Tell();
      count.Show(index_.CurrentLine);
    }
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
