#pragma once

#include <array>
#include <map>
#include <optional>

#include "pc/disk.h"

namespace orvanel::pc {

// A disk for tests: passes everything to another disk, but can be told to
// fail the Nth operation of a kind with a given error number, to report a
// chosen free space for a drive, or to stop after N writes as a crash would
// (throwing SimulatedCrash; the write that would be N + 1 does not happen).
class FaultyDisk final : public Disk {
 public:
  enum class Op { kOpen, kRead, kWrite, kClose, kRename, kRemove, kFreeSpace, kList, kSync, kLength };
  static constexpr int kOps = 10;

  explicit FaultyDisk(Disk& inner) : inner_(inner) {}

  // The nth call (counted from 1, from now on) of that kind fails with error
  // and has no effect. Several may be armed at once.
  void FailNth(Op op, int n, int error);
  // Every call of that kind fails with error from now on (0 to stop).
  void FailAll(Op op, int error);
  // FreeSpace of the drive reports these bytes (total = free + 1 MiB).
  void SetFreeSpace(char drive, uint64_t free_bytes);
  // After n more successful writes, the next write throws SimulatedCrash.
  void CrashAfterWrites(int n);
  // Calls of that kind so far.
  int Count(Op op) const { return counts_[static_cast<int>(op)]; }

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
  int FreeSpace(char drive, uint64_t* free_bytes, uint64_t* total_bytes) override;
  int List(char drive, std::vector<DirEntry>* entries) override;

 private:
  // Counts the call and returns the injected error for it, or 0.
  int Injected(Op op);

  Disk& inner_;
  std::array<int, kOps> counts_{};
  std::array<int, kOps> fail_all_{};
  std::multimap<std::pair<int, int>, int> armed_;  // (op, call number) -> error
  std::map<char, uint64_t> free_space_;
  std::optional<int> writes_left_;
};

}  // namespace orvanel::pc
