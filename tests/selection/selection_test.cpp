/*
 * Runs the selection box over scripted keys on a headless machine and checks which index lines end
 * up marked. A selected name is one whose line holds its pointer negated, and SelectedCount has to
 * agree with the number of such lines. Most tests write a small name file with Load, play keys
 * through Menu and compare Selected with the expected AlphaKeys. The count line, the beeps and the
 * error box are read back from the simulated screen and speaker.
 */
#include "selection/selection.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/text.h"
#include "namefile/keys.h"
#include "namefile/record_layout.h"
#include "pc/headless/headless_machine.h"
#include "support/keys.h"
#include "support/name_writer.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// zip_key goes into the record as it stands, so it must already have the key's form, such as
// "40210 " with its blank.
struct Person {
  std::string name;
  std::string zip_key;
  std::string code;
};

class SelectionTest : public ::testing::Test {
 protected:
  // Writes the people to A:NAMES, pointers 1, 2, ... in the order given, and
  // puts their lines into the index in that order.
  void Load(const std::vector<Person>& people) {
    std::vector<NameRecord> records;
    for (const Person& person : people) {
      NameRecord record;
      record.Line(1) = person.name;
      record.Line(9) = person.code;
      record.Line(12) = MakeAlphaKey(record);
      record.Line(13) = person.zip_key;
      records.push_back(record);
    }
    ASSERT_NO_FATAL_FAILURE(WriteNames(names, index, errors, "A:NAMES", records));
  }
  // Tables of cases call this before each case, so that marks made by one case cannot count in the
  // next.
  void Reload(const std::vector<Person>& people) {
    names.CloseNameFile();
    names.ClearNames();
    Load(people);
  }

  // Runs the selection box over the keys (ending it with X).
  void Menu(const KeyScript& keys) {
    // The keys are queued before the box opens, since SelectionMenu returns only when a key ends
    // it. A key still waiting afterwards means that the box closed too early.
    Feed(m, keys + Keys("X"));
    selection.SelectionMenu([] {});
    EXPECT_EQ(m.keyboard.Waiting(), 0u);
    EXPECT_FALSE(selection.Selecting());
  }

  // The names whose lines are marked, in index order.
  std::vector<std::string> Selected() const {
    std::vector<std::string> selected;
    for (int line = 1; line <= index.NameCount; ++line)
      if (index.ReadLinePointer(line) < 0) selected.push_back(std::string(TrimTrailingBlanks(index.ReadLineAlpha(line))));
    return selected;
  }

  int NegativePointers() const {
    int count = 0;
    for (int line = 1; line <= index.NameCount; ++line) count += index.ReadLinePointer(line) < 0;
    return count;
  }

  // Runs after each test, so a test that sets SelectedCount by hand must leave it in step with the
  // marks.
  void TearDown() override { EXPECT_EQ(index.SelectedCount, NegativePointers()); }

  // The order of these members matters: each is built from ones above it, and they are destroyed
  // in reverse, so the selection goes while the console it answers to still exists.
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index{4538, errors};
  NameFile names{m.disk, errors, index, console};
  Selection selection{{m.machine(), errors, console, index, names}};
};

TEST_F(SelectionTest, CountLineLayout) {
  index.NameCount = 250;
  index.SelectedCount = 12;
  // Each count is right-aligned in four places, so 12 becomes "  12" and the line stays 32
  // characters wide up to 4538.
  EXPECT_EQ(selection.CountLine(), "  OF  250 NAMES   12 SELECTED   ");
  EXPECT_EQ(selection.CountLine().size(), 32u);
  index.NameCount = 4538;
  index.SelectedCount = 4538;
  EXPECT_EQ(selection.CountLine(), "  OF 4538 NAMES 4538 SELECTED   ");
  // No lines were written to the index, so the counts go back to zero before TearDown looks for
  // marks.
  index.NameCount = index.SelectedCount = 0;
}

TEST_F(SelectionTest, SelectAllOnAnEmptyFile) {
  selection.SelectAll();
  EXPECT_EQ(index.SelectedCount, 0);
  EXPECT_TRUE(selection.Selecting());
  EXPECT_EQ(m.TextAt(18, 48, 32), "  OF    0 NAMES    0 SELECTED   ");
  EXPECT_EQ(m.video.AttrAt(18, 48), console.InverseAttr);
}

// The console and the name file it reports for learn from the selection
// whether names are being selected, and from no other.
TEST_F(SelectionTest, TheConsoleAsksTheSelectionWhileItLives) {
  EXPECT_FALSE(console.SelectingNames());
  selection.SelectAll();
  EXPECT_TRUE(console.SelectingNames());
  selection.EndSelecting();
  EXPECT_FALSE(console.SelectingNames());
  {
    // The fixture's own selection has stopped selecting by now, so a true answer can only come
    // from this second one.
    Selection other{{m.machine(), errors, console, index, names}};
    other.SelectAll();
    EXPECT_TRUE(console.SelectingNames());
  }
  // The one gone no longer answers; the console knows of no selection.
  EXPECT_FALSE(console.SelectingNames());
}

TEST_F(SelectionTest, SelectAllMarksEveryLiveName) {
  Load({{"Ann Adams", "40210 ", "1"}, {"Bob Baker", "40211 ", "2"}});
  index.WriteLinePointer(2, -2);  // already selected: stays so
  index.SelectedCount = 1;
  selection.SelectAll();
  EXPECT_EQ(Selected(), (std::vector<std::string>{"ADAMS", "BAKER"}));
  EXPECT_EQ(index.SelectedCount, 2);
  // Marking must not simply flip the sign, or the name already at -2 would go back to 2 and be
  // lost from the selection.
  EXPECT_EQ(index.ReadLinePointer(2), -2);
}

TEST_F(SelectionTest, ZipRanges) {
  // Keys compare as six-character texts. "40210-" sorts after "40210 ", so a THRU of 40210 leaves
  // Clark out, and "40    " sorts before "40200 ", so a FROM of 40 with THRU empty takes Fox alone
  // and not every ZIP that begins with 40.
  const std::vector<Person> people = {
      {"Ann Adams", "40200 ", ""}, {"Bob Baker", "40210 ", ""}, {"Cid Clark", "40210-", ""},
      {"Dan Davis", "40211 ", ""}, {"Eve Evans", "K1A0B1", ""}, {"Fay Fox", "40    ", ""},
  };
  struct Case {
    const char* what;
    KeyScript keys;
    std::vector<std::string> selected;
  };
  // After each range the box asks for FROM again, and an empty FROM ends the asking; that is why
  // most rows finish with one more Enter.
  const Case cases[] = {
      {"THRU empty means FROM", Keys("Z") + Text("40210") + Enter() + Enter() + Enter(), {"BAKER"}},
      {"a text range, not numbers", Keys("Z") + Text("40200") + Enter() + Text("40210") + Enter() + Enter(),
       {"ADAMS", "BAKER"}},
      {"a Canadian code with its blank", Keys("Z") + Text("k1a 0b1") + Enter() + Enter() + Enter(), {"EVANS"}},
      {"a Canadian code without it", Keys("Z") + Text("K1A0B1") + Enter() + Enter() + Enter(), {"EVANS"}},
      {"two ranges in a row",
       Keys("Z") + Text("40") + Enter() + Enter() + Text("40211") + Enter() + Enter() + Enter(), {"DAVIS", "FOX"}},
      {"Esc at FROM marks nothing", Keys("Z") + Text("40200") + Esc(), {}},
      {"Esc at THRU goes back to FROM",
       Keys("Z") + Text("40200") + Enter() + Esc() + Text("40211") + Enter() + Enter() + Enter(), {"DAVIS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reload(people);
    Menu(c.keys);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(index.SelectedCount, static_cast<int>(c.selected.size()));
    EXPECT_TRUE(m.speaker.tones.empty());
  }
}

TEST_F(SelectionTest, ThruBelowFromIsAskedAgain) {
  Load({{"Ann Adams", "40200 ", ""}, {"Bob Baker", "40210 ", ""}});
  // Only THRU is asked again after 40200 is refused. FROM stays at 40210, so the next entry makes
  // the range 40210 to 40210.
  Menu(Keys("Z") + Text("40210") + Enter() + Text("40200") + Enter() + Text("40210") + Enter() + Enter());
  EXPECT_EQ(m.speaker.tones.size(), 3u);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"BAKER"}));
}

// A ZIP entry is normalised under its own checkpoint, between the field it
// was typed in and the next.
TEST_F(SelectionTest, AZipEntryRecordsItsCheckpoint) {
  Load({{"Ann Adams", "40200 ", ""}});
  // The check runs while THRU waits for a key, when the newest entry, at index 0, is still the one
  // for THRU.
  Menu(Keys("Z") + Text("40200") + Enter() + Then([&] {
         EXPECT_EQ(errors.CheckpointHistory[0], 5012);  // THRU
         EXPECT_EQ(errors.CheckpointHistory[1], 5004);
         EXPECT_EQ(errors.CheckpointHistory[2], 5012);  // FROM
       }) +
       Enter() + Enter());
  EXPECT_EQ(Selected(), (std::vector<std::string>{"ADAMS"}));
}

TEST_F(SelectionTest, TheSameRangeTwiceCountsOnce) {
  Load({{"Ann Adams", "40200 ", ""}, {"Bob Baker", "40210 ", ""}});
  KeyScript range = Keys("Z") + Text("40200") + Enter() + Text("40299") + Enter() + Enter();
  Menu(range + range);
  // The second pass meets lines that are already negative, and counting them again would give 4.
  EXPECT_EQ(index.SelectedCount, 2);
  EXPECT_EQ(m.TextAt(18, 48, 32), "  OF    2 NAMES    2 SELECTED   ");
}

TEST_F(SelectionTest, CodeRanges) {
  // The codes mix whole numbers, decimals and letters because a FROM of digits compares by value
  // and a FROM of letters compares as text. With A to B, "BA" falls above the padded "B ", while
  // "b" counts as "B".
  const std::vector<Person> people = {
      {"Ann Adams", "", "1"},  {"Bob Baker", "", "10"}, {"Cid Clark", "", "9"},  {"Dan Davis", "", "A"},
      {"Eve Evans", "", "AB"}, {"Fay Fox", "", "B"},    {"Gus Gray", "", "BA"},  {"Hal Hill", "", "2.5"},
      {"Ivy Irwin", "", "3.5"}, {"Jon Jones", "", "b"},
  };
  struct Case {
    const char* what;
    KeyScript keys;
    std::vector<std::string> selected;
  };
  // Unlike the ZIP entry, a code range is asked for once, so no extra Enter follows THRU.
  const Case cases[] = {
      {"numbers, not texts", Keys("C") + Text("2") + Enter() + Text("10") + Enter(),
       {"BAKER", "CLARK", "HILL", "IRWIN"}},  // 2.5 counts as 2, 3.5 as 4
      {"letters on blank-padded texts", Keys("C") + Text("A") + Enter() + Text("B") + Enter(),
       {"DAVIS", "EVANS", "FOX", "JONES"}},
      {"THRU empty means FROM", Keys("C") + Text("ab") + Enter() + Enter(), {"EVANS"}},
      {"FROM 0 takes every code without a number",
       Keys("C") + Text("0") + Enter() + Text("0") + Enter(), {"DAVIS", "EVANS", "FOX", "GRAY", "JONES"}},
      {"Esc at FROM", Keys("C") + Text("1") + Esc(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reload(people);
    Menu(c.keys);
    EXPECT_EQ(Selected(), c.selected);
  }
}

TEST_F(SelectionTest, ThruBelowFromInNumbersIsAskedAgain) {
  Load({{"Ann Adams", "", "5"}, {"Bob Baker", "", "10"}});
  // As texts "10" < "9", but FROM is all digits: 9 to 10 is a good range.
  Menu(Keys("C") + Text("9") + Enter() + Text("8") + Enter() + Text("10") + Enter());
  // The three tones belong to the refused 8 alone; the 10 that follows is accepted without a beep.
  EXPECT_EQ(m.speaker.tones.size(), 3u);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"BAKER"}));
}

TEST_F(SelectionTest, AnUnreadableRecordShowsItsBoxAndKeepsTheMarksMade) {
  Load({{"Ann Adams", "", "1"}, {"Bob Baker", "", "1"}, {"Cid Clark", "", "1"}});
  // Armed after Load, so that writing the file does not use up the count. Adams is read and
  // marked, Baker's read fails, and Clark stays unmarked although the code matches, because the
  // pass stops there.
  m.disk.FailNth(pc::FaultyDisk::Op::kRead, 2, pc::err::kDiskMedia);
  Menu(Keys("C") + Text("1") + Enter() + Enter());
  EXPECT_EQ(Selected(), (std::vector<std::string>{"ADAMS"}));
  EXPECT_EQ(m.TextAt(22, 3, 33), "Error reading disk, due to either");
  EXPECT_FALSE(errors.Trapping());
}

TEST_F(SelectionTest, ClearPutsEveryMarkBackEvenWhenTheCountWasOutOfStep) {
  Load({{"Ann Adams", "", ""}, {"Bob Baker", "", ""}});
  index.WriteLinePointer(1, -1);
  // One mark against a count of 7: taking one off for each mark cleared would leave 6, so the
  // count has to be set to zero outright.
  index.SelectedCount = 7;
  Menu(Keys("K"));
  EXPECT_EQ(index.SelectedCount, 0);
  EXPECT_EQ(index.ReadLinePointer(1), 1);
  EXPECT_EQ(index.ReadLinePointer(2), 2);
}

TEST_F(SelectionTest, MarksTravelWithTheirLinesThroughASort) {
  Load({{"Ann Adams", "90000 ", ""}, {"Bob Baker", "10000 ", ""}, {"Cid Clark", "50000 ", ""}});
  index.IndexOrder = IndexOrder::kAlpha;
  Menu(Keys("Z") + Text("90000") + Enter() + Enter() + Enter());
  index.WantedOrder = IndexOrder::kZip;
  index.SortIndex(SortingNotice(console));
  EXPECT_EQ(index.ReadLineAlpha(3), "ADAMS");
  EXPECT_EQ(index.ReadLinePointer(3), -1);
  EXPECT_EQ(index.SelectedCount, 1);
}

TEST_F(SelectionTest, MenuKeysAndTheBoxes) {
  Load({{"Ann Adams", "", ""}});
  // Fed directly and not through Menu, because Enter closes the box here and the X that Menu adds
  // would be left waiting.
  Feed(m, Then([&] {
         // The literal is split after \xB3 because a hex escape takes in every hex digit that
         // follows, and the A would become part of it.
         EXPECT_EQ(m.TextAt(19, 48, 26), "Select records with \xB3" "A ALL");
         EXPECT_EQ(m.TextAt(18, 48, 32), "  OF    1 NAMES    0 SELECTED   ");
         EXPECT_EQ(m.video.CursorRow(), 24);
         EXPECT_EQ(m.video.CursorColumn(), 55);
       }) +
       F(1) + Keys("q") + Keys("a") + Then([&] { EXPECT_EQ(index.SelectedCount, 1); }) + Enter());
  selection.SelectionMenu([] {});
  EXPECT_TRUE(m.speaker.tones.empty());
  EXPECT_FALSE(selection.Selecting());
  // The count line stays on row 18 after the box is cleared.
  EXPECT_EQ(m.TextAt(18, 48, 4), "  OF");
  EXPECT_EQ(m.TextAt(19, 48, 6), "      ");
}

TEST_F(SelectionTest, ByHandRunsTheEditorGiven) {
  Load({{"Ann Adams", "", ""}, {"Bob Baker", "", ""}});
  int runs = 0;
  Feed(m, Keys("m") + Keys("X"));
  index.CurrentLine = 2;
  selection.SelectionMenu([&] {
    ++runs;
    EXPECT_EQ(index.CurrentLine, 1);
    EXPECT_TRUE(selection.Selecting());
    EXPECT_EQ(m.TextAt(19, 57, 15), "SELECT MANUALLY");
    index.CurrentLine = 2;
    selection.MarkSelection(SelectRequest::kSelect);
    // Showing the marker only draws it; the count changes only when a name is newly selected.
    selection.MarkSelection(SelectRequest::kShowMarker);
    EXPECT_EQ(m.TextAt(18, 17, 12), "  SELECTED  ");
    selection.MarkSelection(SelectRequest::kSelect);  // no second count
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Selected(), (std::vector<std::string>{"BAKER"}));
  EXPECT_EQ(names.CurrentRecord, NameRecord{});
}

TEST_F(SelectionTest, ALoadStartsWithNothingSelected) {
  Load({{"Ann Adams", "", ""}, {"Bob Baker", "", ""}});
  names.FileState = FileState::kChanged;
  // The names are still selected when the file is stored, so the load below would show any mark
  // that came back with the stored index, as well as a count left over in memory.
  selection.SelectAll();
  names.StoreFile();
  ASSERT_EQ(names.FileState, FileState::kStored);
  names.RetrieveFile(LoadMode::kLoad);
  ASSERT_EQ(index.NameCount, 2);
  EXPECT_EQ(index.SelectedCount, 0);
  EXPECT_TRUE(Selected().empty());
}

}  // namespace
}  // namespace orvanel
