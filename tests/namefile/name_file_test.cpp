/*
 * Checks how NameFile opens, reads, writes, syncs and closes a file of numbered, fixed-size
 * records, and how it reports failures. Records pass through one buffer: a write sends what it
 * holds, a read fills it, and tests compare the result with the bytes in the directory behind
 * drive A:. A disk error in Trap mode comes back as a number and in ErrFlag; in Abort mode it is
 * thrown as UnexpectedError. The fixture's Read and Write therefore enter Trap for one operation
 * and return to Abort.
 */
#include "namefile/name_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/console.h"
#include "namefile/keys.h"
#include "pc/error_numbers.h"
#include "pc/headless/headless_machine.h"

namespace orvanel {
namespace {

using Op = pc::FaultyDisk::Op;

std::string Text(const RecordBytes& bytes) { return {bytes.begin(), bytes.end()}; }

NameRecord Name(std::string name, std::string add3) {
  NameRecord record;
  record.slots.fill("");
  record.Line(1) = std::move(name);
  record.Line(4) = std::move(add3);
  record.Line(12) = MakeAlphaKey(record);
  record.Line(13) = MakeZipKey(record);
  return record;
}

// A name file on drive A:, a temporary directory, behind the fault-injecting disk.
class NameFileTest : public ::testing::Test {
 protected:
  NameFileTest() { names.FileName = "A:NAMES.KIV"; }

  // Reads around the fault-injecting disk, so it neither uses up an injected failure nor needs the
  // name file closed. A missing file also gives "", so tests that care check for existence
  // separately.
  std::string FileBytes() const {
    std::ifstream in(m.PathOf("NAMES.KIV"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Replaces the whole file; the temporary stream closes at the end of the statement, so the bytes
  // are there before the next open.
  void WriteFileBytes(std::string_view bytes) const {
    std::ofstream(m.PathOf("NAMES.KIV"), std::ios::binary) << bytes;
  }
  // A failed ASSERT here leaves only this helper; the calling test runs on.
  void Open() { ASSERT_EQ(names.OpenNameFile(), 0); }
  // Writes a record with the given bytes, in Trap mode as the callers do.
  int Write(int n, const RecordBytes& bytes) {
    // WriteRecord takes its bytes from the shared buffer, so this must come first. Callers check
    // ErrFlag after the return to Abort, which has to leave it as it was.
    names.buffer() = bytes;
    errors.SetErrorMode("Trap", 4004);
    int error = names.WriteRecord(n);
    errors.SetErrorMode("Abort", 4004);
    return error;
  }
  int Read(int n) {
    errors.SetErrorMode("Trap", 4004);
    int error = names.ReadRecord(n);
    errors.SetErrorMode("Abort", 4004);
    return error;
  }

  // Declaration order matters: each member is built from references to the ones above it, and
  // `names` is destroyed first, while its disk and index still exist.
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index{200, errors};
  NameFile names{m.disk, errors, index, console};
};

TEST_F(NameFileTest, OpenCreatesAMissingFileWithErrorsTrapped) {
  // A stale error number, so that the 0 expected below proves the open cleared it.
  errors.ErrFlag = 61;
  EXPECT_FALSE(std::filesystem::exists(m.PathOf("NAMES.KIV")));
  EXPECT_EQ(names.OpenNameFile(), 0);
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_TRUE(names.IsOpen());
  EXPECT_TRUE(std::filesystem::exists(m.PathOf("NAMES.KIV")));
  EXPECT_EQ(FileBytes(), "");
  EXPECT_FALSE(errors.Trapping());
  // The history runs newest first: 4023 was passed, then Trap was set, then Abort.
  EXPECT_EQ(errors.CheckpointHistory[0], 4004);  // Abort
  EXPECT_EQ(errors.CheckpointHistory[1], 4004);  // Trap
  EXPECT_EQ(errors.CheckpointHistory[2], 4023);
}

TEST_F(NameFileTest, OpeningAnExistingFileKeepsItsRecords) {
  WriteFileBytes(Text(BadIndexRecord()));
  Open();
  ASSERT_EQ(Read(1), 0);
  EXPECT_TRUE(HasBadIndexMark(names.buffer()));
  EXPECT_EQ(names.CloseNameFile(), 0);
  EXPECT_FALSE(names.IsOpen());
  Open();
  EXPECT_EQ(FileBytes(), Text(BadIndexRecord()));
}

TEST_F(NameFileTest, RecordsByNumberInAnyOrder) {
  Open();
  const NameRecord first = Name("Ann Doe", "Springfield IL 62704");
  const NameRecord twentieth = Name("Mary Ann *Lee Jones", "Toronto ON M5V 2T6");
  // A name far out first: the file grows to it, the records before it
  // (index blocks of groups not yet stored among them) are left unwritten.
  ASSERT_EQ(Write(FileRecordOf(20), EncodeNameRecord(twentieth)), 0);
  // Pointer 20 lives in record 20 + 19 / 19 + 1 = 22, the first name after the second index block
  // in record 21.
  EXPECT_EQ(FileBytes().size(), 22 * kRecordSize);
  ASSERT_EQ(Write(FileRecordOf(1), EncodeNameRecord(first)), 0);
  ASSERT_EQ(Write(1, BadIndexRecord()), 0);
  EXPECT_EQ(FileBytes().size(), 22 * kRecordSize);

  std::string bytes = FileBytes();
  EXPECT_EQ(bytes.substr(0, kRecordSize), Text(BadIndexRecord()));
  EXPECT_EQ(bytes.substr(kRecordSize, kRecordSize), Text(EncodeNameRecord(first)));
  EXPECT_EQ(bytes.substr(21 * kRecordSize, kRecordSize), Text(EncodeNameRecord(twentieth)));

  ASSERT_EQ(Read(22), 0);
  EXPECT_FALSE(names.PastEnd());
  // Decoded fields keep their padding, so the expected side is encoded and decoded too instead of
  // being compared with `twentieth` itself.
  EXPECT_EQ(DecodeNameRecord(names.buffer()), DecodeNameRecord(EncodeNameRecord(twentieth)));
  EXPECT_EQ(DecodeNameRecord(names.buffer()).Line(12), "LEE J");
  ASSERT_EQ(Read(2), 0);
  EXPECT_EQ(DecodeNameRecord(names.buffer()).Line(1), "Ann Doe" + std::string(23, ' '));
  ASSERT_EQ(Read(21), 0);  // skipped over, but inside the file
  EXPECT_FALSE(names.PastEnd());
}

TEST_F(NameFileTest, ARecordPastTheEndOrTornReadsAsNoData) {
  // One record and a part of the next: what a write cut off leaves.
  WriteFileBytes(Text(BadIndexRecord()) + "Ann Doe");
  Open();
  ASSERT_EQ(Read(1), 0);
  const RecordBytes before = names.buffer();
  // Record 2 has only 7 of its bytes, the others none. Neither case is an error: PastEnd is the
  // only sign, and the buffer keeps the record read before.
  for (int n : {2, 3, 4, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Read(n), 0);
    EXPECT_EQ(errors.ErrFlag, 0);
    EXPECT_TRUE(names.PastEnd());
    EXPECT_EQ(names.buffer(), before);
  }
  ASSERT_EQ(Read(1), 0);
  EXPECT_FALSE(names.PastEnd());

  // Written, the torn record is whole again.
  const RecordBytes name = EncodeNameRecord(Name("Bo Baker", ""));
  ASSERT_EQ(Write(2, name), 0);
  EXPECT_EQ(FileBytes(), Text(BadIndexRecord()) + Text(name));
  ASSERT_EQ(Read(2), 0);
  EXPECT_FALSE(names.PastEnd());
  EXPECT_EQ(names.buffer(), name);
}

TEST_F(NameFileTest, RefusedRecordNumbersAndNoOpenFile) {
  struct Case {
    bool open;
    int record;
    int error;
  };
  for (Case c : {Case{true, 0, pc::err::kBadRecordNumber}, Case{true, -1, pc::err::kBadRecordNumber},
                 Case{false, 1, pc::err::kBadFileNumber}}) {
    SCOPED_TRACE(::testing::Message() << c.open << " " << c.record);
    // Opened once for both bad numbers, since a second open would itself be refused. The closed
    // case comes last.
    if (c.open && !names.IsOpen()) Open();
    if (!c.open) names.CloseNameFile();
    EXPECT_EQ(Read(c.record), c.error);
    EXPECT_EQ(Write(c.record, BadIndexRecord()), c.error);
    EXPECT_EQ(errors.ErrFlag, c.error);
  }
  EXPECT_EQ(FileBytes(), "");  // nothing was written anywhere, not even record 1
}

TEST_F(NameFileTest, OpenWhileOpenIsRefusedAndTheOpenFileStays) {
  Open();
  ASSERT_EQ(Write(2, EncodeNameRecord(Name("Ann Doe", ""))), 0);
  // The new name must not take effect: no second file appears, and the read below still finds the
  // name written to the first.
  names.FileName = "A:OTHER.KIV";
  EXPECT_EQ(names.OpenNameFile(), pc::err::kFileAlreadyOpen);
  EXPECT_FALSE(std::filesystem::exists(m.PathOf("OTHER.KIV")));
  ASSERT_EQ(Read(2), 0);
  EXPECT_EQ(DecodeNameRecord(names.buffer()).Line(12), "DOE  ");
}

TEST_F(NameFileTest, InjectedFailuresLeaveErrFlagAndNothingElse) {
  WriteFileBytes(Text(BadIndexRecord()));
  struct Case {
    Op op;
    int error;
  };
  for (Case c : {Case{Op::kOpen, pc::err::kPermissionDenied}, Case{Op::kOpen, pc::err::kDiskNotReady},
                 Case{Op::kRead, pc::err::kDiskMedia}, Case{Op::kWrite, pc::err::kDiskFull},
                 Case{Op::kWrite, pc::err::kPermissionDenied}}) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.op) << " " << c.error);
    if (c.op == Op::kOpen) {
      // With the file still open, the open would be refused before the injected error could show.
      names.CloseNameFile();
      m.disk.FailNth(Op::kOpen, 1, c.error);
      EXPECT_EQ(names.OpenNameFile(), c.error);
      EXPECT_EQ(errors.ErrFlag, c.error);
      EXPECT_FALSE(names.IsOpen());
      EXPECT_FALSE(errors.Trapping());
      continue;
    }
    if (!names.IsOpen()) Open();
    // Bytes unlike the file's, so that a failed read that touched the buffer, or a failed write
    // that reached the file, would be noticed.
    names.buffer().fill('Q');
    const RecordBytes buffer = names.buffer();
    m.disk.FailNth(c.op, 1, c.error);
    int error = c.op == Op::kRead ? Read(1) : Write(1, buffer);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(errors.ErrFlag, c.error);
    EXPECT_EQ(names.buffer(), buffer);
    EXPECT_FALSE(names.PastEnd());
    EXPECT_EQ(FileBytes(), Text(BadIndexRecord()));
    // The next operation works again.
    ASSERT_EQ(Read(1), 0);
    EXPECT_TRUE(HasBadIndexMark(names.buffer()));
  }
}

TEST_F(NameFileTest, AFailureOutsideTrapModeIsUnexpected) {
  Open();
  m.disk.FailNth(Op::kRead, 1, pc::err::kDiskMedia);
  try {
    // Called directly because the Read helper would switch to Trap; Open has left the mode at
    // Abort.
    names.ReadRecord(1);
    FAIL();
  } catch (const UnexpectedError& e) {
    EXPECT_EQ(e.number, pc::err::kDiskMedia);
  }
}

TEST_F(NameFileTest, SyncReachesTheDisk) {
  Open();
  errors.SetErrorMode("Trap", 4004);
  EXPECT_EQ(names.SyncNameFile(), 0);
  EXPECT_EQ(m.disk.Count(Op::kSync), 1);
  // The count starts from this call: the sync already done does not matter, and the next one
  // fails. Trap is still on, so the error is returned.
  m.disk.FailNth(Op::kSync, 1, pc::err::kDiskMedia);
  EXPECT_EQ(names.SyncNameFile(), pc::err::kDiskMedia);
  EXPECT_EQ(errors.ErrFlag, pc::err::kDiskMedia);
}

TEST_F(NameFileTest, ClearNamesEmptiesTheIndexAndTheCurrentName) {
  for (int n = 1; n <= 4; ++n) index.IndxWriteLin(n, "LINE" + std::to_string(n) + "ABCDEFGH");
  index.NameCount = 3;
  index.LineCount = 4;
  index.CurrentLine = 2;
  names.FileState = FileState::kChanged;
  names.CurrentRecord = Name("Ann Doe", "");
  names.SavedRecord = Name("Bob Roe", "");

  names.ClearNames();
  EXPECT_EQ(errors.CheckpointHistory[0], 4000);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(index.IndxReadLin(n), std::string(13, ' ')) << n;
  EXPECT_EQ(index.IndxReadLin(4), "LINE4ABCDEFGH");  // only the live lines are blanked
  EXPECT_EQ(names.FileState, FileState::kNone);
  EXPECT_EQ(names.CurrentRecord, NameRecord{});
  EXPECT_EQ(names.SavedRecord, NameRecord{});
  EXPECT_EQ(index.CurrentLine, 1);
  EXPECT_EQ(index.NameCount, 0);
  EXPECT_EQ(index.LineCount, 0);
}

}  // namespace
}  // namespace orvanel
