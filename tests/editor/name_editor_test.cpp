#include "editor/name_editor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/text.h"
#include "namefile/file_bytes.h"
#include "namefile/record_layout.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

using Lines = std::vector<std::string>;

// The nine lines of a name as typed on the adding screen, each ended with
// Enter (Enter on line 9 writes the name and starts the next).
KeyScript Name(const Lines& lines) {
  KeyScript script;
  for (size_t n = 0; n < 9; ++n) script = script + Text(n < lines.size() ? lines[n] : "") + Enter();
  return script;
}

// The same, with an action run just before the Enter on line 9 that writes
// the name: to arm a fault for that write.
KeyScript Name(const Lines& lines, std::function<void()> before_writing) {
  KeyScript script;
  for (size_t n = 0; n < 8; ++n) script = script + Text(n < lines.size() ? lines[n] : "") + Enter();
  return script + Text(lines.size() > 8 ? lines[8] : "") + Then(std::move(before_writing)) + Enter();
}

// C, A:NAMES, the names added, and Esc on the next blank name: the editor
// then shows the first name of the file.
KeyScript Create(const std::vector<Lines>& names) {
  KeyScript script = Start() + Keys("C") + Text("NAMES") + Enter();
  for (const Lines& name : names) script = script + Name(name);
  return script + Esc();
}

class EditorTest : public Scenario {
 protected:
  // The name record of a pointer, read from the file itself.
  NameRecord OnDisk(int pointer) const {
    std::ifstream file(m.PathOf("NAMES"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    RecordBytes record{};
    size_t at = static_cast<size_t>(FileRecordOf(pointer) - 1) * kRecordSize;
    EXPECT_GE(bytes.size(), at + kRecordSize) << "no record for pointer " << pointer;
    if (bytes.size() >= at + kRecordSize)
      std::copy_n(bytes.begin() + static_cast<long>(at), kRecordSize, reinterpret_cast<char*>(record.data()));
    return DecodeNameRecord(record);
  }
  // The whole name file.
  std::string FileBytes() const {
    std::ifstream file(m.PathOf("NAMES"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // A script in parts. The keys of an ahead part are typed ahead: they are
  // already in the keyboard buffer when the program reads the key before
  // them, so an ErrorBeep there drops them. Ahead parts hold keys only.
  struct Part {
    KeyScript keys;
    bool ahead = false;
  };
  void RunTyped(const std::vector<Part>& parts) {
    for (const Part& part : parts) {
      if (!part.ahead) {
        Feed(m, part.keys);
        continue;
      }
      for (const KeyScript::Step& step : part.keys.steps) m.keyboard.TypeAhead(step.key);
    }
    Run(KeyScript{});
  }
  std::string Shown(int line) const { return At(line + 7, 14, line <= 4 ? 30 : line <= 8 ? 25 : 4); }
  std::string ShownName() const { return At(8, 14, 30); }
  NameIndex& index() { return *program.index(); }
  NameFile& names() { return *program.names(); }
};

TEST_F(EditorTest, AddingWritesEachNameAtEnterOnLine9) {
  Run(Start() + Keys("C") + Text("NAMES") + Enter() + Then([&] {
        EXPECT_EQ(program.editor()->AddMode, 1);
        EXPECT_TRUE(Shows(24, 2, " F2  Duplicate Line  \xB3 Esc  Done Adding"));
        EXPECT_TRUE(Shows(18, 2, "(0001)"));
        EXPECT_EQ(m.video.CursorRow(), 8);
        EXPECT_EQ(m.video.CursorColumn(), 14);
      }) +
      Name({"Ann Doe", "12 Main St", "Springfield IL 62704"}) + Then([&] {
        EXPECT_EQ(index().NameCount, 1);
        EXPECT_TRUE(Shows(18, 2, "(0002)"));
        EXPECT_EQ(ShownName(), std::string(30, ' '));
        // The room line names the name left last, with its ZIP key.
        EXPECT_TRUE(Shows(20, 3, PadTo("Ann Doe", 34) + "62704 "));
      }) +
      Name({"Bob Roe"}));
  EXPECT_EQ(index().NameCount, 2);
  NameRecord ann = OnDisk(1);
  EXPECT_EQ(ann.Line(1), PadTo("Ann Doe", 30));
  EXPECT_EQ(ann.Line(3), PadTo("Springfield IL 62704", 30));
  EXPECT_EQ(ann.Line(12), "DOE  ");
  EXPECT_EQ(ann.Line(13), "62704 ");
  EXPECT_EQ(OnDisk(2).Line(12), "ROE  ");
  EXPECT_EQ(names().FileState, FileState::kChanged);
}

TEST_F(EditorTest, EscWritesTheNameBeingTypedAndShowsTheFirstName) {
  Run(Start() + Keys("C") + Text("NAMES") + Enter() + Name({"Zed Young"}) + Text("Al Brown") + Enter() +
      Text("1 Elm") + Enter() + Esc());
  EXPECT_EQ(program.editor()->AddMode, 0);
  EXPECT_EQ(index().NameCount, 2);
  EXPECT_EQ(ShownName(), PadTo("Al Brown", 30));  // BROWN sorts first
  EXPECT_EQ(Shown(2), PadTo("1 Elm", 30));
  EXPECT_TRUE(Shows(18, 2, "(0001)"));
  EXPECT_TRUE(Shows(20, 3, "F1 Add New Name(s)"));
}

TEST_F(EditorTest, AnEmptyNameEndsAddingWithoutWritingWhateverTheKey) {
  struct Case {
    const char* what;
    KeyScript keys;
  };
  const Case cases[] = {
      {"Esc", Esc()},       {"PgDn", PgDn()}, {"PgUp", PgUp()},         {"F1", F(1)},
      {"F3", F(3)},         {"F4", F(4)},     {"Enter on line 9", End() + Enter()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh(Start() + Keys("C") + Text("NAMES") + Enter() + Name({"Ann Doe"}) + Down() + Text("an address") +
             c.keys);
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.index()->NameCount, 1);
    EXPECT_EQ(program.editor()->AddMode, 0);
    EXPECT_EQ(m.TextAt(8, 14, 7), "Ann Doe");  // back on the first name
    EXPECT_EQ(program.names()->SavedRecord.Line(1), PadTo("Ann Doe", 30));
  }
}

TEST_F(EditorTest, F3WhileAddingDropsTheNameButKeepsItForF2) {
  Run(Start() + Keys("C") + Text("NAMES") + Enter() + Text("Dropped Name") + Enter() + Text("Dropped St") +
      F(3) + Then([&] {
        EXPECT_EQ(index().NameCount, 0);
        EXPECT_EQ(ShownName(), std::string(30, ' '));
      }) +
      Text("Kept Name") + Enter() + F(2) + Then([&] {
        EXPECT_EQ(Shown(2), PadTo("Dropped St", 30));
        EXPECT_EQ(m.video.CursorRow(), 10);  // on to line 3
      }) +
      Esc());
  EXPECT_EQ(index().NameCount, 1);
  EXPECT_EQ(OnDisk(1).Line(1), PadTo("Kept Name", 30));
  EXPECT_EQ(OnDisk(1).Line(2), PadTo("Dropped St", 30));
}

TEST_F(EditorTest, F2CopiesTheLineOfTheNameLeftLastAndMarksTheNameChanged) {
  Run(Create({{"Ann Doe", "1 Main St", "Springfield"}, {"Bob Roe"}}) + Then([&] {
        EXPECT_EQ(ShownName(), PadTo("Ann Doe", 30));
      }) +
      PgDn() + Then([&] { EXPECT_EQ(ShownName(), PadTo("Bob Roe", 30)); }) + Down() + Down() +
      Then([&] {
        // SavedRecord is Ann Doe, the name left by PgDn.
        EXPECT_EQ(names().SavedRecord.Line(3), PadTo("Springfield", 30));
      }) +
      F(2) + Then([&] {
        EXPECT_EQ(Shown(3), PadTo("Springfield", 30));
        EXPECT_EQ(m.video.CursorRow(), 11);  // line 4
      }) +
      PgUp());
  EXPECT_EQ(OnDisk(2).Line(3), PadTo("Springfield", 30));
  EXPECT_EQ(ShownName(), PadTo("Ann Doe", 30));
}

// No line of a name is stored with a byte below 32 or 127: typed as keys
// (Ctrl-A ... and 127) they are refused, and a name that came from a
// damaged file with them in its lines is written without them, whether it
// is edited or one of its lines is copied with F2. A line end becomes one
// blank, the rest is dropped.
TEST_F(EditorTest, NoLineIsStoredWithAControlCharacter) {
  struct Case {
    const char* what;
    KeyScript keys;  // from the first name shown, Ann Lee (pointer 1)
    int pointer;     // the name written
    int line;
    std::string stored;
  };
  KeyScript controls;
  for (int code = 1; code <= 31; ++code) {
    // Backspace, Tab, Enter and Esc edit or end the field.
    if (code != 8 && code != 9 && code != 13 && code != 27)
      controls = controls + Key(pc::CharKey(static_cast<uint8_t>(code)));
  }
  controls = controls + Key(pc::CharKey(127));
  const Case cases[] = {
      {"control keys typed are refused",
       Down() + Down() + Down() + Down() + Down() + Text("555") + controls + Text("-0101") + Enter() + PgDn(),
       1, 6, "555-0101"},
      {"a damaged line is written without them when the name is", Down() + Text("1 Elm St") + PgDn(), 1, 4,
       "55 Rue Royale Apt 3"},
      {"F2 copies a damaged line without them", PgDn() + Down() + Down() + Down() + F(2) + PgUp(), 2, 4,
       "55 Rue Royale Apt 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh({}, [](pc::HeadlessMachine& machine) {
      std::ofstream(machine.PathOf("NAMES"), std::ios::binary)
          << NameFileBytes({NameRecordBytes({"Ann Lee", "55 Rue Royale\r\nApt 3", "LEE  ", "APT3  "}),
                            NameRecordBytes({"Bob Roe", "Salem OR 97301", "ROE  ", "97301 "})},
                           std::nullopt);
    });
    Run(Start() + Keys("R") + Text("NAMES") + Enter() + Keys("E") +
        Then([&] { EXPECT_EQ(ShownName(), PadTo("Ann Lee", 30)); }) + c.keys);
    const NameRecord stored = OnDisk(c.pointer);
    EXPECT_EQ(TrimTrailingBlanks(stored.Line(c.line)), c.stored);
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      for (char ch : stored.Line(line)) EXPECT_FALSE(IsControlCharacter(ch)) << "line " << line;
    }
  }
}

TEST_F(EditorTest, EscInAFieldRestoresItWritesTheOtherLinesAndEndsEditing) {
  Run(Create({{"Ann Doe", "Old Street", "Old Town"}}) + Down() + Home() + Down() + Text("New Street") + Enter() +
      Text("Changed Town") + Esc());
  NameRecord ann = OnDisk(1);
  EXPECT_EQ(ann.Line(2), PadTo("New Street", 30));
  EXPECT_EQ(ann.Line(3), PadTo("Old Town", 30));
  EXPECT_EQ(program.MenuLevel, MenuLevel::kPrimary);
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
}

TEST_F(EditorTest, DeleteAsksForYAndShowsTheNextName) {
  struct Case {
    const char* what;
    KeyScript answer;
    int names_left;
    std::string shown;
  };
  const Case cases[] = {
      {"Y", Keys("Y"), 2, "Cid Coe"},
      {"y", Keys("y"), 2, "Cid Coe"},
      {"N", Keys("N"), 3, "Bob Boe"},
      {"Esc", Esc(), 3, "Bob Boe"},
      {"another key", Keys("Q"), 3, "Bob Boe"},
      {"an extended key", F(3), 3, "Bob Boe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh(Create({{"Ann Aoe"}, {"Bob Boe"}, {"Cid Coe"}}) + PgDn() + Down() + F(3) +
             Then([&] { EXPECT_EQ(m.TextAt(21, 6, 25), "Press Y to confirm Delete"); }) + c.answer);
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.index()->NameCount, c.names_left);
    EXPECT_EQ(m.TextAt(8, 14, 7), c.shown);
    EXPECT_EQ(m.TextAt(20, 3, 18), "F1 Add New Name(s)");
    if (c.names_left == 3) {
      EXPECT_EQ(m.video.CursorRow(), 9);  // back on the same line
    }
  }
}

TEST_F(EditorTest, DeletingTheOnlyNameGoesOnToAdding) {
  Run(Create({{"Ann Aoe"}}) + F(3) + Keys("Y") + Then([&] {
        EXPECT_EQ(index().NameCount, 0);
        EXPECT_EQ(program.editor()->AddMode, 1);
        EXPECT_EQ(ShownName(), std::string(30, ' '));
        EXPECT_TRUE(Shows(18, 2, "(0001)"));
        EXPECT_TRUE(Shows(24, 2, " F2  Duplicate Line  \xB3 Esc  Done Adding"));
      }) +
      Name({"Bob Boe"}) + Esc());
  EXPECT_EQ(index().NameCount, 1);
  EXPECT_EQ(ShownName(), PadTo("Bob Boe", 30));
  // The new name takes over the deleted name's record.
  EXPECT_EQ(index().LineCount, 1);
  EXPECT_EQ(OnDisk(1).Line(1), PadTo("Bob Boe", 30));
}

TEST_F(EditorTest, DeletingTheLastNameShowsTheNewLast) {
  Run(Create({{"Ann Aoe"}, {"Bob Boe"}}) + PgDn() + F(3) + Keys("Y"));
  EXPECT_EQ(index().NameCount, 1);
  EXPECT_EQ(index().LineCount, 2);
  EXPECT_EQ(ShownName(), PadTo("Ann Aoe", 30));
  EXPECT_EQ(OnDisk(2).Line(1), PadTo("|DEL|", 30));
}

TEST_F(EditorTest, PagingPastEitherEndSoundsTheErrorAndRepeatsTheLastMove) {
  // Adding ended with a step to the first name (Next): PgUp on it sounds the
  // error and repeats that Next.
  Run(Create({{"Ann Aoe"}, {"Bob Boe"}}) + PgUp() + Then([&] {
        EXPECT_EQ(Tones(), 3u);
        EXPECT_EQ(ShownName(), PadTo("Bob Boe", 30));
      }) +
      PgUp() + Then([&] { EXPECT_EQ(ShownName(), PadTo("Ann Aoe", 30)); }) + PgUp() + Then([&] {
        EXPECT_EQ(Tones(), 6u);
        EXPECT_EQ(ShownName(), PadTo("Ann Aoe", 30));  // the repeated Previous finds nothing before it
      }) +
      PgDn() + PgDn() + Then([&] {
        EXPECT_EQ(Tones(), 9u);
        EXPECT_EQ(ShownName(), PadTo("Bob Boe", 30));
      }));
}

TEST_F(EditorTest, TheCursorKeepsItsColumnBetweenLinesWithinTheWidth) {
  Run(Create({{"Ann Aoe"}}) + Ext(pc::scan::kEnd) + Then([&] {
        EXPECT_EQ(m.video.CursorRow(), 16);
      }) +
      Home() + Tab() + Tab() + Tab() + Tab() + Tab() + Right() + Right() + Then([&] {
        EXPECT_EQ(m.video.CursorColumn(), 14 + 27);  // position 28
      }) +
      Down() + Down() + Down() + Down() + Then([&] {
        EXPECT_EQ(m.video.CursorRow(), 12);
        EXPECT_EQ(m.video.CursorColumn(), 14 + 24);  // position 25 of a 25-character line
      }));
}

TEST_F(EditorTest, EditingAFileWithoutNamesStartsAdding) {
  Run(Create({}) + Then([&] {
        // Adding ended at once without a name: nothing to edit, back at the menu.
        EXPECT_EQ(index().NameCount, 0);
        EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
      }) +
      Keys("E") + Then([&] {
        EXPECT_EQ(program.editor()->AddMode, 1);
        EXPECT_TRUE(Shows(18, 2, "(0001)"));
      }) +
      Name({"First Name"}) + Esc());
  EXPECT_EQ(index().NameCount, 1);
  EXPECT_EQ(OnDisk(1).Line(1), PadTo("First Name", 30));
  EXPECT_EQ(ShownName(), PadTo("First Name", 30));
}

TEST_F(EditorTest, RoomToAddIsTheSmallerOfIndexAndDiskRoom) {
  struct Case {
    double free_memory;  // sets the index capacity
    int names, lines;
    uint64_t free_disk;
    int error;
    std::string room;
  };
  const Case cases[] = {
      // 3906 whole records less 196 index records; the index has room for 4438.
      {600000, 100, 100, 1000000, 0, "Room to add 3710 more names"},
      // Free space past 2,560,000 bytes counts as that much.
      {600000, 0, 0, 900000000, 0, "Room to add 4538 more names"},
      {600000, 4000, 4000, 2560000, 0, "Room to add  538 more names"},
      // Deleted lines are room on both counts.
      {600000, 100, 130, 1000000, 0, "Room to add 3740 more names"},
      {3600, 150, 150, 1000000, 0, "Room to add   50 more names"},
      {3600, 200, 200, 1000000, pc::err::kIndexFull, ""},
      {600000, 10, 10, 511, pc::err::kDiskFull, ""},
      {600000, 10, 12, 511, 0, "Room to add    2 more names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room + std::to_string(c.error));
    RunFresh(Start() + Then([&] {
               m.disk.SetFreeSpace('A', c.free_disk);
               program.index()->NameCount = c.names;
               program.index()->LineCount = c.lines;
               program.names()->SavedRecord.Line(1) = "Ann Doe";
               program.names()->SavedRecord.Line(13) = "62704 ";
               program.editor()->ShowRoomToAdd();
             }),
             nullptr, [&](pc::HeadlessMachine& mm) { mm.memory.free_bytes = c.free_memory; });
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.errors().ErrFlag, c.error);
    EXPECT_EQ(m.TextAt(24, 2, 20), " F2  Duplicate Line ");
    if (c.error == 0) {
      EXPECT_EQ(m.TextAt(22, 10, 27), c.room);
      EXPECT_EQ(m.TextAt(20, 3, 40), PadTo("Ann Doe", 34) + "62704 ");
    } else {
      EXPECT_EQ(m.TextAt(22, 10, 11), std::string(11, ' '));
    }
  }
}

TEST_F(EditorTest, AFullDiskEndsAddingWithItsBox) {
  Run(Create({{"Ann Doe"}}) + Then([&] { m.disk.SetFreeSpace('A', 100); }) + F(1));
  EXPECT_TRUE(Shows(20, 17, "DISK F-U-L-L"));
  EXPECT_EQ(program.editor()->AddMode, 0);
  EXPECT_EQ(ShownName(), PadTo("Ann Doe", 30));
  EXPECT_EQ(index().NameCount, 1);
}

// A fault that ends adding, armed at a point of the session, and the box
// that must stay up until Esc.
struct Fault {
  const char* name;
  std::function<void(pc::HeadlessMachine&, Program&)> arm;
  int box;
  int row, column;
  std::string title;
};

std::string FaultName(const ::testing::TestParamInfo<Fault>& info) { return info.param.name; }
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

using Op = pc::FaultyDisk::Op;

void FailNth(pc::HeadlessMachine& m, Op op, int n, int error) { m.disk.FailNth(op, n, error); }

// Keys typed on by a user who has not seen the box yet: a name to be added.
KeyScript TypedOn(const char* name) { return Name({name, "typed on"}); }
const size_t kTypedOnKeys = TypedOn("Eve Eoe").steps.size();  // for every name of seven letters

class NoRoomTest : public EditorTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(NoRoomTest, HoldsTheBoxUntilEscAndNoKeyReachesAName) {
  const Fault& fault = GetParam();
  std::string at_fault;
  size_t tones_at_fault = 0;
  RunTyped({
      {Start() + Keys("C") + Text("NAMES") + Enter() + Name({"Ann Zed"}) +
       Name({"Bob Able"}, [&] { fault.arm(m, program); }) + Then([&] {
         at_fault = FileBytes();
         tones_at_fault = Tones();
         EXPECT_EQ(index().NameCount, 2);
         EXPECT_EQ(program.editor()->AddMode, 0);
         EXPECT_EQ(program.console().MessageAreaScreen, fault.box);
         // Editing goes on with the name added last.
         EXPECT_EQ(ShownName(), PadTo("Bob Able", 30));
         EXPECT_TRUE(Shows(18, 2, "(0002)"));
       }) +
       TypedOn("Cid Coe")},
      {TypedOn("Dan Doe"), true},
      {Then([&] {
         EXPECT_EQ(FileBytes(), at_fault);
         EXPECT_EQ(program.console().MessageAreaScreen, fault.box);
         EXPECT_TRUE(Shows(fault.row, fault.column, fault.title));
         EXPECT_EQ(ShownName(), PadTo("Bob Able", 30));
         EXPECT_EQ(Tones() - tones_at_fault, 3 * kTypedOnKeys);  // each key typed on sounds the error
         EXPECT_EQ(m.keyboard.Flushed(), static_cast<int>(kTypedOnKeys));
       }) +
       Esc()},
  });
  // Esc: editing goes on, on the first line of that name.
  EXPECT_EQ(FileBytes(), at_fault);
  EXPECT_EQ(m.video.CursorRow(), 8);
  EXPECT_EQ(m.video.CursorColumn(), 14);
  EXPECT_EQ(ShownName(), PadTo("Bob Able", 30));
  EXPECT_EQ(index().NameCount, 2);
}

INSTANTIATE_TEST_SUITE_P(EditorTest, NoRoomTest,
                         ::testing::Values(Fault{"DiskFull",
                                                 [](pc::HeadlessMachine& m, Program&) {
                                                   m.disk.SetFreeSpace('A', 100);
                                                 },
                                                 screen::kDiskFull, 20, 17, "DISK F-U-L-L"},
                                           Fault{"IndexFull",
                                                 [](pc::HeadlessMachine&, Program& p) {
                                                   p.index()->IndexCapacity = p.index()->NameCount + 1;
                                                 },
                                                 screen::kIndexFull, 20, 8, "INDEX IN MEMORY FULL"}),
                         FaultName);

// Failing writes of a name added to a stored file: its first write marks
// the stored index bad (write and sync), the second is the name's record.
class FailedAddTest : public EditorTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(FailedAddTest, HoldsTheBoxAndKeepsTheNameForF2) {
  const Fault& fault = GetParam();
  std::string at_fault;
  RunTyped({
      {Create({{"Ann Zed"}, {"Bob Able"}}) + Esc() + Keys("S") + Keys("E") + Then([&] {
         EXPECT_EQ(names().FileState, FileState::kStored);
         EXPECT_EQ(ShownName(), PadTo("Bob Able", 30));
       }) +
       F(1) + Name({"Cid Coe", "3 Elm St"}, [&] { fault.arm(m, program); }) + Then([&] {
         at_fault = FileBytes();
         EXPECT_EQ(index().NameCount, 2);
         EXPECT_EQ(program.editor()->AddMode, 0);
         EXPECT_EQ(program.console().MessageAreaScreen, fault.box);
         // Nothing shows the name as added: the name shown is the one
         // adding started from, as on disk, with its own number.
         EXPECT_EQ(ShownName(), PadTo("Bob Able", 30));
         EXPECT_EQ(Shown(2), std::string(30, ' '));
         EXPECT_TRUE(Shows(18, 2, "(0001)"));
         EXPECT_EQ(names().SavedRecord.Line(1), PadTo("Cid Coe", 30));
       }) +
       TypedOn("Dan Doe")},
      {TypedOn("Eve Eoe"), true},
      {Then([&] {
         EXPECT_EQ(FileBytes(), at_fault);
         EXPECT_TRUE(Shows(fault.row, fault.column, fault.title));
         EXPECT_EQ(m.keyboard.Flushed(), static_cast<int>(kTypedOnKeys));
       }) +
       Esc() + Then([&] {
         EXPECT_EQ(FileBytes(), at_fault);
         EXPECT_EQ(m.video.CursorRow(), 8);
       }) +
       // With room again: F1 on the name shown keeps the name that did not
       // go in as the F2 source, and F2 on every line types it again.
       F(1) + Then([&] { EXPECT_TRUE(Shows(20, 3, "Cid Coe")); }) + F(2) + F(2) + F(2) + F(2) + F(2) + F(2) +
       F(2) + F(2) + F(2)},
  });
  EXPECT_EQ(index().NameCount, 3);
  EXPECT_EQ(index().LineCount, 3);
  NameRecord cid = OnDisk(3);
  EXPECT_EQ(cid.Line(1), PadTo("Cid Coe", 30));
  EXPECT_EQ(cid.Line(2), PadTo("3 Elm St", 30));
  EXPECT_EQ(cid.Line(12), "COE  ");
  EXPECT_EQ(FileBytes().find("Dan Doe"), std::string::npos);
  EXPECT_EQ(FileBytes().find("Eve Eoe"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    EditorTest, FailedAddTest,
    ::testing::Values(
        Fault{"MarkWriteDiskFull", [](pc::HeadlessMachine& m, Program&) { FailNth(m, Op::kWrite, 1, 61); },
              screen::kDiskFull, 20, 17, "DISK F-U-L-L"},
        Fault{"MarkSyncFails", [](pc::HeadlessMachine& m, Program&) { FailNth(m, Op::kSync, 1, 72); },
              screen::kDiskMedia, 22, 3, "Error reading disk"},
        Fault{"RecordDiskFull", [](pc::HeadlessMachine& m, Program&) { FailNth(m, Op::kWrite, 2, 61); },
              screen::kDiskFull, 20, 17, "DISK F-U-L-L"},
        Fault{"RecordMediaError", [](pc::HeadlessMachine& m, Program&) { FailNth(m, Op::kWrite, 2, 72); },
              screen::kDiskMedia, 22, 3, "Error reading disk"},
        Fault{"RecordWriteProtected", [](pc::HeadlessMachine& m, Program&) { FailNth(m, Op::kWrite, 2, 70); },
              screen::kWriteProtected, 20, 12, "DISK WRITE PROTECTED"}),
    FaultName);

TEST_F(EditorTest, AFailedAddToAFileWithoutNamesHoldsTheBoxThenLeaves) {
  struct Case {
    const char* what;
    std::function<void(pc::HeadlessMachine&)> arm;
    KeyScript to_fault;  // after the file is made, with the fault armed
  };
  const Case cases[] = {
      {"no room to start editing", [](pc::HeadlessMachine& mm) { mm.disk.SetFreeSpace('A', 100); },
       Keys("E")},
      {"the first name's write fails", [](pc::HeadlessMachine& mm) { FailNth(mm, Op::kWrite, 1, 61); },
       Keys("E") + Name({"Ann Doe"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t tones_at_fault = 0;
    KeyScript script = Create({}) + Then([&] { c.arm(m); }) + c.to_fault + Then([&] {
                         tones_at_fault = m.speaker.tones.size();
                         EXPECT_EQ(program.console().MessageAreaScreen, screen::kDiskFull);
                         EXPECT_EQ(m.TextAt(8, 14, 30), std::string(30, ' '));
                         EXPECT_EQ(m.TextAt(18, 2, 6), std::string(6, ' '));
                       });
    // Keys the menu would take as commands.
    script = script + Text("Ann Doe") + Then([&] {
               EXPECT_EQ(program.console().MessageAreaScreen, screen::kDiskFull);
               EXPECT_EQ(m.speaker.tones.size() - tones_at_fault, 3u * 7);
             }) +
             Esc();
    RunFresh(script);
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.index()->NameCount, 0);
    EXPECT_EQ(program.editor()->AddMode, 0);
    EXPECT_EQ(m.TextAt(23, 49, 17), "SELECT BY LETTER:");
    EXPECT_EQ(m.TextAt(20, 17, 12), "DISK F-U-L-L");  // still up at the menu
  }
}

TEST_F(EditorTest, AFailedRewriteHoldsTheBoxAndShowsTheNameAsOnDisk) {
  std::string at_fault;
  RunTyped({
      {Create({{"Ann Able", "1 Old St"}, {"Bob Zed"}}) + Down() + Text("9 New") +
       Then([&] { FailNth(m, Op::kWrite, 1, pc::err::kDiskFull); }) + PgDn() + Then([&] {
         at_fault = FileBytes();
         EXPECT_EQ(program.console().MessageAreaScreen, screen::kDiskFull);
         EXPECT_EQ(ShownName(), PadTo("Ann Able", 30));  // not on to the next name
         EXPECT_EQ(Shown(2), PadTo("1 Old St", 30));
         EXPECT_EQ(names().SavedRecord.Line(2), PadTo("9 New St", 30));
       }) +
       TypedOn("Cid Coe")},
      {TypedOn("Dan Doe"), true},
      {Then([&] {
         EXPECT_EQ(FileBytes(), at_fault);
         EXPECT_TRUE(Shows(20, 17, "DISK F-U-L-L"));
         EXPECT_EQ(Shown(2), PadTo("1 Old St", 30));
       }) +
       // The change can be made again with F2 from the line that did not go in.
       Esc() + Down() + F(2) + PgDn()},
  });
  EXPECT_EQ(OnDisk(1).Line(2), PadTo("9 New St", 30));
  EXPECT_EQ(ShownName(), PadTo("Bob Zed", 30));
  EXPECT_EQ(FileBytes().find("Cid Coe"), std::string::npos);
  EXPECT_EQ(FileBytes().find("Dan Doe"), std::string::npos);
}

TEST_F(EditorTest, SearchFindsTheFirstNameBeginningWithTheLetters) {
  const std::vector<Lines> file = {{"Ann Adams"}, {"Bob Baker"}, {"Sue Smith"}, {"Tom Smith"},
                                   {"Ulf Voss"},  {"Zoe Young"}};
  struct Case {
    const char* typed;
    std::string shown_key;  // the AlphaKey of the name shown
    std::string box;        // its first line, or "" for none
  };
  const Case cases[] = {
      {"smi", "SMITH", "MULTIPLE MATCHES FOUND"},
      {"Smithson", "SMITH", "MULTIPLE MATCHES FOUND"},
      {"bak", "BAKER", ""},
      {"you", "YOUNG", ""},  // only the last name matches
      {"zz", "YOUNG", "NO EXACT MATCHES FOUND"},
      {"aa", "ADAMS", "NO EXACT MATCHES FOUND"},
      {"bz", "BAKER", "NO EXACT MATCHES FOUND"},
      {"sn", "SMITH", "NO EXACT MATCHES FOUND"},
      {" smi", "ADAMS", "NO EXACT MATCHES FOUND"},  // no key starts with a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RunFresh(Create(file) + PgDn() + F(4) + Then([&] {
               EXPECT_EQ(m.TextAt(20, 10, 17), "SEARCH FOR A NAME");
               EXPECT_EQ(m.video.CursorRow(), 22);
               EXPECT_EQ(m.video.CursorColumn(), 27);
             }) +
             Text(c.typed) + Enter());
    EXPECT_FALSE(ended);
    int line = program.index()->CurrentLine;
    EXPECT_EQ(program.index()->ReadLineAlpha(line), PadTo(c.shown_key, 5));
    EXPECT_EQ(TrimTrailingBlanks(m.TextAt(8, 14, 30)).substr(4),
              TrimTrailingBlanks(file[static_cast<size_t>(line) - 1][0]).substr(4));
    if (c.box.empty()) {
      EXPECT_EQ(m.TextAt(20, 3, 18), "F1 Add New Name(s)");
      EXPECT_EQ(m.speaker.tones.size(), 0u);
    } else {
      EXPECT_EQ(m.TextAt(21, 10, static_cast<int>(c.box.size())), c.box);
      EXPECT_EQ(m.speaker.tones.size(), 3u);
    }
    // A Smith found is the first of the two.
    if (c.shown_key == "SMITH") {
      EXPECT_EQ(program.index()->ReadLineAlpha(line - 1), "BAKER");
    }
  }
}

TEST_F(EditorTest, PgDnAfterMultipleMatchesShowsTheNextMatch) {
  Run(Create({{"Sue Smith"}, {"Tom Smith"}, {"Zoe Young"}}) + F(4) + Text("SMITH") + Enter() + Then([&] {
        EXPECT_TRUE(Shows(21, 10, "MULTIPLE MATCHES FOUND"));
      }) +
      PgDn());
  EXPECT_EQ(index().CurrentLine, 2);
  EXPECT_EQ(index().ReadLineAlpha(2), "SMITH");
}

// Accented names sort among the names of their base letters and are found
// by them, typed with the accents or without.
TEST_F(EditorTest, SearchFindsAccentedNamesByTheirLetters) {
  const std::vector<Lines> file = {{"Jos\x82 Mart\xA1nez"}, {"Zoe Young"}, {"Soren \x8Fg\x86rd"}, {"Bob Baker"}};
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"marti", "Jos\x82 Mart\xA1nez"},
      {"MART\xA1", "Jos\x82 Mart\xA1nez"},
      {"ag", "Soren \x8Fg\x86rd"},
      {"\x86g\x86", "Soren \x8Fg\x86rd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RunFresh(Create(file) + F(4) + Text(c.typed) + Enter());
    EXPECT_EQ(TrimTrailingBlanks(ShownName()), c.shown);
    EXPECT_EQ(m.TextAt(20, 3, 18), "F1 Add New Name(s)");
    EXPECT_EQ(m.speaker.tones.size(), 0u);
  }
  // Ågård among the A's, before Baker.
  EXPECT_EQ(index().ReadLineAlpha(1), "AGARD");
  EXPECT_EQ(index().ReadLineAlpha(2), "BAKER");
}

// A file stored when keys held accented letters as they are: its stored
// index, in the order of those keys, still finds every name.
TEST_F(EditorTest, SearchFindsEveryNameOfAFileWithKeysMadeBefore) {
  const std::vector<TestName> people = {
      {"Ann Adams", "", "ADAMS", "000000"},
      {"Al Martin", "", "MARTI", "000000"},
      {"Jos\x82 Mart\xA1nez", "", "MART\xA1", "000000"},
      {"Jo M\x81ller", "", "M\x81LLE", "000000"},
      {"Zoe Young", "", "YOUNG", "000000"},
      {"Soren \x8Fg\x86rd", "", "\x8FGARD", "000000"},
  };
  std::vector<std::string> records;
  std::vector<std::string> stored;
  for (size_t i = 0; i < people.size(); ++i) {
    records.push_back(NameRecordBytes(people[i]));
    stored.push_back(StoredLine(static_cast<int>(i) + 1, people[i].alpha, people[i].zip));
  }
  const std::string bytes = NameFileBytes(records, stored);
  struct Case {
    const char* typed;
    const char* shown;
    const char* box;  // "" for none
  };
  const Case cases[] = {
      {"marti", "Al Martin", "MULTIPLE MATCHES FOUND"},
      {"mull", "Jo M\x81ller", ""},
      {"M\x81L", "Jo M\x81ller", ""},
      {"ag", "Soren \x8Fg\x86rd", ""},
      {"\x8Fg", "Soren \x8Fg\x86rd", ""},
      {"you", "Zoe Young", ""},
      {"adams", "Ann Adams", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    RunFresh(Start() + Keys("R") + Text("OLD.KIV") + Enter() + Keys("E") + F(4) + Text(c.typed) + Enter(),
             [&](pc::HeadlessMachine& machine) {
               std::ofstream(machine.PathOf("OLD.KIV"), std::ios::binary) << bytes;
             });
    EXPECT_EQ(TrimTrailingBlanks(ShownName()), c.shown);
    if (*c.box == 0) {
      EXPECT_EQ(m.TextAt(20, 3, 18), "F1 Add New Name(s)");
    } else {
      EXPECT_TRUE(Shows(21, 10, c.box));
    }
  }
}

TEST_F(EditorTest, SearchLeftEmptyOrWithEscChangesNothing) {
  for (const KeyScript& keys : {Esc(), Enter(), Text("   ") + Enter()}) {
    RunFresh(Create({{"Ann Adams"}, {"Bob Baker"}}) + PgDn() + F(4) + keys);
    EXPECT_FALSE(ended);
    EXPECT_EQ(m.TextAt(8, 14, 9), "Bob Baker");
    EXPECT_EQ(m.TextAt(20, 3, 18), "F1 Add New Name(s)");
    EXPECT_EQ(m.speaker.tones.size(), 0u);
  }
}

TEST_F(EditorTest, F5PrintsTheNameAsItStands) {
  Run(Create({{"Ann Doe", "1 Main St"}}) + Down() + Text("2") + F(5));
  std::string expected = "   NAME: " + PadTo("Ann Doe", 30) + "\r\n" + "   ADD1: " + PadTo("2 Main St", 30) + "\r\n" +
                         "   ADD2: " + std::string(30, ' ') + "\r\n" + "   ADD3: " + std::string(30, ' ') + "\r\n" +
                         "   DEAR: " + std::string(25, ' ') + "\r\n" + "  PHONE: " + std::string(25, ' ') + "\r\n" +
                         " MISC 1: " + std::string(25, ' ') + "\r\n" + " MISC 2: " + std::string(25, ' ') + "\r\n" +
                         "   CODE: " + std::string(4, ' ') + "\r\n\n\n\n";
  EXPECT_EQ(m.printer.bytes, expected);
  EXPECT_EQ(m.video.CursorRow(), 9);  // still on the line
}

// F5 whose end of the run cannot get the name out (a full disk at the
// sync): PRINTER PROBLEM, and the editor goes on at the same line.
TEST_F(EditorTest, F5WhoseEndFailsShowsThePrinterProblem) {
  Run(Create({{"Ann Doe", "1 Main St"}}) + Down() + Then([&] { m.printer.failing_ends = 1; }) + F(5));
  EXPECT_TRUE(Shows(20, 18, "PRINTER PROBLEM"));
  EXPECT_EQ(program.errors().ErrFlag, 90);
  EXPECT_EQ(m.printer.bytes, "");
  EXPECT_EQ(m.printer.jobs, 1);
  EXPECT_EQ(m.video.CursorRow(), 9);
}

TEST_F(EditorTest, F7AndF8MarkNamesOnlyWhileSelecting) {
  auto select_by_hand = [&] { program.selection()->SelectionMenu([&] { program.editor()->EditNames(); }); };
  Run(Create({{"Ann Aoe"}, {"Bob Boe"}, {"Cid Coe"}}) + F(7) + Then([&] {
        EXPECT_EQ(index().SelectedCount, 0);  // no selection in progress
        EXPECT_EQ(At(18, 17, 12), std::string(12, ' '));
      }) +
      Esc() + Then(select_by_hand) + Keys("M") + F(7) + Then([&] {
        EXPECT_EQ(At(18, 17, 12), "  SELECTED  ");
        EXPECT_EQ(m.video.AttrAt(18, 17), program.console().InverseAttr);
        EXPECT_TRUE(Shows(18, 48, "  OF    3 NAMES    1 SELECTED   "));
      }) +
      PgDn() + Then([&] { EXPECT_EQ(At(18, 17, 12), std::string(12, ' ')); }) + F(7) + PgDn() + F(7) + F(8) +
      PgUp() + Then([&] { EXPECT_EQ(At(18, 17, 12), "  SELECTED  "); }) +
      // Deleting a selected name takes it out of the count too.
      F(3) + Keys("Y") + Then([&] { EXPECT_TRUE(Shows(18, 48, "  OF    2 NAMES    1 SELECTED   ")); }) + Esc() +
      Then([&] {
        EXPECT_EQ(At(18, 17, 12), std::string(12, ' '));  // cleared on leaving
      }) +
      Keys("X"));
  EXPECT_EQ(index().SelectedCount, 1);
  int negative = 0;
  for (int line = 1; line <= index().NameCount; ++line) negative += index().ReadLinePointer(line) < 0;
  EXPECT_EQ(negative, 1);
  EXPECT_EQ(index().ReadLineAlpha(1), "AOE  ");
  EXPECT_LT(index().ReadLinePointer(1), 0);
}

TEST_F(EditorTest, ANameBeingAddedWhileSelectingShowsNoMarker) {
  auto select_by_hand = [&] { program.selection()->SelectionMenu([&] { program.editor()->EditNames(); }); };
  Run(Create({{"Ann Aoe"}, {"Bob Boe"}}) + Esc() + Then(select_by_hand) + Keys("M") + F(7) +
      Then([&] { EXPECT_EQ(At(18, 17, 12), "  SELECTED  "); }) + F(1) + Then([&] {
        EXPECT_EQ(program.editor()->AddMode, 1);
        EXPECT_EQ(At(18, 17, 12), std::string(12, ' '));
      }) +
      F(7) + Text("Cid Coe") + Then([&] {
        EXPECT_EQ(At(18, 17, 12), std::string(12, ' '));
        EXPECT_EQ(index().SelectedCount, 1);
      }) +
      End() + Enter() + Then([&] {
        EXPECT_EQ(At(18, 17, 12), std::string(12, ' '));  // the next blank name
      }) +
      Esc() + Then([&] {
        EXPECT_EQ(ShownName(), PadTo("Ann Aoe", 30));
        EXPECT_EQ(At(18, 17, 12), "  SELECTED  ");
      }));
  EXPECT_EQ(index().NameCount, 3);
  EXPECT_EQ(index().SelectedCount, 1);
}

}  // namespace
}  // namespace orvanel
