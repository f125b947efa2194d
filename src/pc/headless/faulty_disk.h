#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/disk.h"

namespace orvanel::pc {

// A disk for tests: passes everything to another disk, but can be told to
// fail the Nth operation of a kind (or of any kind) with a given error
// number, to report a chosen free space for a drive, or to stop after N
// writes as a crash would (throwing SimulatedCrash; the write that would be
// N + 1 does not happen, or, torn, puts only the first half of its bytes on
// the disk). It also follows what each file has had written since its last
// sync, so that a test can cut the power after a crash (PowerCut).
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
  // As CrashAfterWrites, untorn, but a sync after the n writes throws too:
  // the machine stops before whichever comes first, so that the writes not
  // yet synced are all there for a power cut to take.
  void CrashBeforeSyncOrWriteAfter(int n);
  // Calls of that kind so far.
  int Count(Op op) const { return counts_[static_cast<int>(op)]; }
  // Calls of every kind so far.
  int Total() const { return total_; }
  // Calls failed by injection so far.
  int Failures() const { return failures_; }

  // The power-cut model. Each file opened for writing is followed from then
  // on: what it held at its last sync (or that it did not exist) and every
  // change since, in order: a write, or the emptying by an open for output.
  // A Sync through any id of the file makes every change to it durable,
  // whatever id made it. A file is known by its name as opened, in capitals
  // (the same file under two spellings of its drive is two files here); a
  // rename takes its changes along.
  enum class Loss {
    kAll,   // every change since the last sync is lost
    kSome,  // each is lost or kept at random; a lost write may keep a prefix
            // that ends on a 512-byte boundary of the file
  };
  struct FileChange {
    bool emptied = false;  // the open emptied the file; else a write
    uint64_t offset = 0;
    std::string bytes;
  };
  struct UnsyncedFile {
    std::string name;  // as last opened or renamed to
    // What the last sync made durable; nothing: no file yet.
    std::optional<std::string> synced;
    std::vector<FileChange> changes;
    uint64_t length = 0;  // with every change made
  };
  using Unsynced = std::map<std::string, UnsyncedFile>;
  // What every file has had written since its last sync; forgotten here, so
  // that the files can be put back by hand and followed afresh.
  Unsynced TakeUnsynced();
  // Puts each file of `unsynced` on the disk behind as a power cut now could
  // leave it: its durable bytes with the changes that survive (none for
  // kAll; drawn from the seed for kSome, so a run is repeatable). A file the
  // program created and never synced loses its directory entry too (for
  // kSome, when the draw says so); a synced one keeps it, as a journalling
  // file system commits a new entry with the file's first fsync. Renames and
  // removals are taken as durable. 0 or the first error of the disk behind.
  int PowerCut(const Unsynced& unsynced, Loss loss, uint32_t seed = 0);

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
  // The power-cut model's part of each call.
  // What a file not yet followed holds before a writing open (nothing: no
  // file); false when it is not to be followed.
  bool DurableBefore(std::string_view name, OpenMode mode, std::optional<std::string>* before);
  void FollowOpen(std::string_view name, OpenMode mode, bool follow, std::optional<std::string> before,
                  FileId id);
  void FollowWrite(FileId id, uint64_t offset, std::span<const uint8_t> data);
  void FollowSync(FileId id);
  void FollowRename(std::string_view from, std::string_view to);
  void FollowRemove(std::string_view name);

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
  bool sync_crashes_ = false;
  Unsynced unsynced_;
  struct FollowedId {
    std::string file;  // its key in unsynced_
    OpenMode mode;
  };
  std::map<FileId, FollowedId> followed_ids_;
};

}  // namespace orvanel::pc
