/*
 * Wraps another disk so that its operations can be made to fail, crash or lose data on purpose.
 * Every operation first goes through Injected, which counts the call and may answer with an error
 * in its place; otherwise the call goes to the inner disk. Changes that succeed there are also
 * noted per file, by capitalised name, as the bytes last synced plus the changes since.
 * TakeUnsynced hands that record over, and PowerCut later rewrites the files on the inner disk to
 * what a power failure could have left of them.
 */
#include "pc/headless/faulty_disk.h"

#include <algorithm>
#include <limits>
#include <random>

#include "pc/headless_stop.h"

namespace orvanel::pc {

namespace {

// What a disk with a chosen free space reports beyond it as its total.
constexpr uint64_t kUsedBytes = uint64_t{1} << 20;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The size of the pieces a disk puts down whole: a write cut by a power
// failure keeps a prefix ending on such a boundary of the file, or nothing.
constexpr uint64_t kSectorBytes = 512;

std::string FileKey(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(), AsciiUpper);
  return key;
}

// The first `kept` bytes of a change applied to a file's bytes (a lost write
// that extended the file leaves no trace; a kept one past the end leaves a
// hole of zeros before it, as a sparse file reads).
void Apply(const FaultyDisk::FileChange& change, size_t kept, std::string* bytes) {
  if (change.emptied) {
    bytes->clear();
    return;
  }
  // Returning before the resize keeps a lost write past the end from growing the file.
  if (kept == 0) return;
  // With 4 bytes in the file, a change at offset 10 with 2 kept gives an end of 12, and bytes 4 to
  // 9 become zeros.
  const size_t end = static_cast<size_t>(change.offset) + kept;
  if (bytes->size() < end) bytes->resize(end, '\0');
  bytes->replace(static_cast<size_t>(change.offset), kept, change.bytes, 0, kept);
}

std::string Durable(const FaultyDisk::UnsyncedFile& file) {
  std::string bytes = file.synced.value_or("");
  for (const FaultyDisk::FileChange& change : file.changes) Apply(change, change.bytes.size(), &bytes);
  return bytes;
}

bool Coin(std::mt19937& draw) { return std::bernoulli_distribution(0.5)(draw); }

// How much of a write lost to the power cut reached the disk all the same:
// a prefix up to one of the sector boundaries inside it, or nothing.
size_t KeptOfLostWrite(const FaultyDisk::FileChange& change, std::mt19937& draw) {
  std::vector<size_t> cuts = {0};
  // Starts at the first boundary past the offset and stops short of the write's end. A write of
  // 1100 bytes at offset 500 ends at 1600, so the boundaries 512, 1024 and 1536 give cuts of 12,
  // 524 and 1036; a write that crosses no boundary can only keep nothing.
  for (uint64_t at = (change.offset / kSectorBytes + 1) * kSectorBytes; at < change.offset + change.bytes.size();
       at += kSectorBytes)
    cuts.push_back(static_cast<size_t>(at - change.offset));
  return cuts[std::uniform_int_distribution<size_t>(0, cuts.size() - 1)(draw)];
}

// The bytes a power cut now could leave of a file: its durable bytes and
// the changes that survive.
std::string AfterPowerCut(const FaultyDisk::UnsyncedFile& file, FaultyDisk::Loss loss, std::mt19937& draw) {
  std::string bytes = file.synced.value_or("");
  if (loss == FaultyDisk::Loss::kAll) return bytes;
  for (const FaultyDisk::FileChange& change : file.changes) {
    // Each change has its own draw, so a later write can survive where an earlier one was lost,
    // and a lost emptying leaves the old bytes under the writes that follow it.
    const bool reached = Coin(draw);
    if (change.emptied) {
      if (reached) Apply(change, 0, &bytes);
      continue;
    }
    Apply(change, reached ? change.bytes.size() : KeptOfLostWrite(change, draw), &bytes);
  }
  return bytes;
}

// Makes bytes the whole of the named file; 0 or the first error.
int PutBack(Disk& disk, const std::string& name, const std::string& bytes) {
  FileId id = 0;
  if (int error = disk.Open(name, OpenMode::kOutput, &id)) return error;
  // Opening for output has emptied the file, so no tail of longer old contents stays behind. The
  // file is closed even when the write fails, and the write's error is the one returned.
  const int written = disk.WriteAt(id, 0, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  const int closed = disk.Close(id);
  return written != 0 ? written : closed;
}

}  // namespace

void FaultyDisk::FailNth(Op op, int n, int error) {
  int index = static_cast<int>(op);
  // n counts from the calls already made: after 3 writes, n = 1 arms the fourth.
  armed_.emplace(std::pair{index, counts_[index] + n}, error);
}

void FaultyDisk::FailAll(Op op, int error) { fail_all_[static_cast<int>(op)] = error; }

void FaultyDisk::SetFreeSpace(char drive, uint64_t free_bytes) { free_space_[AsciiUpper(drive)] = free_bytes; }

void FaultyDisk::FailNthOfAny(int n, int error, bool and_after) {
  any_ = AnyFailure{total_ + n, error, and_after};
}

void FaultyDisk::ClearFaults() {
  armed_.clear();
  fail_all_.fill(0);
  any_.reset();
  writes_left_.reset();
  torn_ = false;
  sync_crashes_ = false;
}

void FaultyDisk::CrashAfterWrites(int n, bool torn) {
  writes_left_ = n;
  torn_ = torn;
  sync_crashes_ = false;
}

void FaultyDisk::CrashBeforeSyncOrWriteAfter(int n) {
  CrashAfterWrites(n);
  // Set after CrashAfterWrites, which clears it.
  sync_crashes_ = true;
}

int FaultyDisk::Injected(Op op) {
  int index = static_cast<int>(op);
  int call = ++counts_[index];
  int total = ++total_;
  int error = fail_all_[index];
  auto armed = armed_.find({index, call});
  // An armed error is used once and outranks the standing one for its operation; the count over
  // all operations below outranks both.
  if (armed != armed_.end()) {
    error = armed->second;
    armed_.erase(armed);
  }
  if (any_ && (total == any_->call || (any_->and_after && total > any_->call))) error = any_->error;
  if (error != 0) {
    ++failures_;
    if (on_failure) on_failure(op, error);
  }
  return error;
}

int FaultyDisk::Open(std::string_view name, OpenMode mode, FileId* id) {
  if (int error = Injected(Op::kOpen)) return error;
  std::optional<std::string> before;
  // Has to come before the real open, which may empty the file and take its durable bytes with it.
  const bool follow = DurableBefore(name, mode, &before);
  if (int error = inner_.Open(name, mode, id)) return error;
  FollowOpen(name, mode, follow, std::move(before), *id);
  return 0;
}

int FaultyDisk::Close(FileId id) {
  if (int error = Injected(Op::kClose)) return error;
  // Closed or not, the id is gone; what it wrote stays unsynced.
  followed_ids_.erase(id);
  return inner_.Close(id);
}

int FaultyDisk::ReadAt(FileId id, uint64_t offset, std::span<uint8_t> buffer, size_t* got) {
  if (int error = Injected(Op::kRead)) {
    *got = 0;
    return error;
  }
  return inner_.ReadAt(id, offset, buffer, got);
}

int FaultyDisk::WriteAt(FileId id, uint64_t offset, std::span<const uint8_t> data) {
  int error = Injected(Op::kWrite);
  // Once crashed, every later write crashes too: nothing more reaches the disk.
  if (writes_left_ && *writes_left_ <= 0) {
    // Only the first write to crash is torn: of 5 bytes, 2 go to the inner disk, and if it takes
    // them they are noted as unsynced like any other write.
    if (torn_) {
      torn_ = false;
      if (inner_.WriteAt(id, offset, data.first(data.size() / 2)) == 0)
        FollowWrite(id, offset, data.first(data.size() / 2));
    }
    throw SimulatedCrash{};
  }
  if (error) return error;
  error = inner_.WriteAt(id, offset, data);
  if (error == 0) FollowWrite(id, offset, data);
  // A failed write does not use up the allowance, so n counts writes that reached the inner disk.
  if (error == 0 && writes_left_) --*writes_left_;
  return error;
}

int FaultyDisk::Length(FileId id, uint64_t* length) {
  if (int error = Injected(Op::kLength)) return error;
  return inner_.Length(id, length);
}

int FaultyDisk::Sync(FileId id) {
  if (int error = Injected(Op::kSync)) return error;
  // Thrown before the inner sync, so the pending changes stay unsynced for a power cut to lose.
  if (sync_crashes_ && writes_left_ && *writes_left_ <= 0) throw SimulatedCrash{};
  int error = inner_.Sync(id);
  if (error == 0) FollowSync(id);
  return error;
}

int FaultyDisk::Rename(std::string_view from, std::string_view to) {
  if (int error = Injected(Op::kRename)) return error;
  int error = inner_.Rename(from, to);
  if (error == 0) FollowRename(from, to);
  return error;
}

int FaultyDisk::RenameOver(std::string_view from, std::string_view to) {
  if (int error = Injected(Op::kRename)) return error;
  int error = inner_.RenameOver(from, to);
  if (error == 0) FollowRename(from, to);
  return error;
}

int FaultyDisk::Remove(std::string_view name) {
  if (int error = Injected(Op::kRemove)) return error;
  int error = inner_.Remove(name);
  if (error == 0) FollowRemove(name);
  return error;
}

int FaultyDisk::CheckFree(std::string_view name) {
  if (int error = Injected(Op::kLookup)) return error;
  return inner_.CheckFree(name);
}

int FaultyDisk::SameFile(std::string_view name, FileId id, bool* same) {
  if (int error = Injected(Op::kLookup)) {
    *same = false;
    return error;
  }
  return inner_.SameFile(name, id, same);
}

int FaultyDisk::FreeSpace(char drive, uint64_t* free_bytes, uint64_t* total_bytes) {
  if (int error = Injected(Op::kFreeSpace)) return error;
  auto chosen = free_space_.find(AsciiUpper(drive));
  if (chosen == free_space_.end()) return inner_.FreeSpace(drive, free_bytes, total_bytes);
  *free_bytes = chosen->second;
  // Caps the total at the largest 64-bit value: with a free space 10 below that, room is 10 and
  // the sum cannot wrap round.
  uint64_t room = std::numeric_limits<uint64_t>::max() - chosen->second;
  *total_bytes = chosen->second + (room < kUsedBytes ? room : kUsedBytes);
  return 0;
}

int FaultyDisk::List(char drive, std::vector<DirEntry>* entries) {
  if (int error = Injected(Op::kList)) return error;
  return inner_.List(drive, entries);
}

bool FaultyDisk::DurableBefore(std::string_view name, OpenMode mode, std::optional<std::string>* before) {
  // A file already followed has its durable bytes on record; reading it now would take unsynced
  // bytes for durable ones.
  if (mode == OpenMode::kInput || unsynced_.count(FileKey(name)) != 0) return false;
  FileId probe = 0;
  // Goes to the inner disk directly, so the probe is neither counted nor made to fail.
  const int error = inner_.Open(name, OpenMode::kInput, &probe);
  if (error == err::kFileNotFound) return true;  // the open creates it
  if (error != 0) return false;
  uint64_t length = 0;
  std::string bytes;
  int failed = inner_.Length(probe, &length);
  if (failed == 0) {
    bytes.resize(static_cast<size_t>(length));
    size_t got = 0;
    failed = inner_.ReadAt(probe, 0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()}, &got);
    bytes.resize(got);
  }
  inner_.Close(probe);
  if (failed != 0) return false;
  *before = std::move(bytes);
  return true;
}

void FaultyDisk::FollowOpen(std::string_view name, OpenMode mode, bool follow, std::optional<std::string> before,
                            FileId id) {
  const std::string key = FileKey(name);
  auto file = unsynced_.find(key);
  if (file == unsynced_.end()) {
    if (!follow) return;
    const uint64_t length = before ? before->size() : 0;
    // A `before` without a value means the open created the file, and `synced` then stays without
    // one until the first sync.
    file = unsynced_.emplace(key, UnsyncedFile{std::string(name), std::move(before), {}, length}).first;
  }
  followed_ids_[id] = {key, mode};
  if (mode == OpenMode::kOutput && file->second.length > 0) {
    file->second.changes.push_back({true, 0, {}});
    file->second.length = 0;
  }
}

void FaultyDisk::FollowWrite(FileId id, uint64_t offset, std::span<const uint8_t> data) {
  auto followed = followed_ids_.find(id);
  if (followed == followed_ids_.end()) return;
  auto file = unsynced_.find(followed->second.file);
  if (file == unsynced_.end()) return;
  UnsyncedFile& unsynced = file->second;
  // The disk ignores the offset in this mode, so the write is noted at the end the file has now.
  if (followed->second.mode == OpenMode::kAppend) offset = unsynced.length;
  unsynced.changes.push_back({false, offset, std::string(data.begin(), data.end())});
  unsynced.length = std::max<uint64_t>(unsynced.length, offset + data.size());
}

void FaultyDisk::FollowSync(FileId id) {
  auto followed = followed_ids_.find(id);
  if (followed == followed_ids_.end()) return;
  auto file = unsynced_.find(followed->second.file);
  if (file == unsynced_.end()) return;
  // Also gives a value to a file created and synced with no writes, so PowerCut takes its empty
  // contents as durable and keeps it.
  file->second.synced = Durable(file->second);
  file->second.changes.clear();
}

void FaultyDisk::FollowRename(std::string_view from, std::string_view to) {
  const std::string from_key = FileKey(from);
  const std::string to_key = FileKey(to);
  // Names differing only in case share one record, which the erase below would throw away.
  if (from_key == to_key) return;
  unsynced_.erase(to_key);  // a file renamed over is gone
  auto file = unsynced_.find(from_key);
  if (file != unsynced_.end()) {
    UnsyncedFile moved = std::move(file->second);
    unsynced_.erase(file);
    moved.name = std::string(to);
    unsynced_.emplace(to_key, std::move(moved));
  }
  // Ids opened under the old name stay followed, and their next writes must find the record under
  // its new key.
  for (auto& [id, followed] : followed_ids_)
    if (followed.file == from_key) followed.file = to_key;
}

void FaultyDisk::FollowRemove(std::string_view name) {
  const std::string key = FileKey(name);
  unsynced_.erase(key);
  // Otherwise a write through an id still open would be added to the record of a later file of the
  // same name.
  std::erase_if(followed_ids_, [&key](const auto& entry) { return entry.second.file == key; });
}

FaultyDisk::Unsynced FaultyDisk::TakeUnsynced() {
  Unsynced taken = std::move(unsynced_);
  unsynced_.clear();
  followed_ids_.clear();
  return taken;
}

int FaultyDisk::PowerCut(const Unsynced& unsynced, Loss loss, uint32_t seed) {
  std::mt19937 draw(seed);
  int first_error = 0;
  for (const auto& [key, file] : unsynced) {
    if (file.synced && file.changes.empty()) continue;  // all of it durable
    int error = 0;
    // With kAll no coin is drawn and the file is always removed. A file synced at least once skips
    // this branch, as its entry is durable.
    if (!file.synced && (loss == Loss::kAll || Coin(draw))) {
      // Created and never synced: its entry never reached the disk.
      error = inner_.Remove(file.name);
      if (error == err::kFileNotFound) error = 0;
    } else {
      error = PutBack(inner_, file.name, AfterPowerCut(file, loss, draw));
    }
    // The first error is kept, but the remaining files are still put into their state after the
    // cut.
    if (first_error == 0) first_error = error;
  }
  return first_error;
}

}  // namespace orvanel::pc
