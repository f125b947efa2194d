#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "namefile/name_file_fixture.h"
#include "support/selecting.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

const TestName kAdams{"Al Adams", "Boston MA 02101", "ADAMS", "02101 ", "555-0101"};
const TestName kBaker{"Bo Baker", "Chicago IL 60601", "BAKER", "60601 ", "555-0102"};
const TestName kClark{"Cy Clark", "Denver CO 80201", "CLARK", "80201 ", "555-0103"};
const TestName kDavis{"Di Davis", "Austin TX 73301", "DAVIS", "73301 ", "555-0104"};

// ADAMS, BAKER, CLARK and DAVIS in a stored file, in the record order
// DAVIS, BAKER, ADAMS, CLARK (pointers 1-4), loaded.
class FetchWriteTest : public NameFileFixture {
 protected:
  void SetUp() override {
    console.FollowSelection(&selecting);
    WriteFileBytes(NameFileBytes(
        {NameRecordBytes(kDavis), NameRecordBytes(kBaker), NameRecordBytes(kAdams), NameRecordBytes(kClark)},
        std::vector<std::string>{StoredLine(3, "ADAMS", "02101"), StoredLine(2, "BAKER", "60601"),
                                 StoredLine(4, "CLARK", "80201"), StoredLine(1, "DAVIS", "73301")}));
    Retrieve();
    ASSERT_EQ(names->FileState, FileState::kStored);
    stored_record_1 = Record(1);
  }

  std::string Find(const std::string& key) {
    fetched = names->FetchName(FetchOp::kFind, key);
    return names->CurrentRecord.Line(1).substr(0, 8);
  }
  int Reads() const { return m.disk.Count(Op::kRead); }

  std::string stored_record_1;
  testing::SelectingFlag selecting;
  FetchAnswer fetched;  // the last fetch's
};

TEST_F(FetchWriteTest, FindShowsTheNameWhereTheKeyWouldStand) {
  struct Case {
    const char* key;
    const char* shown;
    int line;
  };
  // The last line is not searched, so a key beyond CLARK lands on DAVIS.
  const Case cases[] = {
      {"BAR", "Bo Baker", 2}, {"AB", "Al Adams", 1},    {"CLA", "Cy Clark", 3}, {"CZ", "Di Davis", 4},
      {"ZZ", "Di Davis", 4},  {"ba", "Bo Baker", 2},    {"A", "Al Adams", 1},   {"", "Al Adams", 1},
      {"CLARKSON", "Cy Clark", 3}, {"DAVIS", "Di Davis", 4}, {"C", "Cy Clark", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Find(c.key), c.shown);
    EXPECT_EQ(index->CurrentLine, c.line);
    EXPECT_EQ(fetched.result, FetchResult::kRead);
  }
}

TEST_F(FetchWriteTest, AFetchReadsEverySlotAtItsFullWidth) {
  Find("CLA");
  const NameRecord& r = names->CurrentRecord;
  EXPECT_EQ(r.Line(1), Field("Cy Clark", 30));
  EXPECT_EQ(r.Line(4), Field("Denver CO 80201", 30));
  EXPECT_EQ(r.Line(6), Field("555-0103", 25));
  EXPECT_EQ(r.Line(9), "    ");
  EXPECT_EQ(r.Line(12), "CLARK");
  EXPECT_EQ(r.Line(13), "80201 ");
  // The key it leaves is the name's own AlphaKey and its pointer.
  EXPECT_EQ(names->SearchKey, "CLARK" + PointerBytes(4));
  EXPECT_EQ(Newest(), 4004);
}

TEST_F(FetchWriteTest, NextAndPreviousStopAtTheEnds) {
  Find("AB");
  fetched = names->FetchName(FetchOp::kPrevious);
  EXPECT_EQ(fetched.result, FetchResult::kNothing);
  EXPECT_EQ(index->CurrentLine, 1);
  EXPECT_EQ(names->CurrentRecord.Line(1).substr(0, 8), "Al Adams");

  std::vector<std::string> walked;
  for (fetched = names->FetchName(FetchOp::kNext); fetched.result == FetchResult::kRead;
       fetched = names->FetchName(FetchOp::kNext))
    walked.push_back(names->CurrentRecord.Line(1).substr(0, 8));
  EXPECT_EQ(walked, (std::vector<std::string>{"Bo Baker", "Cy Clark", "Di Davis"}));
  EXPECT_EQ(index->CurrentLine, 4);
  EXPECT_EQ(names->CurrentRecord.Line(1).substr(0, 8), "Di Davis");

  fetched = names->FetchName(FetchOp::kPrevious);
  EXPECT_EQ(fetched.result, FetchResult::kRead);
  EXPECT_EQ(index->CurrentLine, 3);
}

TEST_F(FetchWriteTest, OutsideTheLiveNamesNothingIsMovedOrRead) {
  Find("BAR");
  const NameRecord before = names->CurrentRecord;
  for (int line : {0, 5, -1, 200}) {
    for (FetchOp op : {FetchOp::kCurrent, FetchOp::kNext, FetchOp::kPrevious}) {
      if (line == 0 && op == FetchOp::kNext) continue;  // before the first name: Next reads it
      SCOPED_TRACE(::testing::Message() << "line " << line << " op " << op);
      index->CurrentLine = line;
      const int reads = Reads();
      fetched = names->FetchName(op);
      EXPECT_EQ(fetched.result, FetchResult::kNothing);
      EXPECT_EQ(index->CurrentLine, line);
      EXPECT_EQ(Reads(), reads);
      EXPECT_EQ(names->CurrentRecord, before);
    }
  }
  // Next from before the first name (where the editor stands after adding)
  // reads the first.
  index->CurrentLine = 0;
  fetched = names->FetchName(FetchOp::kNext);
  EXPECT_EQ(fetched.result, FetchResult::kRead);
  EXPECT_EQ(index->CurrentLine, 1);
  // Find needs a live name.
  Reopen();
  names->FileName = "A:EMPTY.KIV";
  Create();
  const int reads = Reads();
  names->SearchKey = "A";
  fetched = names->FetchName(FetchOp::kFind);
  EXPECT_EQ(fetched.result, FetchResult::kNothing);
  EXPECT_EQ(Reads(), reads);
}

TEST_F(FetchWriteTest, ANameThatCannotBeReadIsReportedAndTheRecordKept) {
  Find("AB");
  const NameRecord before = names->CurrentRecord;
  struct Case {
    const char* what;
    int error;
    std::string box;
    int column;
  };
  const Case cases[] = {{"read error", 72, "DISK ERROR", 17}, {"record gone", 62, "FILE NAME INVALID", 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error == 62) {
      WriteFileBytes(FileBytes().substr(0, 4 * 256));  // records 4 and 5 cut off
    } else {
      m.disk.FailNth(Op::kRead, 1, c.error);
    }
    index->CurrentLine = 2;
    fetched = names->FetchName(FetchOp::kNext);  // to CLARK, pointer 4
    EXPECT_EQ(errors.ErrFlag, c.error);
    EXPECT_EQ(fetched.result, FetchResult::kRead);
    EXPECT_EQ(index->CurrentLine, 3);
    EXPECT_EQ(names->CurrentRecord, before);
    EXPECT_EQ(At(20, c.column, c.box.size()), c.box);
    EXPECT_FALSE(errors.Trapping());
  }
}

TEST_F(FetchWriteTest, EditingOnlyAPhoneLineLeavesTheStoredIndexValid) {
  const int writes = Writes();
  EditLine(2, [](NameRecord& r) { r.Line(6) = "555-9999"; });
  EXPECT_EQ(names->FileState, FileState::kChanged);
  EXPECT_EQ(names->IndexDirty, 0);
  EXPECT_EQ(Record(1), stored_record_1);
  EXPECT_EQ(Writes() - writes, 1);
  TestName changed = kBaker;
  changed.phone = "555-9999";
  EXPECT_EQ(Record(3), NameRecordBytes(changed));
  EXPECT_EQ(index->IndexOrder, IndexOrder::kAlpha);
}

TEST_F(FetchWriteTest, TheFirstKeyChangeMarksRecordOneDurablyBeforeTheRecord) {
  const int syncs = Syncs();
  // Stopped at the record's write, the mark is already on the disk.
  m.disk.CrashAfterWrites(1);
  EXPECT_THROW(EditLine(2, [](NameRecord& r) { r.Line(12) = "BAKES"; }), pc::SimulatedCrash);
  EXPECT_EQ(Record(1), BadIndexBytes());
  EXPECT_EQ(Syncs() - syncs, 1);
  EXPECT_EQ(Record(3), NameRecordBytes(kBaker));
}

TEST_F(FetchWriteTest, AKeyChangeUpdatesTheLineAndLaterChangesNeedNoNewMark) {
  EditLine(2, [](NameRecord& r) { r.Line(13) = "k1a0b1"; });
  EXPECT_EQ(Record(1), BadIndexBytes());
  EXPECT_EQ(names->IndexDirty, 3);
  EXPECT_EQ(names->FileState, FileState::kChanged);
  EXPECT_EQ(index->ReadLineZip(2), "K1A0B1");  // keys are raised as they are written
  EXPECT_EQ(Record(3).substr(231, 6), "K1A0B1");
  EXPECT_EQ(index->IndexOrder, IndexOrder::kAlpha);  // a ZIP key is not the order in force

  const int writes = Writes();
  EditLine(1, [](NameRecord& r) { r.Line(12) = "AARON"; });
  EXPECT_EQ(Writes() - writes, 1);
  EXPECT_EQ(names->IndexDirty, 3);
  EXPECT_EQ(index->ReadLineAlpha(1), "AARON");
  EXPECT_EQ(index->IndexOrder, IndexOrder::kNone);
}

TEST_F(FetchWriteTest, DeletingMovesTheLineBehindTheLiveNames) {
  index->WantedOrder = IndexOrder::kAlpha;
  DeleteLine(2);
  EXPECT_EQ(index->NameCount, 3);
  EXPECT_EQ(index->LineCount, 4);
  EXPECT_EQ(Alphas(4), (std::vector<std::string>{"ADAMS", "CLARK", "DAVIS", "|DEL|"}));
  EXPECT_EQ(index->ReadLinePointer(4), 2);
  EXPECT_EQ(index->IndxReadLin(4), "|DEL|" + PointerBytes(2) + "|DEL| ");
  EXPECT_EQ(index->CurrentLine, 2);
  // Only NAME and the keys change in the record.
  EXPECT_EQ(Record(3), DeletedRecordBytes(kBaker));
  EXPECT_EQ(Record(1), BadIndexBytes());
  EXPECT_EQ(names->FileState, FileState::kChanged);

  // Deleting the last name makes the one before it current.
  DeleteLine(3);
  EXPECT_EQ(index->NameCount, 2);
  EXPECT_EQ(index->CurrentLine, 2);
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"Al Adams", "Cy Clark"}));
}

TEST_F(FetchWriteTest, ADeleteSortsEvenWhenNoOrderWasAskedFor) {
  ASSERT_EQ(index->WantedOrder, IndexOrder::kNone);
  DeleteLine(1);
  EXPECT_EQ(Alphas(4), (std::vector<std::string>{"BAKER", "CLARK", "DAVIS", "|DEL|"}));
}

TEST_F(FetchWriteTest, AddingReusesADeletedRecordFirstThenTakesANewOne) {
  index->WantedOrder = IndexOrder::kAlpha;
  DeleteLine(2);  // BAKER, pointer 2
  const TestName evans{"Ed Evans", "", "EVANS", "10001 "};
  const TestName fox{"Flo Fox", "", "FOX  ", "10002 "};
  Add(evans);
  EXPECT_EQ(index->NameCount, 4);
  EXPECT_EQ(index->LineCount, 4);
  EXPECT_EQ(index->CurrentLine, 4);
  EXPECT_EQ(index->ReadLinePointer(4), 2);
  EXPECT_EQ(Record(3), NameRecordBytes(evans));
  EXPECT_EQ(index->IndexOrder, IndexOrder::kNone);  // the new line stands last, out of order

  Add(fox);
  EXPECT_EQ(index->NameCount, 5);
  EXPECT_EQ(index->LineCount, 5);
  EXPECT_EQ(index->ReadLinePointer(5), 5);
  EXPECT_EQ(Record(6), NameRecordBytes(fox));
  EXPECT_EQ(index->IndxReadLin(5), "FOX  " + PointerBytes(5) + "10002 ");

  // Stored and loaded again, they are in the index.
  names->StoreFile();
  Reopen();
  Retrieve();
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"Al Adams", "Cy Clark", "Di Davis", "Ed Evans", "Flo Fox"}));
}

TEST_F(FetchWriteTest, DeletedNamesStoredStayBehindAndTheirRecordsAreReused) {
  index->WantedOrder = IndexOrder::kAlpha;
  DeleteLine(1);  // ADAMS, pointer 3
  names->StoreFile();
  Reopen();
  Retrieve();
  EXPECT_EQ(index->NameCount, 3);
  EXPECT_EQ(index->LineCount, 4);
  Add({"Gil Gray", "", "GRAY ", "20001 "});
  EXPECT_EQ(index->ReadLinePointer(4), 3);
  EXPECT_EQ(Record(4).substr(0, 8), "Gil Gray");
}

TEST_F(FetchWriteTest, ALiveNameSortedPastTheDeletedOnesIsNeverOverwritten) {
  // "}" sorts above "|": once ADAMS is deleted, the sort puts the live
  // "}ZED" (pointer 5) behind the deleted line byte by byte; it is moved in
  // front of it, among the live names.
  Add({"Zed }Zed", "", "}ZED ", "99999 "});
  index->WantedOrder = IndexOrder::kAlpha;
  DeleteLine(1);
  ASSERT_EQ(index->ReadLineAlpha(index->NameCount), "}ZED ");
  ASSERT_EQ(index->ReadLineAlpha(index->NameCount + 1), "|DEL|");
  // The next name takes over the deleted one's record, never ZED's.
  Add({"Hal Hope", "", "HOPE ", "30001 "});
  EXPECT_EQ(Record(6).substr(0, 8), "Zed }Zed");
  EXPECT_EQ(Record(4).substr(0, 8), "Hal Hope");  // ADAMS was pointer 3
  EXPECT_EQ(index->LineCount, 5);
  std::vector<int> pointers;
  for (int n = 1; n <= index->LineCount; ++n) pointers.push_back(index->ReadLinePointer(n));
  std::sort(pointers.begin(), pointers.end());
  EXPECT_EQ(pointers, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FetchWriteTest, ANewNameMarksTheIndexEvenWhenItsLineHeldItsKeysAlready) {
  // Lines past LineCount keep whatever an earlier file left there.
  index->IndxWriteLin(5, "EVANS" + PointerBytes(9) + "10001 ");
  Add({"Ed Evans", "", "EVANS", "10001 "});
  EXPECT_EQ(Record(1), BadIndexBytes());
  Reopen();
  Retrieve();
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"Al Adams", "Bo Baker", "Cy Clark", "Di Davis", "Ed Evans"}));
}

// What the unexpected-error screen would show if the program stopped at
// each write of a WriteName, and after it: the checkpoints follow the
// routine's steps, each write in its own trapped pair (the bad-index mark
// first, then the name's record).
TEST_F(FetchWriteTest, WriteNameRecordsItsCheckpointsInTheOrderOfItsSteps) {
  using Trail = std::array<int16_t, 7>;
  struct Case {
    const char* what;
    std::function<void()> prepare;  // fetches and changes CurrentRecord
    WriteKind kind;
    std::vector<Trail> at_writes;   // stopped at the first, second ... write
    std::optional<Trail> after;     // the whole write done
  };
  const Case cases[] = {
      {"a name added while selecting",
       [&] {
         selecting.on = true;
         SetRecord({"Ed Evans", "", "EVANS", "10001 "});
       },
       WriteKind::kAdd,
       {Trail{4004, 4042, 4043, 4026, 4025, 4024, 1}, Trail{4004, 4004, 4004, 4042, 4043, 4026, 4025}},
       Trail{4029, 4042, 4044, 4042, 4041, 4028, 4004}},
      {"a name added",
       [&] {
         SetRecord({"Ed Evans", "", "EVANS", "10001 "});
       },
       WriteKind::kAdd,
       {Trail{4004, 4042, 4043, 4025, 4024, 1, 1}, Trail{4004, 4004, 4004, 4042, 4043, 4025, 4024}},
       Trail{4029, 4042, 4044, 4042, 4041, 4028, 4004}},
      {"a key changed",
       [&] {
         FetchLine(2);
         names->CurrentRecord.Line(12) = "BAKES";
       },
       WriteKind::kChange,
       {Trail{4004, 4024, 1, 1, 1, 1, 1}, Trail{4004, 4004, 4004, 4024, 1, 1, 1}},
       Trail{4029, 4042, 4041, 4028, 4004, 4004, 4004}},
      {"only a phone line changed",
       [&] {
         FetchLine(2);
         names->CurrentRecord.Line(6) = "555-9999";
       },
       WriteKind::kChange,
       {Trail{4004, 4024, 1, 1, 1, 1, 1}},
       Trail{4029, 4028, 4004, 4004, 4024, 1, 1}},
      {"a name deleted",
       [&] { FetchLine(2); },
       WriteKind::kDelete,
       {Trail{4004, 4027, 4024, 1, 1, 1, 1}, Trail{4004, 4004, 4004, 4027, 4024, 1, 1}},
       std::nullopt},  // the sort shows its notice after
  };
  for (const Case& c : cases) {
    for (size_t stop = 0; stop <= c.at_writes.size(); ++stop) {
      SCOPED_TRACE(::testing::Message() << c.what << ", stopped at write " << stop + 1);
      Reopen();
      SetUp();
      selecting.on = false;
      c.prepare();
      for (int i = 0; i < 7; ++i) errors.Checkpoint(1);
      m.disk.CrashAfterWrites(static_cast<int>(stop));
      bool stopped = false;
      try {
        names->WriteName(c.kind);
      } catch (const pc::SimulatedCrash&) {
        stopped = true;
      }
      m.disk.CrashAfterWrites(1 << 30);
      if (stop < c.at_writes.size()) {
        ASSERT_TRUE(stopped);
        EXPECT_EQ(errors.CheckpointHistory, c.at_writes[stop]);
      } else {
        ASSERT_FALSE(stopped);  // no more writes than the trails above
        EXPECT_EQ(errors.ErrFlag, 0);
        if (c.after) {
          EXPECT_EQ(errors.CheckpointHistory, *c.after);
        }
      }
    }
  }
}

TEST_F(FetchWriteTest, AnAddThatCannotBeWrittenLeavesTheIndexAsItWas) {
  struct Case {
    const char* what;
    int nth_write;      // the mark is the first write, the record the second
    bool live_past_del;  // a live "}ZED" and a deleted line: the new name takes the deleted one
  };
  for (Case c : {Case{"the mark", 1, false}, Case{"the record", 2, false}, Case{"the mark, swapped", 1, true},
                 Case{"the record, swapped", 2, true}}) {
    SCOPED_TRACE(c.what);
    Reopen();
    SetUp();
    if (c.live_past_del) {
      Add({"Zed }Zed", "", "}ZED ", "99999 "});
      index->WantedOrder = IndexOrder::kAlpha;
      DeleteLine(1);
      names->StoreFile();
    }
    const int name_count = index->NameCount;
    const int line_count = index->LineCount;
    const int current_line = index->CurrentLine;
    std::vector<std::string> lines;
    for (int n = 1; n <= line_count + 1; ++n) lines.push_back(index->IndxReadLin(n));
    const size_t file_size = FileBytes().size();

    m.disk.FailNth(Op::kWrite, c.nth_write, 61);
    EXPECT_EQ(Add({"Ed Evans", "", "EVANS", "10001 "}), 61);
    EXPECT_EQ(errors.ErrFlag, 61);
    EXPECT_EQ(At(20, 17, 12), "DISK F-U-L-L");
    EXPECT_EQ(index->NameCount, name_count);
    EXPECT_EQ(index->LineCount, line_count);
    EXPECT_EQ(index->CurrentLine, current_line);
    for (int n = 1; n <= line_count + 1; ++n) EXPECT_EQ(index->IndxReadLin(n), lines[static_cast<size_t>(n - 1)]) << n;
    EXPECT_EQ(names->FileState, FileState::kChanged);
    EXPECT_EQ(FileBytes().size(), file_size);
    // The next add works and takes the next pointer.
    EXPECT_EQ(Add({"Ed Evans", "", "EVANS", "10001 "}), 0);
    EXPECT_EQ(index->NameCount, name_count + 1);
    if (!c.live_past_del) {
      EXPECT_EQ(index->ReadLinePointer(name_count + 1), line_count + 1);
    }
  }
}

TEST_F(FetchWriteTest, AFailedMarkWritesNoChangedRecord) {
  m.disk.FailNth(Op::kSync, 1, 72);
  EXPECT_EQ(EditLine(2, [](NameRecord& r) { r.Line(12) = "BAKES"; }), 72);
  EXPECT_EQ(errors.ErrFlag, 72);
  EXPECT_EQ(Record(3), NameRecordBytes(kBaker));
  EXPECT_EQ(index->ReadLineAlpha(2), "BAKER");
  EXPECT_EQ(names->IndexDirty, 0);
  // Tried again, the mark goes first once more.
  EXPECT_EQ(EditLine(2, [](NameRecord& r) { r.Line(12) = "BAKES"; }), 0);
  EXPECT_EQ(Record(1), BadIndexBytes());
  EXPECT_EQ(index->ReadLineAlpha(2), "BAKES");
}

TEST_F(FetchWriteTest, AWriteOutsideTheLiveNamesDoesNothing) {
  const std::string before = FileBytes();
  for (int line : {0, 5, -3}) {
    SCOPED_TRACE(line);
    index->CurrentLine = line;
    SetRecord({"Xy Zed", "", "ZED  ", "00000 "});
    for (WriteKind kind : {WriteKind::kChange, WriteKind::kDelete}) EXPECT_EQ(names->WriteName(kind), 0);
  }
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(names->FileState, FileState::kStored);
  EXPECT_EQ(index->NameCount, 4);
}

TEST_F(FetchWriteTest, AnAddWithTheIndexFullIsRefused) {
  Reopen(4);
  Retrieve();
  const std::string before = FileBytes();
  Add({"Ed Evans", "", "EVANS", "10001 "});
  EXPECT_EQ(errors.ErrFlag, pc::err::kIndexFull);
  EXPECT_EQ(At(20, 8, 20), "INDEX IN MEMORY FULL");
  EXPECT_EQ(FileBytes(), before);
  EXPECT_EQ(index->NameCount, 4);
  EXPECT_EQ(names->FileState, FileState::kStored);
  // A deleted line makes room again.
  index->WantedOrder = IndexOrder::kAlpha;
  DeleteLine(4);
  Add({"Ed Evans", "", "EVANS", "10001 "});
  EXPECT_EQ(index->NameCount, 4);
  EXPECT_EQ(index->ReadLinePointer(4), 1);
}

TEST_F(FetchWriteTest, ANameAddedWhileSelectingIsNotSelected) {
  selecting.on = true;
  index->WriteLinePointer(1, -index->ReadLinePointer(1));
  index->SelectedCount = 1;
  Add({"Ed Evans", "", "EVANS", "10001 "});
  EXPECT_EQ(index->ReadLinePointer(5), 5);
  EXPECT_EQ(index->SelectedCount, 1);
  EXPECT_EQ(Record(6).substr(0, 8), "Ed Evans");
}

// Names added many at a time (NameFile::AddingMany): their records
// gathered and written a piece at a time.
class AddingManyTest : public NameFileFixture {
 protected:
  // The ith name added (from 0): a key of its own, in no order.
  static TestName Nth(int i) {
    const std::string number = std::to_string(10000 + (i * 7919) % 10000);
    return {"Added " + number, "Town ST " + number, "N" + number.substr(1), number + " "};
  }
  static std::string NameFileOf(int count, bool stored) {
    std::vector<std::string> records;
    std::vector<std::string> lines;
    for (int p = 1; p <= count; ++p) records.push_back(NameRecordBytes(NumberedName(p, count)));
    for (int p = count; p >= 1; --p)
      lines.push_back(StoredLine(p, NumberedName(p, count).alpha, NumberedName(p, count).zip));
    return NameFileBytes(records, stored ? std::optional(lines) : std::nullopt);
  }
  // Loads the bytes as NAMES.KIV (a new file when empty) in a fresh program.
  void Start(const std::string& bytes) {
    std::filesystem::remove(m.PathOf("NAMES.KIV"));
    Reopen();
    if (bytes.empty()) {
      Create();
    } else {
      WriteFileBytes(bytes);
      Retrieve();
      ASSERT_NE(names->FileState, FileState::kNone);
    }
  }
  // Every index line up to one past the last in use, and the counts.
  struct IndexNow {
    int name_count, line_count, current_line;
    std::vector<std::string> lines;
    friend bool operator==(const IndexNow&, const IndexNow&) = default;
  };
  IndexNow Index(int lines) const {
    IndexNow now{index->NameCount, index->LineCount, index->CurrentLine, {}};
    for (int n = 1; n <= lines; ++n) now.lines.push_back(index->IndxReadLin(n));
    return now;
  }
  // The names of the file as a new program finds them.
  std::vector<std::string> NamesFound() {
    Reopen();
    Retrieve();
    std::vector<std::string> found = LiveNames();
    std::sort(found.begin(), found.end());
    return found;
  }
  // WriteName of line 1 with the name given, as the editor leaves it.
  void WriteLineOne(WriteKind kind, const TestName& name) {
    SetRecord(name);
    index->CurrentLine = 1;
    names->WriteName(kind);
  }
  static std::vector<std::string> NamesOf(int stored, int added) {
    std::vector<std::string> all;
    for (int p = 1; p <= stored; ++p) all.push_back(NumberedName(p, stored).name);
    for (int i = 0; i < added; ++i) all.push_back(Nth(i).name);
    std::sort(all.begin(), all.end());
    return all;
  }
};

// Gathered or not, the same steps leave the same file, byte for byte, and
// the same index; only the writes are fewer.
TEST_F(AddingManyTest, TheFileAndIndexAreThoseOfOneWriteAName) {
  std::string marked_torn = NameFileBytes({NameRecordBytes(kAdams), DeletedRecordBytes(kBaker),
                                           NameRecordBytes(kClark), DeletedRecordBytes(kDavis)},
                                          std::nullopt);
  marked_torn += std::string(100, 'x');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a new file", ""},
      {"19 names stored: an index block after the last", NameFileOf(19, true)},
      {"deleted names taken first; a torn last record", marked_torn},
  };
  // Adds, a deletion among them (its record taken by the next add), more
  // adds: 640 names, three pieces and more.
  auto steps = [&] {
    int added = 0;
    auto add = [&](int count) {
      for (int i = 0; i < count; ++i) Add(Nth(added++));
    };
    add(300);
    index->WantedOrder = IndexOrder::kAlpha;
    DeleteLine(7);
    add(40);
    add(300);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Start(c.bytes));
    int writes = Writes();
    steps();
    const int writes_one_by_one = Writes() - writes;
    const std::string one_by_one = FileBytes();
    const IndexNow index_one_by_one = Index(index->LineCount + 1);
    const int dirty = names->IndexDirty;

    ASSERT_NO_FATAL_FAILURE(Start(c.bytes));
    writes = Writes();
    {
      NameFile::AddingMany adding(*names);
      steps();
      EXPECT_EQ(adding.WriteGathered(), 0);
    }
    EXPECT_EQ(errors.ErrFlag, 0);
    EXPECT_LE(Writes() - writes, 12) << "against " << writes_one_by_one << " one by one";
    EXPECT_TRUE(FileBytes() == one_by_one) << "the file differs";
    EXPECT_EQ(Index(index->LineCount + 1), index_one_by_one);
    EXPECT_EQ(names->IndexDirty, dirty);
    EXPECT_EQ(names->FileState, FileState::kChanged);
  }
}

// The mark in record 1 is durable before any gathered record is written. A
// crash while the records go out leaves at worst a torn last one, which
// is no name: the file loads with the names whole in it.
TEST_F(AddingManyTest, ACrashWhileGatheredRecordsAreWritten) {
  struct Case {
    const char* what;
    int stored;
    int added;
    bool torn;
    int found;  // added names the file is found with
  };
  const Case cases[] = {
      {"the write not made", 4, 3, false, 0},
      {"torn in a record", 4, 3, true, 1},
      {"torn at a record's end", 4, 4, true, 2},
      // Pointers 18 ... 21: records 19, 20, the index block 21, 22, 23.
      {"torn in the index block between", 17, 4, true, 2},
      // Pointers 18 ... 22: records 19 ... 24, torn after 21.
      {"torn after the index block between", 17, 5, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Start(NameFileOf(c.stored, true)));
    const size_t length = FileBytes().size();
    const int writes = Writes();
    const int syncs = Syncs();
    int syncs_at_crash = -1;
    // The mark is the one write let through.
    m.disk.CrashAfterWrites(1, c.torn);
    try {
      NameFile::AddingMany adding(*names);
      for (int i = 0; i < c.added; ++i) Add(Nth(i));
      EXPECT_EQ(Writes() - writes, 1);
      syncs_at_crash = Syncs() - syncs;
      adding.WriteGathered();
      ADD_FAILURE() << "no crash";
    } catch (const pc::SimulatedCrash&) {
    }
    m.disk.ClearFaults();
    EXPECT_EQ(syncs_at_crash, 1);
    EXPECT_EQ(Record(1), BadIndexBytes());
    EXPECT_EQ(FileBytes().size() > length, c.torn);
    EXPECT_EQ(NamesFound(), NamesOf(c.stored, c.found));
    EXPECT_EQ(names->FileState, FileState::kChanged);
  }
}

// A gathered write that fails adds none of its names: the index is as it
// was before the first of them, the error is reported, the file holds the
// names of the pieces before, and adding goes on from there.
TEST_F(AddingManyTest, AFailedGatheredWritePutsItsNamesBack) {
  ASSERT_NO_FATAL_FAILURE(Start(NameFileOf(4, true)));
  // The first piece: the records from pointer 5's on up to the file's
  // next 64 KiB boundary.
  const auto span_of = [](int record) {
    return static_cast<size_t>(record - 1) * 256 / NameFile::AddingMany::kPieceBytes;
  };
  int first_piece = 0;
  while (span_of(RecordOf(5 + first_piece)) == span_of(RecordOf(5))) ++first_piece;
  // The mark, the first piece, the second: that one fails.
  m.disk.FailNth(Op::kWrite, 3, pc::err::kDiskFull);
  const int writes = Writes();
  std::optional<IndexNow> before_second;
  {
    NameFile::AddingMany adding(*names);
    for (int i = 0; i < 300; ++i) {
      if (i == first_piece) before_second = Index(310);
      Add(Nth(i));
      ASSERT_EQ(errors.ErrFlag, 0) << i;
    }
    EXPECT_EQ(Writes() - writes, 2);
    EXPECT_EQ(adding.WriteGathered(), pc::err::kDiskFull);
    EXPECT_EQ(errors.ErrFlag, pc::err::kDiskFull);
    EXPECT_EQ(At(20, 17, 12), "DISK F-U-L-L");
    EXPECT_EQ(Tones(), 3u);  // one error sound
    ASSERT_TRUE(before_second);
    EXPECT_EQ(Index(310), *before_second);
    // Nothing is left to write.
    EXPECT_EQ(adding.WriteGathered(), 0);
    EXPECT_EQ(Writes() - writes, 3);
    // The next name takes the first pointer of the piece that failed.
    Add(Nth(first_piece));
    EXPECT_EQ(index->ReadLinePointer(index->NameCount), 4 + first_piece + 1);
  }
  EXPECT_EQ(Writes() - writes, 4);
  EXPECT_EQ(NamesFound(), NamesOf(4, first_piece + 1));
}

// With no file open there is nothing to gather into: the add fails at once,
// as it does one at a time.
TEST_F(AddingManyTest, WithNoFileOpenAnAddFailsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Start(NameFileOf(4, true)));
  names->CloseNameFile();
  NameFile::AddingMany adding(*names);
  Add(Nth(0));
  EXPECT_EQ(errors.ErrFlag, pc::err::kBadFileNumber);
  EXPECT_EQ(index->NameCount, 4);
  EXPECT_EQ(adding.WriteGathered(), 0);
}

// Whatever comes next to the file, the gathered records go first: it reads
// them, and a deletion, a sync or a close never overtakes them. When they
// cannot be written, the next step is not taken.
TEST_F(AddingManyTest, GatheredRecordsGoOutBeforeAnythingElse) {
  struct Case {
    const char* what;
    std::function<void()> next;
  };
  const Case cases[] = {
      {"a fetch", [this] { FetchLine(index->NameCount); }},
      {"a fetch reading ahead",
       [this] {
         NameFile::ReadingAhead ahead(*names);
         FetchLine(index->NameCount);
       }},
      // The name of line 1 as a fetch before the adds left it.
      {"a deletion",
       [this] {
         index->WantedOrder = IndexOrder::kAlpha;
         WriteLineOne(WriteKind::kDelete, NumberedName(4, 4));
       }},
      {"an edit",
       [this] {
         TestName edited = NumberedName(4, 4);
         edited.phone = "555-9999";
         WriteLineOne(WriteKind::kChange, edited);
       }},
      {"a sync", [this] { names->SyncNameFile(); }},
      {"a close", [this] { names->CloseNameFile(); }},
  };
  for (bool fails : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (fails ? ", the records not written" : ""));
      ASSERT_NO_FATAL_FAILURE(Start(NameFileOf(4, true)));
      const std::string first_line = index->IndxReadLin(1);
      const int writes = Writes();
      {
        NameFile::AddingMany adding(*names);
        for (int i = 0; i < 3; ++i) Add(Nth(i));
        ASSERT_EQ(Writes() - writes, 1);
        if (fails) m.disk.FailNth(Op::kWrite, 1, pc::err::kDiskMedia);
        errors.SetErrorMode("Trap", 4004);
        c.next();
        errors.SetErrorMode("Abort", 4004);
        if (!fails) {
          for (int i = 0; i < 3; ++i) EXPECT_EQ(Record(RecordOf(5 + i)), NameRecordBytes(Nth(i))) << i;
          if (std::string(c.what).find("fetch") != std::string::npos) {
            EXPECT_EQ(names->CurrentRecord.Line(1).substr(0, 11), Nth(2).name);
          }
        } else {
          EXPECT_EQ(FileBytes().size(), static_cast<size_t>(RecordOf(4)) * 256);
          EXPECT_EQ(index->NameCount, 4);
          EXPECT_EQ(At(20, 17, 10), "DISK ERROR");
          // Nothing but the records was tried.
          EXPECT_EQ(Writes() - writes, 2);
          EXPECT_EQ(index->IndxReadLin(1), first_line);
        }
      }
      m.disk.ClearFaults();
    }
  }
}

}  // namespace
}  // namespace orvanel
