#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>

#include "pc/disk.h"

namespace orvanel::pc {

// A disk for tests: passes everything to another disk, but can be told to
// fail the Nth operation of a kind (or of any kind) with a given error
// number, to report a chosen free space for a drive, or to stop after N
// writes as a crash would (throwing SimulatedCrash; the write that would be
// N + 1 does not happen, or, torn, puts only the first half of its bytes on
// the disk).
class FaultyDisk final : public Disk {
 public:
  // kLookup: CheckFree and SameFile, which look a name up.
  enum class Op {
    kOpen,
    kRead,
    kWrite,
    kClose,
    kRename,
    kRemove,
    kFreeSpace,
    kList,
    kSync,
    kLength,
    kLookup
  };
  static constexpr int kOps = 11;

  explicit FaultyDisk(Disk& inner) : inner_(inner) {}

  // The nth call (counted from 1, from now on) of that kind fails with error
  // and has no effect. Several may be armed at once.
  void FailNth(Op op, int n, int error);
  // Every call of that kind fails with error from now on (0 to stop).
  void FailAll(Op op, int error);
  // FreeSpace of the drive reports these bytes (total = free + 1 MiB).
  void SetFreeSpace(char drive, uint64_t free_bytes);
  // The nth operation of any kind, counted together from now on (from 1),
  // fails with error and has no effect; with `and_after`, so does every
  // operation after it, as on a disk that has gone away.
  void FailNthOfAny(int n, int error, bool and_after = false);
  // Disarms every failure armed by the calls above, FailAll and a crash.
  void ClearFaults();
  // After n more successful writes, the next write throws SimulatedCrash;
  // torn, it first writes the first half of its bytes (rounded down).
  void CrashAfterWrites(int n, bool torn = false);
  // Calls of that kind so far.
  int Count(Op op) const { return counts_[static_cast<int>(op)]; }
  // Calls of every kind so far.
  int Total() const { return total_; }
  // Calls failed by injection so far.
  int Failures() const { return failures_; }

  // Called with the kind and the error of each failed call, before the
  // failure is returned: a test can look at the disk as the fault found it.
  std::function<void(Op, int error)> on_failure;

  int Open(std::string_view name, OpenMode mode, FileId* id) override;
  int Close(FileId id) override;
  int ReadAt(FileId id, uint64_t offset, std::span<uint8_t> buffer, size_t* got) override;
  int WriteAt(FileId id, uint64_t offset, std::span<const uint8_t> data) override;
  int Length(FileId id, uint64_t* length) override;
  int Sync(FileId id) override;
  int Rename(std::string_view from, std::string_view to) override;
  // Counted and failed as a rename.
  int RenameOver(std::string_view from, std::string_view to) override;
  int Remove(std::string_view name) override;
  int CheckFree(std::string_view name) override;
  int SameFile(std::string_view name, FileId id, bool* same) override;
  int FreeSpace(char drive, uint64_t* free_bytes, uint64_t* total_bytes) override;
  int List(char drive, std::vector<DirEntry>* entries) override;

 private:
  // Counts the call and returns the injected error for it, or 0.
  int Injected(Op op);

  Disk& inner_;
  std::array<int, kOps> counts_{};
  std::array<int, kOps> fail_all_{};
  std::multimap<std::pair<int, int>, int> armed_;  // (op, call number) -> error
  int total_ = 0;
  int failures_ = 0;
  // FailNthOfAny: the call number (of total_) and its error; from it on
  // when and_after.
  struct AnyFailure {
    int call;
    int error;
    bool and_after;
  };
  std::optional<AnyFailure> any_;
  std::map<char, uint64_t> free_space_;
  std::optional<int> writes_left_;
  bool torn_ = false;
};

}  // namespace orvanel::pc
