#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "namefile/name_file_fixture.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

// The records of names 1 ... count in pointer order, and their stored index
// lines in alphabetical order (the keys count down, so pointer count first).
std::vector<std::string> NumberedRecords(int count) {
  std::vector<std::string> records;
  for (int p = 1; p <= count; ++p) records.push_back(NameRecordBytes(NumberedName(p, count)));
  return records;
}
std::vector<std::string> NumberedIndex(int count) {
  std::vector<std::string> lines;
  for (int p = count; p >= 1; --p) {
    TestName n = NumberedName(p, count);
    lines.push_back(StoredLine(p, n.alpha, n.zip));
  }
  return lines;
}
std::vector<std::string> SortedNumberedAlphas(int count) {
  std::vector<std::string> alphas;
  for (int p = count; p >= 1; --p) alphas.push_back(NumberedName(p, count).alpha);
  return alphas;
}

using RetrieveStoreTest = NameFileFixture;

TEST_F(RetrieveStoreTest, StoredFilesByteForByte) {
  for (int count : {0, 18, 19, 20}) {
    SCOPED_TRACE(count);
    Reopen();
    names->FileName = "A:S" + std::to_string(count) + ".KIV";
    const std::string file = names->FileName.substr(2);
    Create();
    for (int p = 1; p <= count; ++p) Add(NumberedName(p, count));
    names->StoreFile();

    // 19 names: records 2-20 hold them, record 1 their 19 lines and record
    // 21 nothing but filler lines; 18 names leave room for the filler in
    // record 1 and need no record 21.
    EXPECT_EQ(FileBytes(file), NameFileBytes(NumberedRecords(count), NumberedIndex(count)));
    const size_t records = count == 0 ? 1 : count == 18 ? 19 : count == 19 ? 21 : 22;
    EXPECT_EQ(FileBytes(file).size(), records * 256);
    EXPECT_EQ(names->FileState, FileState::kStored);
    EXPECT_EQ(names->IndexDirty, 0);
    EXPECT_EQ(errors.ErrFlag, 0);
    EXPECT_EQ(At(21, 17, 12), "Index Stored");
    EXPECT_EQ(At(23, 15, 16), Field(std::string(count < 10 ? 6 : 5, ' ') + std::to_string(count) + " RECORDS ", 16));

    // Loaded again, the stored index is read as it stands.
    Reopen();
    const size_t tones = Tones();
    Retrieve("A:" + file);
    EXPECT_EQ(names->FileState, FileState::kStored);
    EXPECT_EQ(index->NameCount, count);
    EXPECT_EQ(index->LineCount, count);
    EXPECT_EQ(index->IndexOrder, IndexOrder::kAlpha);
    EXPECT_EQ(LiveAlphas(), SortedNumberedAlphas(count));
    EXPECT_EQ(Tones(), tones);
  }
}

struct LoadCase {
  const char* what;
  std::function<std::string()> bytes;
  int capacity;
  FileState file_state;
  int name_count;
  size_t tones;
  std::string box;  // the title in the message area, at row 20
  int box_column;
};

std::string ThreeNamesBad() {
  return NameFileBytes({NameRecordBytes({"Cy Clark", "", "CLARK", "30003 "}),
                    NameRecordBytes({"Al Adams", "", "ADAMS", "10001 "}),
                    DeletedRecordBytes({"Di Davis", "Far Away", "DAVIS", "40004 "}),
                    NameRecordBytes({"Bo Baker", "", "BAKER", "20002 "})},
                   std::nullopt);
}

TEST_F(RetrieveStoreTest, LoadPaths) {
  const std::string not_a_name_file = "NAME,ADDRESS,CITY\r\n" + std::string(400, 'x');
  const std::string cut_in_second_block = NameFileBytes(NumberedRecords(30), NumberedIndex(30)).substr(0, 20 * 256 + 100);
  const LoadCase cases[] = {
      {"stored index", [] { return NameFileBytes(NumberedRecords(3), NumberedIndex(3)); }, 4538, FileState::kStored, 3, 0, "", 0},
      {"bad mark: rebuilt", ThreeNamesBad, 4538, FileState::kChanged, 3, 6, "", 0},
      {"not a name file", [&] { return not_a_name_file; }, 4538, FileState::kNone, 0, 3, "FILE WAS NOT A \"NAME\" FILE", 9},
      {"empty file", [] { return std::string(); }, 4538, FileState::kNone, 0, 3, "FILE WAS NOT A \"NAME\" FILE", 9},
      {"too short for record 1", [] { return IndexBlockBytes({}).substr(0, 250); }, 4538, FileState::kNone, 0, 3,
       "FILE WAS NOT A \"NAME\" FILE", 9},
      {"exactly the capacity", [] { return NameFileBytes(NumberedRecords(200), NumberedIndex(200)); }, 200, FileState::kStored, 200, 0, "",
       0},
      {"stored index too big", [] { return NameFileBytes(NumberedRecords(201), NumberedIndex(201)); }, 200, FileState::kNone, 0, 3,
       "FILE TOO BIG FOR MEMORY INDEX", 8},
      {"too many records to rebuild", [] { return NameFileBytes(NumberedRecords(201), std::nullopt); }, 200, FileState::kNone, 0, 9,
       "FILE TOO BIG FOR MEMORY INDEX", 8},
      {"cut short after its first block", [] { return NameFileBytes(NumberedRecords(30), NumberedIndex(30)).substr(0, 20 * 256); },
       4538, FileState::kChanged, 19, 6, "", 0},
      {"cut short inside its second block", [&] { return cut_in_second_block; }, 4538, FileState::kChanged, 19, 6, "", 0},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen(c.capacity);
    WriteFileBytes(c.bytes());
    console.ShowInMessageArea(0);
    const size_t tones = Tones();
    Retrieve();
    EXPECT_EQ(names->FileState, c.file_state);
    EXPECT_EQ(index->NameCount, c.name_count);
    EXPECT_EQ(Tones() - tones, c.tones);
    EXPECT_FALSE(errors.Trapping());
    EXPECT_EQ(names->FileName, c.file_state == FileState::kNone ? "A:" : "A:NAMES.KIV");
    EXPECT_EQ(At(18, 30, 15), Field(std::string(c.file_state == FileState::kNone ? 13 : 4, ' ') + names->FileName, 15));
    if (!c.box.empty()) {
      EXPECT_EQ(At(20, c.box_column, c.box.size()), c.box);
    }
    if (c.file_state != FileState::kNone) {
      EXPECT_EQ(index->IndexOrder, IndexOrder::kAlpha);
      EXPECT_EQ(index->SelectedCount, 0);
      const std::vector<std::string> alphas = LiveAlphas();
      EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
    }
  }
}

TEST_F(RetrieveStoreTest, ARebuildTakesTheKeysOfTheRecordsAndPutsDeletedNamesLast) {
  WriteFileBytes(ThreeNamesBad());
  Retrieve();
  ASSERT_EQ(names->FileState, FileState::kChanged);
  EXPECT_EQ(index->LineCount, 4);
  EXPECT_EQ(Alphas(4), (std::vector<std::string>{"ADAMS", "BAKER", "CLARK", "|DEL|"}));
  // Pointers are the record order; the deleted name's ZIP key is "|DEL||".
  EXPECT_EQ(index->ReadLinePointer(1), 2);
  EXPECT_EQ(index->ReadLinePointer(2), 4);
  EXPECT_EQ(index->ReadLinePointer(3), 1);
  EXPECT_EQ(index->IndxReadLin(4), "|DEL|" + PointerBytes(3) + "|DEL||");
  EXPECT_EQ(index->CurrentLine, 1);
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"Al Adams", "Bo Baker", "Cy Clark"}));
  // Stored, the same file loads from its index.
  names->StoreFile();
  EXPECT_EQ(Record(1), IndexBlockBytes({StoredLine(2, "ADAMS", "10001"), StoredLine(4, "BAKER", "20002"),
                                        StoredLine(1, "CLARK", "30003"), StoredLine(3, "|DEL|", "|DEL||")}));
  Reopen();
  Retrieve();
  EXPECT_EQ(names->FileState, FileState::kStored);
  EXPECT_EQ(index->NameCount, 3);
  EXPECT_EQ(index->LineCount, 4);
}

TEST_F(RetrieveStoreTest, AFileCutShortInItsNamesIsRebuiltFromWhatItHolds) {
  // 30 names: the second index block is record 21, names 20-30 after it.
  // Cut after record 25, the index is whole but the file holds only the
  // names of pointers 1-23.
  WriteFileBytes(NameFileBytes(NumberedRecords(30), NumberedIndex(30)).substr(0, 25 * 256));
  Retrieve();
  ASSERT_EQ(names->FileState, FileState::kChanged);
  EXPECT_EQ(index->NameCount, 23);
  std::vector<std::string> expected;
  for (int p = 23; p >= 1; --p) expected.push_back(NumberedName(p, 30).name);
  EXPECT_EQ(LiveNames(), expected);
}

TEST_F(RetrieveStoreTest, ARecordNeverWrittenIsNoNameAndTakesTheNextOne) {
  // Pointer 2's record all zero bytes, as the hole a write lost in a power
  // cut leaves before pointer 3's, which reached the disk.
  std::vector<std::string> records = NumberedRecords(3);
  records[1] = std::string(256, '\0');
  WriteFileBytes(NameFileBytes(records, std::nullopt));
  Retrieve();
  ASSERT_EQ(names->FileState, FileState::kChanged);
  EXPECT_EQ(index->NameCount, 2);
  EXPECT_EQ(index->LineCount, 3);
  EXPECT_EQ(index->IndxReadLin(3), "|DEL|" + PointerBytes(2) + "|DEL||");
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{NumberedName(3, 3).name, NumberedName(1, 3).name}));
  // The next name added is written into it.
  Add({"New One", "", "NEWON", "00001 "});
  EXPECT_EQ(Record(RecordOf(2)).substr(0, 7), "New One");
}

// The names of pointers 1 ... count, sorted, as LiveNames gives them.
std::vector<std::string> SortedNumberedNames(int count) {
  std::vector<std::string> found;
  for (int p = count; p >= 1; --p) found.push_back(NumberedName(p, count).name);
  return found;
}

TEST_F(RetrieveStoreTest, AStoredIndexWithImpossiblePointersIsRebuilt) {
  struct Case {
    const char* what;
    int count;  // names in the file
    int line;   // the stored line (from 0) given another pointer
    int pointer;
  };
  // Lines are in alphabetical order, the pointers counting down from
  // count; only the pointer of one line is changed. No positive pointer
  // names an index block: pointer 0 is the one that would.
  const Case cases[] = {
      {"pointer 0", 5, 2, 0},
      {"pointer -1 (the name of pointer 1 as if selected, twice)", 5, 2, -1},
      {"the lowest 16-bit pointer", 5, 2, -32768},
      {"a pointer used twice", 5, 2, 5},
      {"a pointer used twice, on the last line", 5, 4, 2},
      {"a pointer past the last name", 5, 2, 6},
      {"a pointer used twice in the second block", 25, 21, 25},
      {"pointer 0 in the second block", 25, 19, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    std::vector<std::string> lines = NumberedIndex(c.count);
    lines[static_cast<size_t>(c.line)].replace(0, 2, PointerBytes(c.pointer));
    WriteFileBytes(NameFileBytes(NumberedRecords(c.count), lines));
    const size_t tones = Tones();
    Retrieve();
    EXPECT_EQ(names->FileState, FileState::kChanged);
    EXPECT_EQ(Tones() - tones, 6u);  // the attention sound and the rebuild's
    EXPECT_EQ(index->NameCount, c.count);
    EXPECT_EQ(index->LineCount, c.count);
    EXPECT_EQ(index->SelectedCount, 0);
    EXPECT_EQ(LiveNames(), SortedNumberedNames(c.count));
  }
}

TEST_F(RetrieveStoreTest, ATornLastRecordIsNoName) {
  struct Case {
    const char* what;
    int count;    // names in the file before the torn record
    bool stored;  // a stored index that lists the torn name, or the bad mark
    int whole;    // whole records before the fragment
  };
  // 19 names fill the first group; the 20th would be record 22, after the
  // index block 21.
  const Case cases[] = {
      {"a torn name, index marked bad", 5, false, 5},
      {"a torn name the stored index lists", 5, true, 5},
      {"a torn index block after 19 names, marked bad", 19, false, 20},
      {"a torn index block after 19 names, stored", 19, true, 20},
  };
  for (const Case& c : cases) {
    // The torn record is the name of pointer `count` (a name record) or
    // record 21 (an index block).
    const int listed = c.whole == c.count ? c.count : c.count + 1;
    const std::string whole_file =
        NameFileBytes(NumberedRecords(listed), c.stored ? std::optional(NumberedIndex(listed)) : std::nullopt);
    for (size_t torn = 1; torn < 256; ++torn) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << torn << " bytes");
      Reopen();
      WriteFileBytes(whole_file.substr(0, static_cast<size_t>(c.whole) * 256 + torn));
      Retrieve();
      EXPECT_EQ(names->FileState, FileState::kChanged);
      const int names_left = c.whole == c.count ? c.count - 1 : c.count;
      EXPECT_EQ(index->LineCount, names_left);
      std::vector<std::string> expected;
      for (int p = names_left; p >= 1; --p) expected.push_back(NumberedName(p, listed).name);
      EXPECT_EQ(LiveNames(), expected);
    }
  }
}

TEST_F(RetrieveStoreTest, ANameAddedAfterATornRecordIsWrittenWhole) {
  struct Case {
    const char* what;
    int count;
    int whole;
    int new_record;
  };
  const Case cases[] = {
      {"over a torn name", 4, 5, 6},
      {"after a torn index block", 19, 20, 22},
  };
  const TestName added{"Ed Evans", "", "EVANS", "10001 "};
  for (const Case& c : cases) {
    for (size_t torn : {1u, 100u, 255u}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << torn << " bytes");
      Reopen();
      const std::string whole_file = NameFileBytes(NumberedRecords(c.count + 1), std::nullopt);
      WriteFileBytes(whole_file.substr(0, static_cast<size_t>(c.whole) * 256 + torn));
      Retrieve();
      ASSERT_EQ(index->NameCount, c.count);
      Add(added);
      EXPECT_EQ(index->ReadLinePointer(index->CurrentLine), c.count + 1);
      EXPECT_EQ(FileBytes().size(), static_cast<size_t>(c.new_record) * 256);
      EXPECT_EQ(Record(c.new_record), NameRecordBytes(added));
      std::vector<std::string> expected = SortedNumberedNames(c.count + 1);
      expected.front() = "Ed Evans";  // in place of the torn name of pointer count + 1
      std::sort(expected.begin(), expected.end());
      index->WantedOrder = IndexOrder::kAlpha;
      index->SortIndex();
      names->StoreFile();
      Reopen();
      Retrieve();
      EXPECT_EQ(names->FileState, FileState::kStored);
      std::vector<std::string> found = LiveNames();
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected);
    }
  }
}

// A program stopped right after the create, before any name, leaves a
// name file: record 1, synced, with the index marked bad.
TEST_F(RetrieveStoreTest, ANewFileIsANameFileFromItsFirstMoment) {
  const int syncs = Syncs();
  Create();
  EXPECT_EQ(FileBytes(), BadIndexBytes());
  EXPECT_GT(Syncs(), syncs);
  EXPECT_EQ(index->NameCount, 0);
  EXPECT_EQ(index->IndexOrder, IndexOrder::kAlpha);
  EXPECT_EQ(At(23, 15, 16), "      0 RECORDS ");
  EXPECT_EQ(Tones(), 0u);

  // As after a kill: a fresh program finds a name file of no names.
  Reopen();
  Retrieve();
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_TRUE(names->IsOpen());
  EXPECT_EQ(names->FileState, FileState::kChanged);  // rebuilt
  EXPECT_EQ(index->NameCount, 0);

  // A new file's first name needs no second mark: record 1 has it.
  Reopen();
  names->FileName = "A:SECOND.KIV";
  Create();
  const int writes = Writes();
  Add({"Ann Able", "", "ABLE", "11111"});
  EXPECT_EQ(Writes(), writes + 1);
  Reopen();
  Retrieve("A:SECOND.KIV");
  EXPECT_EQ(LiveNames(), std::vector<std::string>{"Ann Able"});
}

// A create takes only a name nothing answers to, or an empty plain file
// (what a create cut short leaves); anything else is a name already used,
// and stays as it was.
TEST_F(RetrieveStoreTest, ACreateTakesOnlyAFreeNameOrAnEmptyFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> arrange;
    bool created;
    std::string file;  // where NAMES.KIV is looked for afterwards
  };
  namespace fs = std::filesystem;
  const Case cases[] = {
      {"nothing there", [](const std::string&) {}, true, "NAMES.KIV"},
      {"an empty file", [](const std::string& d) { std::ofstream(d + "/NAMES.KIV"); }, true, "NAMES.KIV"},
      {"an empty file in another case", [](const std::string& d) { std::ofstream(d + "/names.kiv"); }, true,
       "names.kiv"},
      {"a file with bytes", [](const std::string& d) { std::ofstream(d + "/names.kiv") << "x"; }, false,
       "names.kiv"},
      {"a link to an empty file",
       [](const std::string& d) {
         std::ofstream(d + "/EMPTY");
         fs::create_symlink(d + "/EMPTY", d + "/NAMES.KIV");
       },
       false, "EMPTY"},
      {"a link that leads nowhere",
       [](const std::string& d) { fs::create_symlink(d + "/GONE", d + "/names.kiv"); }, false, "GONE"},
      {"a folder", [](const std::string& d) { fs::create_directory(d + "/NAMES.KIV"); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(m.dir())) fs::remove_all(entry.path());
    c.arrange(m.dir());
    const std::string before = c.file.empty() ? "" : FileBytes(c.file);
    Reopen();
    names->ClearNames();
    names->RetrieveFile(LoadMode::kCreate);
    if (c.created) {
      EXPECT_EQ(names->FileState, FileState::kStored);
      EXPECT_EQ(FileBytes(c.file), BadIndexBytes());
      EXPECT_EQ(Tones(), 0u);
    } else {
      EXPECT_EQ(names->FileState, FileState::kNone);
      EXPECT_FALSE(names->IsOpen());
      EXPECT_EQ(errors.ErrFlag, pc::err::kNameAlreadyUsed);
      EXPECT_EQ(names->FileName, "A:");
      if (!c.file.empty()) {
        EXPECT_EQ(FileBytes(c.file), before);
      }
      // Nothing was made through a link.
      EXPECT_FALSE(fs::exists(m.PathOf("GONE")));
    }
    m.speaker.tones.clear();
  }
}

TEST_F(RetrieveStoreTest, FailuresWhileLoadingAreReportedAndLoadNothing) {
  struct Case {
    const char* what;
    Op op;
    int nth;
    int error;
    bool bad_mark;
    std::string box;
    int column;
  };
  const Case cases[] = {
      {"open", Op::kOpen, 1, 70, false, "DISK WRITE PROTECTED", 12},
      {"record 1", Op::kRead, 1, 72, false, "DISK ERROR", 17},
      {"an index block", Op::kRead, 3, 72, false, "DISK ERROR", 17},
      {"a record while rebuilding", Op::kRead, 3, 71, true, "DISK ERROR", 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    WriteFileBytes(NameFileBytes(NumberedRecords(40), c.bad_mark ? std::nullopt : std::optional(NumberedIndex(40))));
    m.disk.FailNth(c.op, c.nth, c.error);
    Retrieve();
    EXPECT_EQ(names->FileState, FileState::kNone);
    EXPECT_EQ(index->NameCount, 0);
    EXPECT_EQ(names->FileName, "A:");
    EXPECT_EQ(errors.ErrFlag, c.error);
    EXPECT_EQ(At(20, c.column, c.box.size()), c.box);
  }
}

// A load of 250 names stopped by a failed read: the history at that read
// holds the checkpoints of the blocks and names loaded before it, as the
// unexpected-error screen would show them, whether or not their records
// had to be read one by one.
TEST_F(RetrieveStoreTest, TheHistoryAtAFailedReadHoldsWhatWasLoadedBeforeIt) {
  using Trail = std::array<int16_t, 7>;
  struct Case {
    const char* what;
    bool stored;
    int nth_read;
    Trail at_read;
    int current_line;  // of a rebuild: the name whose record was being read
  };
  const Case cases[] = {
      {"stored: block 21, after the first count", true, 3, {4004, 3017, 3015, 4042, 4042, 4042, 4042}, 1},
      {"stored: block 221", true, 8, {4004, 4042, 4042, 4042, 4042, 4042, 4042}, 1},
      {"stored: the record of the highest pointer", true, 10, {4004, 3017, 3015, 4042, 4042, 4042, 4021}, 1},
      {"stored: the record after it", true, 11, {4004, 4004, 4004, 3017, 3015, 4042, 4042}, 1},
      {"rebuilt: the second piece", false, 3, {4004, 3017, 3015, 4042, 4004, 4004, 4000}, 2},
      {"rebuilt: a piece of 64 names", false, 9, {4004, 4042, 4004, 4004, 4042, 4004, 4004}, 122},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    WriteFileBytes(NameFileBytes(NumberedRecords(250), c.stored ? std::optional(NumberedIndex(250)) : std::nullopt));
    std::optional<Trail> at_read;
    m.disk.on_failure = [&](Op, int) { at_read = errors.CheckpointHistory; };
    m.disk.FailNth(Op::kRead, c.nth_read, pc::err::kDiskMedia);
    Retrieve();
    m.disk.on_failure = nullptr;
    ASSERT_TRUE(at_read.has_value());
    EXPECT_EQ(*at_read, c.at_read);
    EXPECT_EQ(errors.ErrFlag, pc::err::kDiskMedia);
    EXPECT_EQ(names->FileState, FileState::kNone);
    EXPECT_EQ(index->CurrentLine, c.current_line);
  }
}

TEST_F(RetrieveStoreTest, ALoadThatRebuildsRebuildsAValidIndex) {
  // A stored index that lists the names out of order.
  std::vector<std::string> lines = NumberedIndex(3);
  std::reverse(lines.begin(), lines.end());
  WriteFileBytes(NameFileBytes(NumberedRecords(3), lines));
  Retrieve("A:NAMES.KIV", LoadMode::kRebuild);
  EXPECT_EQ(names->FileState, FileState::kChanged);
  EXPECT_EQ(LiveAlphas(), SortedNumberedAlphas(3));
}

// A file of 40 names stored (index blocks 1, 21 and 41), loaded.
class StoreTest : public NameFileFixture {
 protected:
  void SetUp() override {
    WriteFileBytes(NameFileBytes(NumberedRecords(40), NumberedIndex(40)));
    Retrieve();
    ASSERT_EQ(names->FileState, FileState::kStored);
  }
  // Changes the key of the name at line 1 (pointer 40) to AAAAA.
  void ChangeAKey() {
    EditLine(1, [](NameRecord& r) { r.Line(12) = "AAAAA"; });
  }
  std::vector<std::string> ChangedIndex() const {
    std::vector<std::string> lines = NumberedIndex(40);
    lines[0] = StoredLine(40, "AAAAA", NumberedName(40, 40).zip);
    return lines;
  }
};

TEST_F(StoreTest, RecordOneIsWrittenLastAndEverythingIsSyncedBeforeIndexStored) {
  ChangeAKey();
  ASSERT_EQ(Record(1), BadIndexBytes());
  const std::vector<std::string> changed = ChangedIndex();
  const int writes = Writes();
  // Cut off before its last write, the store has written every other block
  // and left record 1 marked.
  m.disk.CrashAfterWrites(2);
  EXPECT_THROW(names->StoreFile(), pc::SimulatedCrash);
  EXPECT_EQ(Writes() - writes, 3);
  EXPECT_EQ(Record(1), BadIndexBytes());
  EXPECT_EQ(Record(21), IndexBlockBytes({changed.begin() + 19, changed.begin() + 38}));
  EXPECT_EQ(Record(41), IndexBlockBytes({changed.begin() + 38, changed.end()}));

  m.disk.CrashAfterWrites(1000);
  const int syncs = Syncs();
  names->StoreFile();
  EXPECT_EQ(FileBytes(), NameFileBytes([] {
              std::vector<std::string> records = NumberedRecords(40);
              TestName first = NumberedName(40, 40);
              first.alpha = "AAAAA";
              records[39] = NameRecordBytes(first);
              return records;
            }(),
                                            ChangedIndex()));
  // The blocks, then a sync, record 1, and a sync before "Index Stored".
  EXPECT_EQ(Syncs() - syncs, 2);
  EXPECT_EQ(names->FileState, FileState::kStored);
}

TEST_F(StoreTest, AStoreOfACleanFileMarksRecordOneWhileItWritesTheOtherBlocks) {
  const int writes = Writes();
  m.disk.CrashAfterWrites(3);  // the mark, blocks 21 and 41
  EXPECT_THROW(names->StoreFile(), pc::SimulatedCrash);
  EXPECT_EQ(Record(1), BadIndexBytes());
  EXPECT_EQ(Writes() - writes, 4);
}

TEST_F(StoreTest, AFailedStoreIsReportedAndLeavesRecordOneMarked) {
  const std::vector<std::string> changed = ChangedIndex();
  struct Case {
    const char* what;
    Op op;
    int nth;
    int error;
    std::string box;
    int column;
  };
  const Case cases[] = {
      {"block 21", Op::kWrite, 1, 61, "DISK F-U-L-L", 17},
      {"block 41", Op::kWrite, 2, 72, "DISK ERROR", 17},
      {"record 1", Op::kWrite, 3, 61, "DISK F-U-L-L", 17},
      {"the sync before record 1", Op::kSync, 1, 72, "DISK ERROR", 17},
      {"the last sync", Op::kSync, 2, 72, "DISK ERROR", 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    WriteFileBytes(NameFileBytes(NumberedRecords(40), NumberedIndex(40)));
    Retrieve();
    ChangeAKey();
    m.disk.FailNth(c.op, c.nth, c.error);
    names->StoreFile();
    EXPECT_EQ(names->FileState, FileState::kChanged);
    EXPECT_EQ(errors.ErrFlag, c.error);
    EXPECT_EQ(At(20, c.column, c.box.size()), c.box);
    if (c.op == Op::kWrite) {
      EXPECT_EQ(Record(1), BadIndexBytes());
    }
    // The file was not given up: the next store works.
    names->StoreFile();
    EXPECT_EQ(names->FileState, FileState::kStored);
    EXPECT_EQ(Record(1), IndexBlockBytes({changed.begin(), changed.begin() + 19}));
  }
}

TEST_F(StoreTest, AStoreSortsAnIndexInZipOrderBackFirst) {
  index->WantedOrder = IndexOrder::kZip;
  index->SortIndex(SortingNotice(console));
  ASSERT_EQ(index->IndexOrder, IndexOrder::kZip);
  names->StoreFile();
  EXPECT_EQ(index->IndexOrder, IndexOrder::kAlpha);
  EXPECT_EQ(FileBytes(), NameFileBytes(NumberedRecords(40), NumberedIndex(40)));
}

TEST_F(StoreTest, SelectionMarksAreNotStored) {
  for (int n = 1; n <= 40; n += 3) index->WriteLinePointer(n, -index->ReadLinePointer(n));
  names->StoreFile();
  EXPECT_EQ(FileBytes(), NameFileBytes(NumberedRecords(40), NumberedIndex(40)));
}

}  // namespace
}  // namespace orvanel
