#include "pc/headless/faulty_disk.h"

#include <limits>

#include "pc/headless_stop.h"

namespace orvanel::pc {

namespace {

// What a disk with a chosen free space reports beyond it as its total.
constexpr uint64_t kUsedBytes = uint64_t{1} << 20;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void FaultyDisk::FailNth(Op op, int n, int error) {
  int index = static_cast<int>(op);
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
}

void FaultyDisk::CrashAfterWrites(int n, bool torn) {
  writes_left_ = n;
  torn_ = torn;
}

int FaultyDisk::Injected(Op op) {
  int index = static_cast<int>(op);
  int call = ++counts_[index];
  int total = ++total_;
  int error = fail_all_[index];
  auto armed = armed_.find({index, call});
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
  return inner_.Open(name, mode, id);
}

int FaultyDisk::Close(FileId id) {
  if (int error = Injected(Op::kClose)) return error;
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
    if (torn_) {
      torn_ = false;
      inner_.WriteAt(id, offset, data.first(data.size() / 2));
    }
    throw SimulatedCrash{};
  }
  if (error) return error;
  error = inner_.WriteAt(id, offset, data);
  if (error == 0 && writes_left_) --*writes_left_;
  return error;
}

int FaultyDisk::Length(FileId id, uint64_t* length) {
  if (int error = Injected(Op::kLength)) return error;
  return inner_.Length(id, length);
}

int FaultyDisk::Sync(FileId id) {
  if (int error = Injected(Op::kSync)) return error;
  return inner_.Sync(id);
}

int FaultyDisk::Rename(std::string_view from, std::string_view to) {
  if (int error = Injected(Op::kRename)) return error;
  return inner_.Rename(from, to);
}

int FaultyDisk::RenameOver(std::string_view from, std::string_view to) {
  if (int error = Injected(Op::kRename)) return error;
  return inner_.RenameOver(from, to);
}

int FaultyDisk::Remove(std::string_view name) {
  if (int error = Injected(Op::kRemove)) return error;
  return inner_.Remove(name);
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
  uint64_t room = std::numeric_limits<uint64_t>::max() - chosen->second;
  *total_bytes = chosen->second + (room < kUsedBytes ? room : kUsedBytes);
  return 0;
}

int FaultyDisk::List(char drive, std::vector<DirEntry>* entries) {
  if (int error = Injected(Op::kList)) return error;
  return inner_.List(drive, entries);
}

}  // namespace orvanel::pc
