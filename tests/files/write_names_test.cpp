#include "files/write_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/exchange_rig.h"
#include "files/header_table.h"
#include "files/vcard.h"
#include "namefile/file_bytes.h"
#include "pc/utf8.h"
#include "support/outside_dir.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;
namespace e = write_out_entry;

const Lines kAnn = {"Ann *Van Dyke", "1 Elm St", "", "Springfield IL 62704", "Dear Ann", "555-0101"};
const Lines kBob = {"ACME SUPPLY*", "2 Oak Av", "Suite 5", "Salem OR 97301", "", "555-0102"};
const Lines kCid = {"Cid \"Kid\" Clark", "3 Ash Rd, Apt 4", "", "Dover, DE 19901"};

// People whose alphabetical order is their order here.
std::vector<Lines> People(int count) {
  std::vector<Lines> people;
  for (int n = 0; n < count; ++n) {
    std::string surname =
        std::string("P") + static_cast<char>('A' + n / 26) + static_cast<char>('A' + n % 26);
    people.push_back(
        {"Person " + surname, std::to_string(n) + " Main St", "", "Town ST " + std::to_string(10000 + n)});
  }
  return people;
}

class WriteNamesTest : public ::testing::Test, public ExchangeRig {
 protected:
  ::testing::AssertionResult ShowsCompleted(int count) const {
    std::string number = std::to_string(count);
    auto done = Shows(21, 13, "WRITE NAMES COMPLETED");
    if (!done) return done;
    return Shows(23, 15, std::string(7 - number.size(), ' ') + number + " RECORDS ");
  }
};

TEST_F(WriteNamesTest, PlainTextBytes) {
  struct Case {
    const char* what;
    const char* lines;  // LINES TO WRITE; "" leaves 12346
    std::string bytes;
  };
  const Case cases[] = {
      {"12346: an empty ADD3 as an empty pair, sort marks dropped", "",
       "\"ACME SUPPLY\",\"2 Oak Av\",\"Suite 5\",\"Salem OR 97301\",\"555-0102\"\r\n"
       "\"Cid \"\"Kid\"\" Clark\",\"3 Ash Rd, Apt 4\",\"\",\"Dover, DE 19901\",\"\"\r\n"
       "\"Ann Van Dyke\",\"1 Elm St\",\"\",\"Springfield IL 62704\",\"555-0101\"\r\n"},
      {"1204", "1204",
       "\"ACME SUPPLY\",\"2 Oak Av\",\"\",\"Salem OR 97301\"\r\n"
       "\"Cid \"\"Kid\"\" Clark\",\"3 Ash Rd, Apt 4\",\"\",\"Dover, DE 19901\"\r\n"
       "\"Ann Van Dyke\",\"1 Elm St\",\"\",\"Springfield IL 62704\"\r\n"},
      {"5", "5", "\"\"\r\n\"\"\r\n\"Dear Ann\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kAnn, kBob, kCid}));
    std::filesystem::remove(m.PathOf("OUT.CSV"));
    WriteOut(WriteOutKeys("OUT.CSV", "A", "Y", c.lines, "N"));
    EXPECT_EQ(FileOnDisk("OUT.CSV"), c.bytes);
    EXPECT_TRUE(ShowsCompleted(3));
    EXPECT_EQ(index.NameCount, 3);
    EXPECT_EQ(names.FileState, FileState::kStored);
    EXPECT_EQ(ErrorBeeps(), 0);
    EXPECT_TRUE(Shows(8, 2, "   "));  // line numbers removed
  }
}

TEST_F(WriteNamesTest, OnlyTheSelectedNamesInIndexOrder) {
  ASSERT_NO_FATAL_FAILURE(Load({kAnn, kBob, kCid}));
  index.WantedOrder = IndexOrder::kZip;
  index.SortIndex();
  Select({1, 2});  // by ZIP: Cid (19901), Ann (62704)
  WriteOut(WriteOutKeys("OUT.CSV", "A", "N", "1", "N"));
  EXPECT_EQ(FileOnDisk("OUT.CSV"), "\"Cid \"\"Kid\"\" Clark\"\r\n\"Ann Van Dyke\"\r\n");
  EXPECT_TRUE(ShowsCompleted(2));
  // Alphabetical afterwards, the selection kept.
  EXPECT_EQ(index.IndexOrder, IndexOrder::kAlpha);
  EXPECT_EQ(index.SelectedCount, 2);
}

TEST_F(WriteNamesTest, NothingSelectedGivesAnEmptyFile) {
  for (const char* type : {"A", "K"}) {
    SCOPED_TRACE(type);
    ASSERT_NO_FATAL_FAILURE(Load({kAnn, kBob}));
    std::filesystem::remove(m.PathOf("OUT"));
    WriteOut(WriteOutKeys("OUT", type, "N", "", "Y"));
    EXPECT_EQ(FileOnDisk("OUT"), std::string(type) == "K" ? BadIndexBytes() : "");
    EXPECT_TRUE(Shows(21, 13, std::string(21, ' ')));
    EXPECT_EQ(index.NameCount, 2);
  }
}

// The copy holds record 1 with the bad-index mark and the k-th name at the
// record of pointer k, index blocks left out; a retrieve builds its index.
TEST_F(WriteNamesTest, NameFileCopyOf25Names) {
  ASSERT_NO_FATAL_FAILURE(Load(People(25)));
  std::vector<std::string> expected_records;
  for (int line = 1; line <= 25; ++line) {
    index.CurrentLine = line;
    names.FetchName(FetchOp::kCurrent);
    std::string record(names.buffer().begin(), names.buffer().end());
    expected_records.push_back(record.substr(0, 247) + std::string(9, ' '));
  }
  WriteOut(Then([&] { EXPECT_TRUE(Shows(8, 52, "WRITE NAMES TO NEW FILE")); }) +
           WriteOutKeys("COPY.KIV", "K", "Y", "", "N"));
  EXPECT_TRUE(ShowsCompleted(25));
  EXPECT_TRUE(Shows(13, 67, "123456789   "));
  const std::string copy = FileOnDisk("COPY.KIV");
  ASSERT_EQ(copy.size(), 27u * 256);
  EXPECT_EQ(copy.substr(0, 256), BadIndexBytes());
  for (int k = 1; k <= 25; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(copy.substr(static_cast<size_t>(RecordOf(k) - 1) * 256, 256), expected_records[k - 1]);
  }
  // Record 21, an index block's place, was never written: a hole.
  EXPECT_EQ(copy.substr(20 * 256, 256), std::string(256, '\0'));

  const std::vector<Lines> before = Names();
  names.CloseNameFile();
  names.ClearNames();
  names.FileName = "A:COPY.KIV";
  names.RetrieveFile(LoadMode::kLoad);
  EXPECT_EQ(names.FileState, FileState::kChanged);  // rebuilt
  EXPECT_EQ(index.NameCount, 25);
  EXPECT_EQ(Names(), before);
}

TEST_F(WriteNamesTest, DeleteAfterWithEveryNameSelected) {
  for (int count : {1, 2, 19, 20, 21, 38, 39}) {
    SCOPED_TRACE(count);
    ASSERT_NO_FATAL_FAILURE(Load(People(count)));
    std::filesystem::remove(m.PathOf("MOVED.KIV"));
    WriteOut(WriteOutKeys("MOVED.KIV", "K", "Y", "", "Y"));
    EXPECT_TRUE(ShowsCompleted(count));
    EXPECT_EQ(index.NameCount, 0);
    EXPECT_EQ(index.SelectedCount, 0);
    EXPECT_EQ(index.LineCount, count);
    EXPECT_EQ(names.FileState, FileState::kChanged);
    ExpectIndexSound();
    // Stored and retrieved again, the file holds no name; the copy all of them.
    names.StoreFile();
    names.CloseNameFile();
    names.ClearNames();
    names.FileName = "A:NAMES";
    names.RetrieveFile(LoadMode::kLoad);
    EXPECT_EQ(index.NameCount, 0);
    EXPECT_EQ(FileOnDisk("MOVED.KIV").size(), static_cast<size_t>(RecordOf(count)) * 256);
  }
}

TEST_F(WriteNamesTest, DeleteAfterTakesSelectedLinesNearTheEnd) {
  const std::vector<Lines> people = People(10);
  ASSERT_NO_FATAL_FAILURE(Load(people));
  Select({2, 8, 9, 10});
  WriteOut(WriteOutKeys("OUT.CSV", "A", "N", "1", "Y"));
  EXPECT_EQ(FileOnDisk("OUT.CSV"),
            "\"Person PAB\"\r\n\"Person PAH\"\r\n\"Person PAI\"\r\n\"Person PAJ\"\r\n");
  EXPECT_EQ(index.NameCount, 6);
  EXPECT_EQ(index.SelectedCount, 0);
  ExpectIndexSound();
  EXPECT_EQ(Names(), (std::vector<Lines>{people[0], people[2], people[3], people[4], people[5], people[6]}));
  // The deleted records keep their other lines.
  const std::string file = FileOnDisk("NAMES");
  EXPECT_EQ(file.substr(static_cast<size_t>(RecordOf(2) - 1) * 256, 40),
            "|DEL|" + std::string(25, ' ') + "1 Main St ");

  // Read in as a name file, the file gives only the names it kept.
  names.StoreFile();
  ASSERT_NO_FATAL_FAILURE(Load({}, "A:OTHER"));
  ReadIn(ReadInKeys("NAMES", "K"));
  EXPECT_EQ(Names(), (std::vector<Lines>{people[0], people[2], people[3], people[4], people[5], people[6]}));
}

// A file read back with the digits it was written with gives back every
// line: commas, quotes and empty lines included.
TEST_F(WriteNamesTest, RoundTripThroughAPlainTextFile) {
  const std::vector<Lines> people = {
      {"O'Neil, \"Red\"", "12 Main St, Apt 4", "", "Springfield, IL 62704", "Dear \"Red\"", "", "\"", "\"\"",
       "A,B"},
      {"Ann Adams", "", "", "", "", "555-0101"},
      {"\"Quoted\" Name", " 1 Lead Blank", "", "", "", "", "", "", "X"},
  };
  for (const char* digits : {"123456789", "987654321", "1094"}) {
    SCOPED_TRACE(digits);
    ASSERT_NO_FATAL_FAILURE(Load(people));
    std::filesystem::remove(m.PathOf("OUT.CSV"));
    std::vector<Lines> expected;
    for (const Lines& person : people) {
      NameRecord kept;
      for (const char* d = digits; *d != '\0'; ++d) {
        int line = *d - '0';
        if (line >= 1 && static_cast<size_t>(line) <= person.size()) kept.Line(line) = person[line - 1];
      }
      expected.push_back(LinesOf(kept));
    }
    WriteOut(WriteOutKeys("OUT.CSV", "A", "Y", digits, "N"));
    ASSERT_NO_FATAL_FAILURE(Load({}, "A:EMPTY"));
    ReadIn(ReadInKeys("OUT.CSV", "A", digits));
    EXPECT_EQ(Names().size(), people.size());
    std::vector<Lines> got = Names();
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

// Type A in UTF-8, the default, or in code page 437 as the program was
// told; a name file copy holds the bytes of the names either way.
TEST_F(WriteNamesTest, PlainTextInUtf8OrCodePage437) {
  const Lines zoe = {"Zo\x89 \x8Fngstr\x94m",
                     "Stra\xE1"
                     "e 1",
                     "",
                     "K\x94ln 50667",
                     "",
                     "\xAB \x9C"};
  ASSERT_NO_FATAL_FAILURE(Load({zoe}));
  WriteOut(WriteOutKeys("UTF8.CSV", "A", "Y", "1246", "N"));
  EXPECT_EQ(FileOnDisk("UTF8.CSV"), "\"Zoë Ångström\",\"Straße 1\",\"Köln 50667\",\"½ £\"\r\n");
  WriteOut(WriteOutKeys("NAMES.KIV", "K", "Y", "", "N"));

  NamesWriter cp437{context, selection, [] {}, pc::TextEncoding::kCp437};
  Feed(m, WriteOutKeys("CP437.CSV", "A", "Y", "1246", "N") + WriteOutKeys("CP437.KIV", "K", "Y", "", "N"));
  cp437.WriteNamesOut();
  cp437.WriteNamesOut();
  EXPECT_EQ(FileOnDisk("CP437.CSV"),
            "\"Zo\x89 \x8Fngstr\x94m\",\"Stra\xE1"
            "e 1\",\"K\x94ln 50667\",\"\xAB \x9C\"\r\n");
  EXPECT_EQ(FileOnDisk("CP437.KIV"), FileOnDisk("NAMES.KIV"));
  EXPECT_EQ(FileOnDisk("CP437.KIV").substr(256, 12), "Zo\x89 \x8Fngstr\x94m");
}

// Type V: a card a name, in index order; LINES TO WRITE is passed over.
TEST_F(WriteNamesTest, VCardFile) {
  ASSERT_NO_FATAL_FAILURE(Load({kAnn, kBob, kCid}));
  WriteOut(WriteOutKeys("PEOPLE.VCF", "V", "Y", "", "N"));
  EXPECT_EQ(FileOnDisk("PEOPLE.VCF"),
            EncodeVCard(RecordOf(kBob)) + EncodeVCard(RecordOf(kCid)) + EncodeVCard(RecordOf(kAnn)));
  EXPECT_NE(FileOnDisk("PEOPLE.VCF").find("\r\nFN:Ann Van Dyke\r\nN:Van Dyke;Ann;;;\r\n"), std::string::npos);
  EXPECT_TRUE(ShowsCompleted(3));
  EXPECT_TRUE(Shows(13, 67, "123456789   "));
  EXPECT_EQ(ErrorBeeps(), 0);
}

// Type H: the program's own column names, then a row a name in index
// order, UTF-8 after a byte-order mark so that spreadsheets show its
// accented letters; LINES TO WRITE is passed over.
TEST_F(WriteNamesTest, HeadedTableFile) {
  ASSERT_NO_FATAL_FAILURE(Load({kAnn, kBob, kCid, {"Zo\x89 *\x8Fngstr\x94m", "1 \"Elm\" St, Rear"}}));
  WriteOut(WriteOutKeys("PEOPLE.CSV", "H", "Y", "", "N"));
  EXPECT_EQ(
      FileOnDisk("PEOPLE.CSV"),
      "\xEF\xBB\xBFNAME,ADD1,ADD2,ADD3,DEAR,PHONE,MISC 1,MISC 2,CODE\r\n" +
          EncodeHeaderTableName(RecordOf(kBob)) +
          "Zo\xC3\xAB *\xC3\x85ngstr\xC3\xB6m,\"1 \"\"Elm\"\" St, Rear\",,,,,,,\r\n" +
          pc::Cp437TextToUtf8(EncodeHeaderTableName(RecordOf(kCid)) + EncodeHeaderTableName(RecordOf(kAnn))));
  EXPECT_TRUE(ShowsCompleted(4));
  EXPECT_TRUE(Shows(13, 67, "123456789   "));
  EXPECT_EQ(ErrorBeeps(), 0);
}

// Written to a vCard file or a headed table and read back, every name has
// its lines (but for the street lines a comma in ADD1 makes in a card) and
// its keys again.
TEST_F(WriteNamesTest, RoundTripThroughAVCardFileAndAHeadedTable) {
  for (const std::string type : {"V", "H"}) {
    SCOPED_TRACE(type);
    const std::vector<Lines> people = {
        kAnn,
        kCid,
        {"Zo\x89 \x8Fngstr\x94m",
         "Stra\xE1"
         "e 1; Hof",
         "", "K\x94ln 50667", "Liebe Zo\x89", "+49 221", "a,b;c\\d", "x", "\x8E\x99\x9A"},
        {"Mary Ann *Lee Jones", "", "", "Ottawa, ON K1A 0B1"},
    };
    ASSERT_NO_FATAL_FAILURE(Load(people));
    std::vector<std::string> keys;
    for (int line = 1; line <= index.NameCount; ++line)
      keys.push_back(index.ReadLineAlpha(line) + index.ReadLineZip(line));
    WriteOut(WriteOutKeys("PEOPLE." + type, type, "Y", "", "N"));
    ASSERT_NO_FATAL_FAILURE(Load({}, "A:EMPTY" + type));
    // A headed table shows its columns first; any key goes on.
    ReadIn(ReadInKeys("PEOPLE." + type, type) + (type == "H" ? Keys(" ") : KeyScript{}));
    std::vector<Lines> expected = people;
    // A comma in ADD1 ends a street line of a card: what follows it comes
    // back on ADD2.
    if (type == "V") expected[1] = {"Cid \"Kid\" Clark", "3 Ash Rd", "Apt 4", "Dover, DE 19901"};
    std::sort(expected.begin(), expected.end());
    std::vector<Lines> got = Names();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    std::vector<std::string> keys_again;
    for (int line = 1; line <= index.NameCount; ++line)
      keys_again.push_back(index.ReadLineAlpha(line) + index.ReadLineZip(line));
    EXPECT_EQ(keys_again, keys);
    EXPECT_TRUE(Shows(21, 13, "READ NAMES COMPLETED"));
    // Nothing was lost on the way.
    EXPECT_TRUE(Shows(24, 13, std::string(30, ' ')));
    EXPECT_TRUE(Shows(20, 13, std::string(30, ' ')));
  }
}

// Every operation on the new file fails in turn, and so does each read of a
// name: nothing is deleted, the new file is closed, and the box is the last
// word.
TEST_F(WriteNamesTest, AFailureWritingTheNewFileDeletesNothing) {
  struct Point {
    Op op;
    int nth;
    int error;
    int box_column;
    const char* box;
  };
  int covered = 0;
  for (const char* type : {"A", "K"}) {
    const bool name_file = std::string(type) == "K";
    std::vector<Point> points;
    // Writes: record 1 of a name file, then the names gathered in one
    // piece; the names are read in one piece too.
    for (int n = 1; n <= (name_file ? 2 : 1); ++n)
      points.push_back({Op::kWrite, n, pc::err::kDiskFull, 17, "DISK F-U-L-L"});
    points.push_back({Op::kSync, 1, pc::err::kDiskMedia, 17, "DISK ERROR"});
    points.push_back({Op::kClose, 1, pc::err::kDiskNotReady, 17, "DISK ERROR"});
    points.push_back({Op::kOpen, 1, pc::err::kPermissionDenied, 12, "DISK WRITE PROTECTED"});
    points.push_back({Op::kRead, 1, pc::err::kDiskMedia, 17, "DISK ERROR"});
    for (const Point& p : points) {
      SCOPED_TRACE(std::string(type) + " op " + std::to_string(static_cast<int>(p.op)) + " #" +
                   std::to_string(p.nth));
      ASSERT_NO_FATAL_FAILURE(Load({kAnn, kBob, kCid}));
      std::filesystem::remove(m.PathOf("OUT"));
      const std::string before = FileOnDisk("NAMES");
      const int opens = m.disk.Count(Op::kOpen);
      const int closes = m.disk.Count(Op::kClose);
      WriteOut(Then([&] { m.disk.FailNth(p.op, p.nth, p.error); }) + WriteOutKeys("OUT", type, "Y", "", "Y"));
      EXPECT_EQ(FileOnDisk("NAMES"), before);
      EXPECT_EQ(index.NameCount, 3);
      EXPECT_EQ(names.FileState, FileState::kStored);
      EXPECT_TRUE(Shows(20, p.box_column, p.box));
      EXPECT_EQ(ErrorBeeps(), 1);
      // Every file opened was closed (a failed close gives the file up).
      const int failed_opens = p.op == Op::kOpen ? 1 : 0;
      EXPECT_EQ(m.disk.Count(Op::kOpen) - opens - failed_opens, m.disk.Count(Op::kClose) - closes);
      ++covered;
    }
  }
  EXPECT_GE(covered, 11);
}

// A copy of many names is written in several pieces: a failure at any of
// them leaves the new file holding whole names from its start, the
// ones before the failure, and deletes nothing.
TEST_F(WriteNamesTest, AFailureAtAnyPieceLeavesTheNamesBeforeItAndDeletesNothing) {
  ASSERT_NO_FATAL_FAILURE(Load(People(700)));
  WriteOut(WriteOutKeys("WHOLE", "K", "Y", "", "N"));
  ASSERT_TRUE(ShowsCompleted(700));
  const std::string whole = FileOnDisk("WHOLE");
  const std::string before = FileOnDisk("NAMES");
  {
    const Op op = Op::kWrite;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("write #" + std::to_string(n));
      ASSERT_NO_FATAL_FAILURE(Load(People(700)));
      std::filesystem::remove(m.PathOf("OUT"));
      WriteOut(Then([&] { m.disk.FailNth(op, n, pc::err::kDiskMedia); }) + WriteOutKeys("OUT", "K", "Y", "", "N"));
      EXPECT_TRUE(FileOnDisk("NAMES") == before);
      if (ShowsCompleted(700)) {
        // The fault came after every read and write of the copy.
        EXPECT_TRUE(FileOnDisk("OUT") == whole);
        EXPECT_GT(n, 2);
        break;
      }
      EXPECT_TRUE(Shows(20, 17, "DISK ERROR"));
      EXPECT_EQ(index.NameCount, 700);
      const std::string out = FileOnDisk("OUT");
      EXPECT_LT(out.size(), whole.size());
      EXPECT_EQ(out.size() % 256, 0u);
      EXPECT_TRUE(out == whole.substr(0, out.size()));
    }
  }
}

TEST_F(WriteNamesTest, AFailedDeletionStopsThereAndIsTheLastWord) {
  ASSERT_NO_FATAL_FAILURE(Load(People(5)));
  // Writing the copy writes record 1 and the names in one piece (2);
  // deleting marks record 1 bad (1) and writes each deleted name: the third
  // deletion fails.
  WriteOut(Then([&] { m.disk.FailNth(Op::kWrite, 2 + 1 + 3, pc::err::kDiskFull); }) +
           WriteOutKeys("OUT.KIV", "K", "Y", "", "Y"));
  EXPECT_EQ(index.NameCount, 3);
  EXPECT_EQ(index.SelectedCount, 3);
  ExpectIndexSound();
  EXPECT_TRUE(Shows(20, 17, "DISK F-U-L-L"));
  EXPECT_EQ(ErrorBeeps(), 1);
  EXPECT_EQ(FileOnDisk("OUT.KIV").size(), 6u * 256);
}

TEST_F(WriteNamesTest, TheNewFileNameIsChecked) {
  ASSERT_NO_FATAL_FAILURE(Load({kAnn}));
  MakeFile("taken.csv", "keep me");
  m.MakeDrive('B');
  auto beeps = [&](int n) { return Then([this, n] { EXPECT_EQ(ErrorBeeps(), n); }); };
  const SetupField& file = WriteOutField(e::kFile);
  WriteOut(Then([&] {
             EXPECT_TRUE(Shows(10, 48, "NAME FOR NEW FILE: A:"));
             EXPECT_TRUE(Shows(11, 67, "A"));
             EXPECT_TRUE(Shows(12, 67, "Y"));
             EXPECT_TRUE(Shows(13, 67, "12346"));
             EXPECT_TRUE(Shows(14, 67, "N"));
             EXPECT_EQ(m.video.CursorColumn(), 69);
           }) +
           Enter() + beeps(1) + Then([&] { EXPECT_TRUE(Shows(20, 13, "FILE NAME INVALID")); }) +
           Over(file, "NAMES") + Enter() + beeps(2) +
           Then([&] { EXPECT_TRUE(Shows(20, 5, "FILE NAME ALREADY ON DISK")); }) +
           // Found whatever the case, and never replaced.
           Over(file, "TAKEN.CSV") + Enter() + beeps(3) +
           Then([&] { EXPECT_TRUE(Shows(20, 5, "FILE NAME ALREADY ON DISK")); }) +
           // A drive that is not ready cannot tell.
           Left() + Left() + Text(PadTo("C:X", 14)) + Enter() + beeps(4) +
           Then([&] { EXPECT_TRUE(Shows(20, 17, "DISK ERROR")); }) + Left() + Left() +
           Text(PadTo("B:NEW.CSV", 14)) + Enter() + Then([&] {
             EXPECT_TRUE(Shows(20, 5, "                         "));
             EXPECT_TRUE(Shows(18, 48, "A  ASCII items: \"Name\",\"City\"<cr>"));
             EXPECT_TRUE(Shows(23, 48, "H  Table, header row first: from"));
             EXPECT_TRUE(Shows(11, 51, "     FILE TYPE: A(A/K/V/H)"));
           }) +
           Enter() + Enter() + Then([&] {
             EXPECT_TRUE(Shows(18, 48, "  OF    1 NAMES    1 SELECTED   "));
             EXPECT_TRUE(Shows(19, 48, "Using the numbers (1-9) shown"));
           }) +
           Enter() + Then([&] { EXPECT_TRUE(Shows(19, 57, "DELETE AFTER")); }) + Down() + beeps(5) + Enter());
  EXPECT_EQ(FileOnDisk("taken.csv"), "keep me");
  EXPECT_EQ(FileOnDisk("drive-B/NEW.CSV"),
            "\"Ann Van Dyke\",\"1 Elm St\",\"\",\"Springfield IL 62704\",\"555-0101\"\r\n");
  EXPECT_TRUE(ShowsCompleted(1));
}

// The new file is made only where nothing answers to its name, whatever
// the type: a link there (even one leading nowhere, out of the drive) is a
// name on the disk, and so is a file that took the name after it was
// accepted; neither is written, and nothing is deleted.
TEST_F(WriteNamesTest, TheNewFileIsNeverMadeThroughALinkNorOverAFileThatAppeared) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Made before the set-up (refused at the name) or once the name was
    // accepted (refused when writing starts).
    bool after_accepted;
    std::function<void(const std::string& out, const OutsideDir& outside)> make;
    std::string outside_bytes;  // what TARGET holds outside, "-" for nothing there
  };
  const Case cases[] = {
      {"a link leading nowhere, out of the drive", false,
       [](const std::string& out, const OutsideDir& o) { fs::create_symlink(o.PathOf("TARGET"), out); }, "-"},
      {"a link to a file", false,
       [](const std::string& out, const OutsideDir& o) {
         std::ofstream(o.PathOf("TARGET")) << "theirs";
         fs::create_symlink(o.PathOf("TARGET"), out);
       },
       "theirs"},
      {"a file that appeared", true,
       [](const std::string& out, const OutsideDir&) { std::ofstream(out) << "theirs"; }, "-"},
      {"a link leading nowhere that appeared", true,
       [](const std::string& out, const OutsideDir& o) { fs::create_symlink(o.PathOf("TARGET"), out); }, "-"},
  };
  for (const char* type : {"A", "K", "V"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(type) + ": " + c.what);
      ASSERT_NO_FATAL_FAILURE(Load({kAnn, kBob, kCid}));
      const OutsideDir outside;
      const std::string out = m.PathOf("out.csv");
      fs::remove(out);
      if (!c.after_accepted) c.make(out, outside);
      const KeyScript name = Over(WriteOutField(e::kFile), "OUT.CSV") + Enter();
      if (c.after_accepted) {
        KeyScript rest = Text(type) + Enter() + Text("Y") + Enter();
        if (std::string(type) == "A") rest = rest + Enter();  // LINES TO WRITE as they stand
        WriteOut(name + Then([&] { c.make(out, outside); }) + rest + Text("Y") + Enter());
      } else {
        // Refused at once; the name is asked again.
        WriteOut(name + Then([&] { EXPECT_TRUE(Shows(20, 5, "FILE NAME ALREADY ON DISK")); }) + Esc());
      }
      if (c.after_accepted) {
        EXPECT_TRUE(Shows(20, 5, "FILE NAME ALREADY ON DISK"));
      }
      EXPECT_EQ(ErrorBeeps(), 1);
      EXPECT_EQ(index.NameCount, 3);
      EXPECT_EQ(names.FileState, FileState::kStored);
      EXPECT_TRUE(fs::is_symlink(out) || FileOnDisk("out.csv") == "theirs");
      if (c.outside_bytes == "-") {
        EXPECT_EQ(outside.Names(), std::vector<std::string>{});
      } else {
        EXPECT_EQ(outside.Names(), std::vector<std::string>{"TARGET"});
        std::ifstream in(outside.PathOf("TARGET"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  c.outside_bytes);
      }
    }
  }
}

TEST_F(WriteNamesTest, EscWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(Load({kAnn}));
  WriteOut(Over(WriteOutField(e::kFile), "OUT") + Enter() + Esc());
  EXPECT_FALSE(std::filesystem::exists(m.PathOf("OUT")));
  EXPECT_TRUE(Shows(8, 2, "   "));
}

}  // namespace
}  // namespace orvanel
