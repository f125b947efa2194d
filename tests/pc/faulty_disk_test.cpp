/*
 * Drives a FaultyDisk wrapped around a real HostDisk and checks that errors, crashes and power
 * cuts strike exactly the calls they were armed for. A test arms a fault on the wrapper, makes
 * disk calls through it, then compares the returned codes and counters with the bytes in a
 * temporary host directory. That directory is read and written directly by the fixture's helpers,
 * so those accesses are neither counted nor failed. Counters run on for the life of a FaultyDisk,
 * while an armed position counts from the call that armed it. For a power cut, the record of
 * unsynced changes is taken first and then applied to the files.
 */
#include "pc/headless/faulty_disk.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/error_numbers.h"
#include "pc/headless_stop.h"
#include "pc/host_disk.h"

namespace orvanel::pc {
namespace {

namespace fs = std::filesystem;

// Copies the characters and no terminator, so the length of the text is exactly the number of
// bytes a write is asked to put down.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A FaultyDisk in front of a HostDisk whose drive A: is a fresh directory.
class FaultyDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvanel-faulty-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    inner_ = std::make_unique<HostDisk>(dir_.string());
    // The wrapper is built on a reference to the inner disk, which therefore has to exist first
    // and stay alive as long as the wrapper does.
    disk_ = std::make_unique<FaultyDisk>(*inner_);
  }
  void TearDown() override {
    // The wrapper goes before the disk it refers to, and both go before the directory they work
    // in.
    disk_.reset();
    inner_.reset();
    fs::remove_all(dir_);
  }

  // Reads past both disk objects. A missing file also gives an empty string, so tests that care
  // about the difference ask fs::exists as well.
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::string& name, std::string_view text) const {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next disk call. An existing file is replaced whole.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  fs::path dir_;
  std::unique_ptr<HostDisk> inner_;
  std::unique_ptr<FaultyDisk> disk_;
};

TEST_F(FaultyDiskTest, TheNthOpenFailsAndTheOthersPass) {
  FileId id = -1;
  ASSERT_EQ(disk_->Open("A:FIRST", OpenMode::kOutput, &id), 0);
  EXPECT_EQ(disk_->Close(id), 0);

  // Counted from now on: the second open after this call fails.
  disk_->FailNth(FaultyDisk::Op::kOpen, 2, err::kPermissionDenied);
  ASSERT_EQ(disk_->Open("A:SECOND", OpenMode::kOutput, &id), 0);
  EXPECT_EQ(disk_->Close(id), 0);
  // Reset to a value no successful open has just stored, so the check after the failure shows that
  // a refused open leaves the id alone.
  id = -1;
  EXPECT_EQ(disk_->Open("A:THIRD", OpenMode::kOutput, &id), err::kPermissionDenied);
  EXPECT_EQ(id, -1);
  // An open for output would have created the file, so its absence shows that the failure came
  // before the inner disk was reached.
  EXPECT_FALSE(fs::exists(dir_ / "THIRD"));
  ASSERT_EQ(disk_->Open("A:FOURTH", OpenMode::kOutput, &id), 0);
  EXPECT_EQ(disk_->Close(id), 0);
  // The refused open counts too: FIRST, SECOND, THIRD and FOURTH make four, while only the three
  // that opened were closed.
  EXPECT_EQ(disk_->Count(FaultyDisk::Op::kOpen), 4);
  EXPECT_EQ(disk_->Count(FaultyDisk::Op::kClose), 3);
}

TEST_F(FaultyDiskTest, SeveralFailuresArmedAtOnce) {
  WriteFile("NAMES", "0123456789");
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kInput, &id), 0);
  // Two faults on the same kind stay armed side by side, both counted from here: reads 1 and 3
  // fail, read 2 passes. The length fault has a count of its own, so the reads in between do not
  // use it up.
  disk_->FailNth(FaultyDisk::Op::kRead, 1, err::kDiskMedia);
  disk_->FailNth(FaultyDisk::Op::kRead, 3, err::kDiskNotReady);
  disk_->FailNth(FaultyDisk::Op::kLength, 1, err::kDeviceIo);

  std::vector<uint8_t> buffer(4);
  // A value no read here can return, so the zero below has to have been stored by the failing read
  // itself.
  size_t got = 99;
  EXPECT_EQ(disk_->ReadAt(id, 0, buffer, &got), err::kDiskMedia);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(disk_->ReadAt(id, 0, buffer, &got), 0);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(disk_->ReadAt(id, 4, buffer, &got), err::kDiskNotReady);
  // The file has 10 bytes, so a read of 4 at offset 8 finds 2. A short read at the end is a
  // success, and the byte count is what tells the caller.
  EXPECT_EQ(disk_->ReadAt(id, 8, buffer, &got), 0);
  EXPECT_EQ(got, 2u);
  uint64_t length = 0;
  EXPECT_EQ(disk_->Length(id, &length), err::kDeviceIo);
  EXPECT_EQ(disk_->Length(id, &length), 0);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(disk_->Close(id), 0);
}

TEST_F(FaultyDiskTest, FailAllUntilTurnedOff) {
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  disk_->FailAll(FaultyDisk::Op::kWrite, err::kDiskFull);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("one")), err::kDiskFull);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("two")), err::kDiskFull);
  EXPECT_EQ(ReadFile("NAMES"), "");
  // An error of 0 means success, and passing it is what disarms FailAll for this kind.
  disk_->FailAll(FaultyDisk::Op::kWrite, 0);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("three")), 0);
  EXPECT_EQ(ReadFile("NAMES"), "three");
  // Counts attempts and not successes: two refused writes and the one that got through.
  EXPECT_EQ(disk_->Count(FaultyDisk::Op::kWrite), 3);
  EXPECT_EQ(disk_->Close(id), 0);
}

// Each kind of operation is counted and failed on its own: failing one
// kind leaves every other kind working.
TEST_F(FaultyDiskTest, EachKindFailsOnItsOwn) {
  using Op = FaultyDisk::Op;
  WriteFile("NAMES", "names");
  FileId id = 0;
  // Opened on the inner disk, so the wrapper has not counted it and the id stays open while closes
  // through the wrapper are made to fail.
  ASSERT_EQ(inner_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  std::vector<uint8_t> buffer(4);
  size_t got = 0;
  uint64_t a = 0, b = 0;
  std::vector<DirEntry> entries;
  // Each entry pairs a kind with a call that has to be charged to it. The lambdas capture by
  // reference, so the id and the buffers above must outlive the loop below.
  const std::vector<std::pair<Op, std::function<int()>>> calls = {
      {Op::kOpen, [&] { FileId other = 0; return disk_->Open("A:NAMES", OpenMode::kInput, &other); }},
      {Op::kRead, [&] { return disk_->ReadAt(id, 0, buffer, &got); }},
      {Op::kWrite, [&] { return disk_->WriteAt(id, 0, Bytes("N")); }},
      {Op::kClose, [&] { return disk_->Close(id); }},
      {Op::kRename, [&] { return disk_->Rename("A:NAMES", "A:OTHER"); }},
      {Op::kRename, [&] { return disk_->RenameOver("A:NAMES", "A:OTHER"); }},
      {Op::kRemove, [&] { return disk_->Remove("A:NAMES"); }},
      {Op::kFreeSpace, [&] { return disk_->FreeSpace('A', &a, &b); }},
      {Op::kList, [&] { return disk_->List('A', &entries); }},
      {Op::kSync, [&] { return disk_->Sync(id); }},
      {Op::kLength, [&] { return disk_->Length(id, &a); }},
      {Op::kLookup, [&] { return disk_->CheckFree("A:OTHER"); }},
      {Op::kLookup, [&] { bool same = true; return disk_->SameFile("A:NAMES", id, &same); }},
  };
  // Every kind, RenameOver, which counts as a rename, and SameFile, which
  // counts as a lookup.
  ASSERT_EQ(calls.size(), static_cast<size_t>(FaultyDisk::kOps) + 2);
  for (const auto& [op, call] : calls) {
    disk_->FailAll(op, err::kDiskMedia);
    // Compared as a difference because two kinds come up twice in the table, so their count is not
    // zero the second time.
    int before = disk_->Count(op);
    EXPECT_EQ(call(), err::kDiskMedia) << "op " << static_cast<int>(op);
    EXPECT_EQ(disk_->Count(op), before + 1) << "op " << static_cast<int>(op);
    disk_->FailAll(op, 0);
  }
  // Nothing of it reached the disk.
  EXPECT_EQ(ReadFile("NAMES"), "names");
  EXPECT_FALSE(fs::exists(dir_ / "OTHER"));
  // Succeeds only because the failed close above never reached the inner disk and left the id
  // open.
  EXPECT_EQ(inner_->Close(id), 0);
}

TEST_F(FaultyDiskTest, PassesThroughWhenNothingIsArmed) {
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("names")), 0);
  EXPECT_EQ(disk_->Sync(id), 0);
  EXPECT_EQ(disk_->Close(id), 0);
  // Names are matched without regard to case, but the new name is stored as given: the listing
  // shows Other, and the remove below finds it as OTHER.
  EXPECT_EQ(disk_->Rename("A:names", "A:Other"), 0);
  std::vector<DirEntry> entries;
  ASSERT_EQ(disk_->List('a', &entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Other");
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(disk_->Remove("A:OTHER"), 0);
  EXPECT_EQ(disk_->Open("B:NAMES", OpenMode::kInput, &id), err::kDiskNotReady);
}

TEST_F(FaultyDiskTest, ChosenFreeSpace) {
  uint64_t free_bytes = 0, total_bytes = 0;
  // Set with a small letter and asked for with a capital: the drive letter's case does not matter.
  disk_->SetFreeSpace('b', 511);
  // The chosen figure stands even for a drive the host has not mapped.
  EXPECT_EQ(disk_->FreeSpace('B', &free_bytes, &total_bytes), 0);
  EXPECT_EQ(free_bytes, 511u);
  // With no host total to report, the total is the chosen figure plus 1 MiB: 511 + 1048576 =
  // 1049087.
  EXPECT_EQ(total_bytes, 511u + (1u << 20));

  uint64_t host_free = 0, host_total = 0;
  ASSERT_EQ(inner_->FreeSpace('A', &host_free, &host_total), 0);
  ASSERT_EQ(disk_->FreeSpace('a', &free_bytes, &total_bytes), 0);
  // The figure chosen for B: leaves A: with the host's. Only the total is compared, since the free
  // space of a live host can change between the two calls.
  EXPECT_EQ(total_bytes, host_total);

  disk_->SetFreeSpace('A', UINT64_MAX);
  ASSERT_EQ(disk_->FreeSpace('A', &free_bytes, &total_bytes), 0);
  EXPECT_EQ(free_bytes, UINT64_MAX);
  // The total is held at the maximum. Adding 1 MiB here would wrap around to 1048575, a total
  // smaller than the free space.
  EXPECT_EQ(total_bytes, UINT64_MAX);

  // An injected failure comes before the chosen figure.
  disk_->FailNth(FaultyDisk::Op::kFreeSpace, 1, err::kDiskNotReady);
  EXPECT_EQ(disk_->FreeSpace('B', &free_bytes, &total_bytes), err::kDiskNotReady);
}

TEST_F(FaultyDiskTest, CrashStopsBeforeTheWriteAfterTheLastGoodOne) {
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  disk_->CrashAfterWrites(2);
  // Failed writes, injected or not, are not among the writes that get through.
  disk_->FailNth(FaultyDisk::Op::kWrite, 1, err::kDiskFull);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("x")), err::kDiskFull);
  FileId input = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kInput, &input), 0);
  // This refusal comes from the inner disk, as the file is open for input. It must not use up one
  // of the two writes allowed before the crash.
  EXPECT_EQ(disk_->WriteAt(input, 0, Bytes("x")), err::kBadFileMode);
  EXPECT_EQ(disk_->Close(input), 0);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("aa")), 0);
  EXPECT_EQ(disk_->WriteAt(id, 2, Bytes("bb")), 0);
  EXPECT_THROW(disk_->WriteAt(id, 4, Bytes("cc")), SimulatedCrash);
  EXPECT_EQ(ReadFile("NAMES"), "aabb");
  // Stopped for good, and seen by the program as a headless stop.
  EXPECT_THROW(disk_->WriteAt(id, 4, Bytes("dd")), HeadlessStop);
  EXPECT_EQ(ReadFile("NAMES"), "aabb");
  // Everything else still works, so a test can look at what is left.
  EXPECT_EQ(disk_->Close(id), 0);
}

TEST_F(FaultyDiskTest, CrashAfterNoWrites) {
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kOutput, &id), 0);
  disk_->CrashAfterWrites(0);
  EXPECT_THROW(disk_->WriteAt(id, 0, Bytes("x")), SimulatedCrash);
  // The open went through and created an empty file; with zero writes allowed, the very first one
  // stops before putting down a byte.
  EXPECT_EQ(ReadFile("NAMES"), "");
  EXPECT_EQ(disk_->Close(id), 0);
}

TEST_F(FaultyDiskTest, TheNthOperationOfAnyKindFailsOnceOrFromThenOn) {
  using Op = FaultyDisk::Op;
  WriteFile("NAMES", "names");
  std::vector<std::pair<Op, int>> seen;
  // Called for each injected failure with the kind and the error. The lambda refers to a local
  // vector, which outlives the calls made in this test.
  disk_->on_failure = [&](Op op, int error) { seen.emplace_back(op, error); };
  FileId id = 0;
  std::vector<uint8_t> buffer(5);
  size_t got = 0;
  uint64_t length = 0;
  // open, read, length, write, close: the third fails, once.
  disk_->FailNthOfAny(3, err::kDiskMedia);
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  EXPECT_EQ(disk_->ReadAt(id, 0, buffer, &got), 0);
  EXPECT_EQ(disk_->Length(id, &length), err::kDiskMedia);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("N")), 0);
  // The failed length call is included, so the total is 4 with 1 failure.
  EXPECT_EQ(disk_->Total(), 4);
  EXPECT_EQ(disk_->Failures(), 1);
  EXPECT_EQ(seen, (std::vector<std::pair<Op, int>>{{Op::kLength, err::kDiskMedia}}));

  // From the second on, every call fails and changes nothing.
  disk_->FailNthOfAny(2, err::kDiskNotReady, true);
  // The position starts again at the arming: this sync is call 1 and passes, then write, read and
  // close are calls 2, 3 and 4 and all fail. That adds 3 failures to the earlier 1.
  EXPECT_EQ(disk_->Sync(id), 0);
  EXPECT_EQ(disk_->WriteAt(id, 1, Bytes("X")), err::kDiskNotReady);
  EXPECT_EQ(disk_->ReadAt(id, 0, buffer, &got), err::kDiskNotReady);
  EXPECT_EQ(disk_->Close(id), err::kDiskNotReady);
  EXPECT_EQ(disk_->Failures(), 4);
  EXPECT_EQ(ReadFile("NAMES"), "Names");

  // Disarms the faults but keeps the counters, which is why the failures stay at 4. The total goes
  // from 8 to 10 with the write and close below, and that close works because the failed one left
  // the id open.
  disk_->ClearFaults();
  EXPECT_EQ(disk_->WriteAt(id, 1, Bytes("A")), 0);
  EXPECT_EQ(disk_->Close(id), 0);
  EXPECT_EQ(ReadFile("NAMES"), "NAmes");
  EXPECT_EQ(disk_->Failures(), 4);
  EXPECT_EQ(disk_->Total(), 10);
}

TEST_F(FaultyDiskTest, ClearFaultsDisarmsEveryKindOfFault) {
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  // Each fault is armed to strike the next call it applies to, so any one that survived
  // ClearFaults would show up in the few calls below.
  disk_->FailNth(FaultyDisk::Op::kWrite, 1, err::kDiskFull);
  disk_->FailAll(FaultyDisk::Op::kSync, err::kDiskMedia);
  disk_->FailNthOfAny(1, err::kPermissionDenied, true);
  disk_->CrashAfterWrites(0, true);
  disk_->ClearFaults();
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("ab")), 0);
  EXPECT_EQ(disk_->Sync(id), 0);
  EXPECT_EQ(disk_->Failures(), 0);
  EXPECT_EQ(disk_->Close(id), 0);
  EXPECT_EQ(ReadFile("NAMES"), "ab");
}

TEST_F(FaultyDiskTest, ATornCrashWritesHalfItsBytesThenStops) {
  WriteFile("NAMES", "0123456789");
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  // One write passes whole and the next is torn. Half of its 5 bytes, rounded down, is 2, so WX
  // lands at offset 2 and the old bytes from offset 4 on stay.
  disk_->CrashAfterWrites(1, true);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("ab")), 0);
  // In place: the first half of the new bytes over the old ones.
  EXPECT_THROW(disk_->WriteAt(id, 2, Bytes("WXYZ!")), SimulatedCrash);
  EXPECT_EQ(ReadFile("NAMES"), "abWX456789");
  // Only the write the crash cuts is torn; nothing later gets through.
  EXPECT_THROW(disk_->WriteAt(id, 10, Bytes("tail")), SimulatedCrash);
  EXPECT_EQ(ReadFile("NAMES"), "abWX456789");
  EXPECT_EQ(disk_->Close(id), 0);
}

// What a power cut leaves of the files a script of calls wrote: only what a
// sync of that file made durable.
TEST_F(FaultyDiskTest, APowerCutLeavesWhatEachFileHadAtItsLastSync) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // NAMES before the calls
    std::function<void(FaultyDisk&)> calls;
    std::map<std::string, std::optional<std::string>> after;  // nothing: no file
  };
  auto open = [](FaultyDisk& disk, std::string_view name, OpenMode mode) {
    FileId id = -1;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda has
    // to return the id.
    EXPECT_EQ(disk.Open(name, mode, &id), 0);
    return id;
  };
  const std::vector<Case> cases = {
      {"the writes since the sync are lost, those before kept", "old",
       [&](FaultyDisk& d) {
         // At the sync the file holds ABd. The later writes stretch it to 12 bytes, so the cut has
         // to bring back the length as well as the bytes.
         FileId id = open(d, "A:NAMES", OpenMode::kRandom);
         EXPECT_EQ(d.WriteAt(id, 0, Bytes("AB")), 0);
         EXPECT_EQ(d.Sync(id), 0);
         EXPECT_EQ(d.WriteAt(id, 2, Bytes("CD")), 0);
         EXPECT_EQ(d.WriteAt(id, 9, Bytes("far")), 0);
       },
       {{"NAMES", "ABd"}}},
      {"a sync through one id covers what another wrote", "old",
       [&](FaultyDisk& d) {
         FileId writer = open(d, "A:NAMES", OpenMode::kRandom);
         // The same file under another spelling. What is unsynced belongs to the file and not to
         // the id, so this sync covers the writes even after the writer was closed.
         FileId syncer = open(d, "a:names", OpenMode::kRandom);
         EXPECT_EQ(d.WriteAt(writer, 0, Bytes("XY")), 0);
         EXPECT_EQ(d.Close(writer), 0);
         EXPECT_EQ(d.Sync(syncer), 0);
       },
       {{"NAMES", "XYd"}}},
      {"a file closed unsynced still loses its writes", "old",
       [&](FaultyDisk& d) {
         FileId id = open(d, "A:NAMES", OpenMode::kRandom);
         EXPECT_EQ(d.WriteAt(id, 0, Bytes("new")), 0);
         EXPECT_EQ(d.Close(id), 0);
       },
       {{"NAMES", "old"}}},
      {"a file created and never synced loses its entry", std::nullopt,
       [&](FaultyDisk& d) { EXPECT_EQ(d.WriteAt(open(d, "A:NAMES", OpenMode::kOutput), 0, Bytes("new")), 0); },
       {{"NAMES", std::nullopt}}},
      {"a file created and synced keeps its entry and its synced bytes", std::nullopt,
       [&](FaultyDisk& d) {
         FileId id = open(d, "A:NAMES", OpenMode::kOutput);
         EXPECT_EQ(d.WriteAt(id, 0, Bytes("new")), 0);
         EXPECT_EQ(d.Sync(id), 0);
         EXPECT_EQ(d.WriteAt(id, 3, Bytes("er")), 0);
       },
       {{"NAMES", "new"}}},
      {"the emptying by an open for output is undone", "old",
       [&](FaultyDisk& d) { EXPECT_EQ(d.WriteAt(open(d, "A:NAMES", OpenMode::kOutput), 0, Bytes("x")), 0); },
       {{"NAMES", "old"}}},
      {"appends are followed at the end they went to", "old",
       [&](FaultyDisk& d) {
         // An append ignores the offset given: 1 goes to offset 3 and 2 to offset 4. Undoing the
         // second at offset 0 would damage synced bytes instead.
         FileId id = open(d, "A:NAMES", OpenMode::kAppend);
         EXPECT_EQ(d.WriteAt(id, 0, Bytes("1")), 0);
         EXPECT_EQ(d.Sync(id), 0);
         EXPECT_EQ(d.WriteAt(id, 0, Bytes("2")), 0);
       },
       {{"NAMES", "old1"}}},
      {"a renamed file takes its unsynced writes along", "old",
       [&](FaultyDisk& d) {
         // The rename itself survives the cut. Both writes, one before it and one after, are
         // undone under the new name.
         FileId id = open(d, "A:NAMES", OpenMode::kRandom);
         EXPECT_EQ(d.WriteAt(id, 0, Bytes("N")), 0);
         EXPECT_EQ(d.Rename("A:NAMES", "A:OTHER"), 0);
         EXPECT_EQ(d.WriteAt(id, 1, Bytes("M")), 0);
       },
       {{"NAMES", std::nullopt}, {"OTHER", "old"}}},
      {"the half a torn crash put down is lost too", "old",
       [&](FaultyDisk& d) {
         // Half of 4 bytes is 2, so the file reads abd after the crash, and the cut has to put old
         // back.
         FileId id = open(d, "A:NAMES", OpenMode::kRandom);
         d.CrashAfterWrites(0, true);
         EXPECT_THROW(d.WriteAt(id, 0, Bytes("abcd")), SimulatedCrash);
         d.ClearFaults();
       },
       {{"NAMES", "old"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture runs these once per test, not per case. Calling them here gives each case an
    // empty directory and a wrapper with nothing recorded.
    TearDown();
    SetUp();
    // Written without going through the wrapper, so these bytes are not among the unsynced ones
    // and count as what the disk durably held.
    if (c.before) WriteFile("NAMES", *c.before);
    c.calls(*disk_);
    EXPECT_EQ(disk_->PowerCut(disk_->TakeUnsynced(), FaultyDisk::Loss::kAll), 0);
    for (const auto& [file, bytes] : c.after) {
      SCOPED_TRACE(file);
      // Existence is checked first, since ReadFile could not tell a lost file from an empty one.
      ASSERT_EQ(fs::exists(dir_ / file), bytes.has_value());
      if (bytes) {
        EXPECT_EQ(ReadFile(file), *bytes);
      }
    }
  }
}

// A power cut that loses some of the writes, drawn from a seed: the same
// seed always leaves the same bytes, and a write lost keeps nothing or a
// prefix ending on a 512-byte boundary of the file, never any other part.
TEST_F(FaultyDiskTest, APowerCutOfSomeWritesTearsThemAtSectorBoundaries) {
  const std::string old_bytes(3000, 'o');
  const std::string new_bytes(2000, 'n');
  // Deliberately off a sector boundary. The write covers bytes 100 to 2099, so a tear can fall at
  // 512, 1024, 1536 or 2048, keeping 412, 924, 1436 or 1948 bytes.
  const uint64_t at = 100;
  WriteFile("NAMES", old_bytes);
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  ASSERT_EQ(disk_->WriteAt(id, at, Bytes(new_bytes)), 0);
  ASSERT_EQ(disk_->Close(id), 0);
  // Taken once and used for every cut below, so the seed is the only thing that differs between
  // them.
  const FaultyDisk::Unsynced unsynced = disk_->TakeUnsynced();

  std::set<size_t> kept_seen;
  for (uint32_t seed = 0; seed < 64; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::string first;
    for (int run = 0; run < 2; ++run) {
      WriteFile("NAMES", old_bytes + new_bytes);  // as the crash left it
      ASSERT_EQ(disk_->PowerCut(unsynced, FaultyDisk::Loss::kSome, seed), 0);
      // Only the first run is saved; the second stays in the file and is compared with it after
      // the loop.
      if (run == 0) first = ReadFile("NAMES");
    }
    EXPECT_EQ(ReadFile("NAMES"), first) << "the same seed left other bytes";
    ASSERT_EQ(first.size(), old_bytes.size());
    // The length of the run of new bytes from the start of the write: 0 if it was lost, 2000 if it
    // was kept whole.
    const size_t kept = first.find_first_not_of('n', at) - at;
    EXPECT_EQ(first.substr(0, at), old_bytes.substr(0, at));
    EXPECT_EQ(first.substr(at + kept), old_bytes.substr(at + kept));
    // The boundary is one of the file and not of the write, so the offset is added in: 412 kept
    // bytes pass because 100 + 412 = 512, while 512 kept bytes would not.
    EXPECT_TRUE(kept == 0 || kept == new_bytes.size() || (at + kept) % 512 == 0) << kept << " bytes kept";
    kept_seen.insert(kept);
  }
  // Lost, kept and torn all come up.
  EXPECT_TRUE(kept_seen.count(0) && kept_seen.count(new_bytes.size()) && kept_seen.size() > 2);
}

}  // namespace
}  // namespace orvanel::pc
