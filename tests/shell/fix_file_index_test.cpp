/*
 * Calls the index fix directly, without the menu, and checks what it leaves in the file, in
 * memory, on the screen and in the error state. A test usually writes a name file with a bad or
 * scrambled index, may retrieve it, then answers the fix's question and names the file through a
 * key script. The result is compared with one expected index block, since the tests share the same
 * four records. Tone counts show how often the fix asked, complained or rebuilt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "namefile/name_file_fixture.h"
#include "shell/fix_file_index.h"
#include "support/keys.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

// The third value is the key the index is sorted on. The fourth is six characters long, and the
// index lines below carry its first five.
const TestName kAdams{"Al Adams", "", "ADAMS", "02101 "};
const TestName kBaker{"Bo Baker", "", "BAKER", "60601 "};
const TestName kClark{"Cy Clark", "", "CLARK", "80201 "};
const TestName kGone{"Di Davis", "", "DAVIS", "73301 "};

// Records: CLARK, a deleted name, ADAMS, BAKER (pointers 1-4).
std::vector<std::string> Records() {
  return {NameRecordBytes(kClark), DeletedRecordBytes(kGone), NameRecordBytes(kAdams), NameRecordBytes(kBaker)};
}
// The index a fix stores for them.
std::string FixedRecordOne() {
  // The fix sorts the lines and leaves the records where they are, so the pointers run 3, 4, 1.
  // The deleted record keeps a line of its own, and its | sorts after the capital letters in
  // ASCII.
  return IndexBlockBytes({StoredLine(3, "ADAMS", "02101"), StoredLine(4, "BAKER", "60601"),
                          StoredLine(1, "CLARK", "80201"), StoredLine(2, "|DEL|", "|DEL||")});
}
// A stored index gone out of alphabetical order (and still listing the
// deleted name as live).
std::vector<std::string> ScrambledIndex() {
  return {StoredLine(4, "BAKER", "60601"), StoredLine(1, "CLARK", "80201"), StoredLine(3, "ADAMS", "02101"),
          StoredLine(2, "DAVIS", "73301")};
}

class FixFileIndexTest : public NameFileFixture {
 protected:
  // Runs the fix over the keys; every key must be taken.
  void Fix(const KeyScript& keys) {
    Feed(m, keys);
    FixFileIndex(console, errors, *names);
    // A key left over would mean that the fix ended sooner than the script expected.
    EXPECT_EQ(m.keyboard.Waiting(), 0u);
  }
  static KeyScript Yes() { return Text("y") + Enter(); }
  static KeyScript Named(const std::string& name) { return Text(name) + Enter(); }
};

TEST_F(FixFileIndexTest, FixingTheLoadedFileRebuildsAndStoresIt) {
  WriteFileBytes(NameFileBytes(Records(), ScrambledIndex()));
  Retrieve();
  ASSERT_EQ(names->FileState, FileState::kStored);
  // A plain retrieve takes the stored index as it is, wrong order and deleted name included.
  // Asserting that here proves that the later order is the work of the fix.
  ASSERT_EQ(LiveAlphas(), (std::vector<std::string>{"BAKER", "CLARK", "ADAMS", "DAVIS"}));

  Fix(Then([&] {
        EXPECT_EQ(At(24, 3, 37), "Do You want to do this now (Y/N) ?  N");
        EXPECT_EQ(m.video.CursorRow(), 24);
        // The question is 37 characters long and starts in column 3, so its last one, the default
        // N, is in column 39, under the cursor.
        EXPECT_EQ(m.video.CursorColumn(), 39);
      }) +
      Yes() + Then([&] {
        EXPECT_EQ(At(23, 49, 15), "FILE TO FIX: A:");
        EXPECT_EQ(m.video.CursorColumn(), 64);
      }) +
      Named("names.kiv"));
  EXPECT_EQ(names->FileState, FileState::kStored);
  EXPECT_EQ(names->FileName, "A:NAMES.KIV");
  EXPECT_EQ(Record(1), FixedRecordOne());
  EXPECT_EQ(LiveAlphas(), (std::vector<std::string>{"ADAMS", "BAKER", "CLARK"}));
  // Four lines but three live names: the deleted record's line still counts.
  EXPECT_EQ(index->LineCount, 4);
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_EQ(At(21, 17, 12), "Index Stored");
  EXPECT_FALSE(console.KeepMessage);
  EXPECT_EQ(Tones(), 9u);  // the question, then the rebuild's two sounds
  EXPECT_EQ(Newest(), 4010);
}

TEST_F(FixFileIndexTest, AFileMarkedBadGetsAValidIndex) {
  // Without index lines the file gets the bytes that mark its index bad. Nothing is retrieved
  // first, as the fix loads the file it is given.
  WriteFileBytes(NameFileBytes(Records(), std::nullopt));
  Fix(Yes() + Named("NAMES.KIV"));
  EXPECT_EQ(Record(1), FixedRecordOne());
  EXPECT_EQ(names->FileState, FileState::kStored);
  EXPECT_TRUE(names->IsOpen());
}

TEST_F(FixFileIndexTest, AMissingFileIsReportedAndNothingStaysLoaded) {
  WriteFileBytes(NameFileBytes(Records(), ScrambledIndex()));
  Retrieve();
  Fix(Yes() + Named("GONE.KIV"));
  EXPECT_EQ(errors.ErrFlag, 53);
  EXPECT_EQ(At(20, 10, 22), "FILE NOT FOUND ON DISK");
  // The file loaded before is given up even though the new one was not found, and the name falls
  // back to the bare drive.
  EXPECT_EQ(names->FileState, FileState::kNone);
  EXPECT_EQ(index->NameCount, 0);
  EXPECT_EQ(names->FileName, "A:");
  EXPECT_FALSE(names->IsOpen());
}

TEST_F(FixFileIndexTest, FileExistsOpensAndClosesThePlainFile) {
  WriteFileBytes("x");
  const int opens = m.disk.Count(Op::kOpen);
  EXPECT_EQ(names->FileExists(), 1);
  // Counted as a difference, so opens made before this point do not matter.
  EXPECT_EQ(m.disk.Count(Op::kOpen) - opens, 1);
  EXPECT_FALSE(names->IsOpen());
  // It belongs with the disk routines and uses their error mode.
  EXPECT_EQ(Newest(0), 2012);
  EXPECT_EQ(Newest(1), 2012);
  EXPECT_EQ(Newest(2), 2013);
  names->FileName = "A:NONE";
  EXPECT_EQ(names->FileExists(), 0);
  EXPECT_EQ(errors.ErrFlag, 53);
  EXPECT_FALSE(errors.Trapping());
}

TEST_F(FixFileIndexTest, AfterAFailedFixAPlainRetrieveReadsTheStoredIndex) {
  WriteFileBytes("not names at all, just some text" + std::string(300, '.'), "TEXT.TXT");
  Fix(Yes() + Named("TEXT.TXT"));
  EXPECT_EQ(names->FileState, FileState::kNone);
  EXPECT_EQ(At(20, 9, 26), "FILE WAS NOT A \"NAME\" FILE");

  WriteFileBytes(NameFileBytes(Records(), ScrambledIndex()));
  const size_t tones = Tones();
  Retrieve();
  EXPECT_EQ(names->FileState, FileState::kStored);
  // The scrambled order shows that the failed fix left no rebuild pending: this retrieve reads the
  // index as stored and makes no sound.
  EXPECT_EQ(LiveAlphas(), (std::vector<std::string>{"BAKER", "CLARK", "ADAMS", "DAVIS"}));
  EXPECT_EQ(Tones(), tones);
}

TEST_F(FixFileIndexTest, AFailedStoreLeavesTheFileLoadedAndChanged) {
  WriteFileBytes(NameFileBytes(Records(), std::nullopt));
  // The failure stays on for every write until it is set back to 0 below.
  m.disk.FailAll(Op::kWrite, 61);
  Fix(Yes() + Named("NAMES.KIV"));
  m.disk.FailAll(Op::kWrite, 0);
  // The rebuilt index exists in memory only, so the state must say changed, while the file keeps
  // its bad mark.
  EXPECT_EQ(names->FileState, FileState::kChanged);
  EXPECT_EQ(errors.ErrFlag, 61);
  EXPECT_EQ(At(20, 17, 12), "DISK F-U-L-L");
  EXPECT_EQ(Record(1), BadIndexBytes());
}

TEST_F(FixFileIndexTest, TheQuestion) {
  struct Case {
    const char* what;
    KeyScript keys;
    bool fixed;
    size_t tones;
  };
  // The question sounds three tones and a finished rebuild six more, hence 9. An arrow brings the
  // question back, 3 + 3 = 6; a wrong letter with Enter costs three more, 9. Esc takes the answer
  // as it stands: y goes on to the name, x ends the fix.
  const Case cases[] = {
      {"Enter on the default N", Enter(), false, 3},
      {"Esc on the default N", Esc(), false, 3},
      {"n", Text("n") + Enter(), false, 3},
      {"Y and Enter", Text("Y") + Enter() + Named("NAMES.KIV"), true, 9},
      {"y and Esc", Text("y") + Esc() + Named("NAMES.KIV"), true, 9},
      {"another letter and Enter: asked again", Text("x") + Enter() + Enter(), false, 9},
      {"another letter and Esc", Text("x") + Esc(), false, 3},
      {"an arrow: asked again", Up() + Enter(), false, 6},
      {"a function key: asked again", F(2) + Yes() + Named("NAMES.KIV"), true, 12},
      {"Esc at the name", Yes() + Esc(), false, 3},
      {"an arrow at the name: the question again", Yes() + Down() + Enter(), false, 6},
      {"only the drive: asked for the name again", Yes() + Enter() + Named("NAMES.KIV"), true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reopen();
    const std::string bytes = NameFileBytes(Records(), std::nullopt);
    WriteFileBytes(bytes);
    const size_t tones = Tones();
    const int writes = Writes();
    Fix(c.keys);
    EXPECT_EQ(Tones() - tones, c.tones);
    if (c.fixed) {
      EXPECT_EQ(Record(1), FixedRecordOne());
      EXPECT_EQ(names->FileState, FileState::kStored);
    } else {
      EXPECT_EQ(FileBytes(), bytes);
      // Equal bytes alone would not reveal a rewrite with the same content, so the writes are
      // counted too.
      EXPECT_EQ(Writes(), writes);
      EXPECT_EQ(names->FileState, FileState::kNone);
      EXPECT_EQ(names->FileName, "A:NAMES.KIV");
    }
  }
}

// The menu refuses a fix while changes are not stored and shows its box;
// the fix then ends as every fix does, an earlier error not reported.
TEST_F(FixFileIndexTest, ARefusedFixEndsAsEveryFixEnds) {
  console.ShowInMessageArea(screen::kStoreFirst);
  errors.ErrFlag = 53;
  const size_t tones = Tones();
  EndRefusedFix(console, errors);
  EXPECT_EQ(Newest(), 4010);
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_FALSE(console.KeepMessage);
  EXPECT_EQ(Tones(), tones);
  // The box is still on the screen although KeepMessage is off; it is left for a later redraw to
  // remove.
  EXPECT_EQ(At(22, 15, 14), "STORE FIRST !!");
}

TEST_F(FixFileIndexTest, AnErrorLeftFromEarlierIsNotReportedAgain) {
  errors.ErrFlag = 53;
  Fix(Enter());
  EXPECT_EQ(Tones(), 3u);
  EXPECT_EQ(errors.ErrFlag, 0);
  EXPECT_FALSE(console.KeepMessage);
}

}  // namespace
}  // namespace orvanel
