#include "files/read_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "files/exchange_rig.h"
#include "namefile/file_bytes.h"
#include "reliability/name_file_scan.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;
namespace e = read_in_entry;

const Lines kZed = {"Zed Zulu", "9 Last Rd", "Omega 99999"};

struct Box {
  int row;
  int column;
  std::string text;
};

std::vector<Lines> Sorted(std::vector<Lines> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class ReadNamesTest : public ::testing::Test, public ExchangeRig {
 protected:
  // The names of the loaded file other than the one it started with.
  std::vector<Lines> Added() {
    std::vector<Lines> all = Names();
    all.erase(std::remove(all.begin(), all.end(), kZed), all.end());
    return Sorted(all);
  }
  ::testing::AssertionResult ShowsCompleted(int count) const {
    std::string number = std::to_string(count);
    auto done = Shows(21, 13, "READ NAMES COMPLETED");
    if (!done) return done;
    return Shows(23, 15, std::string(7 - number.size(), ' ') + number + " RECORDS ");
  }
};

// Whole reads of plain-text files into a file holding one name: the names
// added and the last word in the message area.
TEST_F(ReadNamesTest, PlainTextFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* lines;  // LOAD INTO LINES
    std::vector<Lines> added;
    Box end;  // what the message area says at the end
  };
  const std::string four =
      "\"Ann Lee\",\"1 Elm St\",\"x\",\"Dover DE 19901\"\r\n"
      "\"Bob Roe\",\"2 Oak Av\",\"y\",\"Salem OR 97301\"\r\n";
  const Box kDone = {21, 13, "READ NAMES COMPLETED"};
  const Box kNameCutShort = {20, 6, "FILE ENDS PART WAY THROUGH A NAME"};
  const Box kNothing = {21, 13, std::string(20, ' ')};
  const std::vector<Case> cases = {
      {"quoted items hold commas",
       "\"John Doe\",\"12 Main St\",\"Springfield, IL 62704\",\"\"\r\n"
       "\"Ann Lee\",\"1 Elm St\",\"Dover, DE 19901\",\"\"\r\n",
       "1234",
       {{"Ann Lee", "1 Elm St", "Dover, DE 19901"}, {"John Doe", "12 Main St", "Springfield, IL 62704"}},
       kDone},
      {"unquoted items keep inner blanks, lose leading blanks and tabs",
       "\t  Bob  Brown ,  5 Oak  Ave\t\r\n",
       "12",
       {{"Bob  Brown", "5 Oak  Ave"}},
       kDone},
      {"1234 on four-item lines",
       four,
       "1234",
       {{"Ann Lee", "1 Elm St", "x", "Dover DE 19901"}, {"Bob Roe", "2 Oak Av", "y", "Salem OR 97301"}},
       kDone},
      {"1204 drops the third item",
       four,
       "1204",
       {{"Ann Lee", "1 Elm St", "", "Dover DE 19901"}, {"Bob Roe", "2 Oak Av", "", "Salem OR 97301"}},
       kDone},
      {"12 on four-item lines: two names a line",
       four,
       "12",
       {{"Ann Lee", "1 Elm St"}, {"x", "Dover DE 19901"}, {"Bob Roe", "2 Oak Av"}, {"y", "Salem OR 97301"}},
       kDone},
      {"a blank last line: the names before it, then error 62",
       four + "\r\n",
       "1234",
       {{"Ann Lee", "1 Elm St", "x", "Dover DE 19901"}, {"Bob Roe", "2 Oak Av", "y", "Salem OR 97301"}},
       kNameCutShort},
      {"Ctrl-Z at the end", "\"Ann Lee\",\"1 Elm St\"\r\n\x1A", "12", {{"Ann Lee", "1 Elm St"}}, kDone},
      {"CR LF",
       "Ann Lee,1 Elm St\r\nBob Roe,2 Oak Av\r\n",
       "12",
       {{"Ann Lee", "1 Elm St"}, {"Bob Roe", "2 Oak Av"}},
       kDone},
      {"LF only, as from today's programs",
       "Ann Lee,1 Elm St\nBob Roe,\"2 Oak Av\"\n",
       "12",
       {{"Ann Lee", "1 Elm St"}, {"Bob Roe", "2 Oak Av"}},
       kDone},
      {"CR only",
       "Ann Lee,1 Elm St\rBob Roe,2 Oak Av\r",
       "12",
       {{"Ann Lee", "1 Elm St"}, {"Bob Roe", "2 Oak Av"}},
       kDone},
      {"a byte-order mark",
       "\xEF\xBB\xBF\"Ann Lee\",\"1 Elm St\"\r\n",
       "12",
       {{"Ann Lee", "1 Elm St"}},
       kDone},
      {"items longer than their fields are cut",
       "\"Bartholomew Fitzgerald-Smythe III\",\"A Very Long Greeting Line Indeed\",12345\r\n",
       "159",
       {{"Bartholomew Fitzgerald-Smythe", "", "", "", "A Very Long Greeting Line", "", "", "", "1234"}},
       kDone},
      {"a missing closing quote runs to the end",
       "\"Ann Lee\",\"1 Elm St\r\nBob,x\r\n",
       "12",
       {{"Ann Lee", "1 Elm St Bob,x"}},
       kDone},
      {"doubled quotes inside an item",
       "\"Ann \"\"Red\"\" Lee\",\"1 \"\"A\"\" St\"\r\n",
       "12",
       {{"Ann \"Red\" Lee", "1 \"A\" St"}},
       kDone},
      {"an empty file adds nothing", "", "12", {}, kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("IN.TXT", c.bytes);
    ReadIn(ReadInKeys("IN.TXT", "A", c.lines));
    EXPECT_EQ(Added(), Sorted(c.added));
    EXPECT_EQ(names.FileState, c.added.empty() ? FileState::kStored : FileState::kChanged);
    EXPECT_EQ(index.IndexOrder, IndexOrder::kAlpha);
    ExpectIndexSound();
    EXPECT_TRUE(Shows(c.end.row, c.end.column, c.end.text));
    if (c.end.text == kDone.text) {
      EXPECT_TRUE(ShowsCompleted(static_cast<int>(c.added.size())));
    }
    // The line numbers beside the name editing area are gone.
    EXPECT_TRUE(Shows(8, 2, "   "));
  }
}

// A file that is UTF-8 comes in as code page 437, with the characters the
// page lacks written "?" and counted under the completion, and the encoding
// told under it; a code page 437 file comes in byte for byte.
TEST_F(ReadNamesTest, Utf8AndCodePage437Files) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Lines> added;
    std::string notice;  // row 24 from column 13; "" for none
    std::string read;    // row 22 from column 13
  };
  const Case cases[] = {
      {"UTF-8 with a byte-order mark and accents the page has",
       "\xEF\xBB\xBFZo\xC3\xAB \xC3\x85ngstr\xC3\xB6m,Stra\xC3\x9F"
       "e 1\r\nRen\xC3\xA9 Roe,x\r\n",
       {{"Ren\x82 Roe", "x"},
        {"Zo\x89 \x8Fngstr\x94m",
         "Stra\xE1"
         "e 1"}},
       "",
       " 2 NAMES READ IN UTF-8"},
      {"characters the page lacks",
       "S\xE2\x82\xACren \xF0\x9F\x98\x80,\xE2\x82\xAC 5\r\nAnn,\xE2\x82\xAC\r\n",
       {{"Ann", "?"}, {"S?ren ?", "? 5"}},
       " 4 CHARACTERS NOT KEPT",
       " 2 NAMES READ IN UTF-8"},
      {"one", "Bj\xE2\x82\xACrn,1\r\n", {{"Bj?rn", "1"}}, " 1 CHARACTER NOT KEPT", " 1 NAME READ IN UTF-8"},
      {"code page 437 bytes",
       "Jos\x82,M\x81ller\r\n",
       {{"Jos\x82", "M\x81ller"}},
       "",
       " 1 NAME READ IN CODE PAGE 437"},
      {"plain ASCII tells no encoding", "Ann,1\r\n", {{"Ann", "1"}}, "", " 1 NAME READ"},
      {"as many strays as UTF-8 sequences keep the whole file as bytes",
       "Ren\xC3\xA9,1\r\nJos\x82,2\r\n",
       {{"Jos\x82", "2"}, {"Ren\xC3\xA9", "1"}},
       "",
       " 2 NAMES READ IN CODE PAGE 437"},
      {"a stray byte among UTF-8 letters is one character not kept",
       "Ren\xC3\xA9,Zo\xC3\xAB\r\nJos\x82,2\r\n",
       {{"Jos?", "2"}, {"Ren\x82", "Zo\x89"}},
       " 1 CHARACTER NOT KEPT",
       " 2 NAMES READ IN UTF-8"},
      {"after Ctrl-Z nothing counts",
       "Ren\xC3\xA9,1\r\n\x1A\x82\x82",
       {{"Ren\x82", "1"}},
       "",
       " 1 NAME READ IN UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("IN.TXT", c.bytes);
    ReadIn(ReadInKeys("IN.TXT", "A", "12"));
    EXPECT_EQ(Added(), Sorted(c.added));
    EXPECT_TRUE(ShowsCompleted(static_cast<int>(c.added.size())));
    EXPECT_TRUE(Shows(22, 2, std::string(11, ' ')));
    EXPECT_TRUE(Shows(22, 13, PadTo(c.read, 32)));
    EXPECT_TRUE(Shows(24, 13, PadTo(c.notice, 32)));
    EXPECT_EQ(ErrorBeeps(), 0);
    ExpectIndexSound();
  }
  // The line goes on the screen whole, within the message area, however
  // great the count.
  std::string many;
  for (int n = 0; n < 1000; ++n) many += "N" + std::to_string(n) + " \xE2\x82\xAC\r\n";
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("IN.TXT", many);
  ReadIn(ReadInKeys("IN.TXT", "A", "1"));
  EXPECT_TRUE(ShowsCompleted(1000));
  EXPECT_TRUE(Shows(24, 13, " 1000 CHARACTERS NOT KEPT"));
  EXPECT_TRUE(Shows(24, 45, "   "));
  // The next message clears it with the rest of the area.
  console.ShowInMessageArea(screen::kNone);
  EXPECT_TRUE(Shows(24, 2, std::string(43, ' ')));
}

// Whether a file is UTF-8 is told by all of it, whichever piece of the
// reading a character falls in: here one is split between the first piece
// and the second.
TEST_F(ReadNamesTest, Utf8IsToldAcrossThePiecesOfTheFile) {
  // 16382 bytes, then "R" and the two bytes of a character at 16383-16384.
  const std::string first = std::string(16380, 'a') + "\r\nR";
  struct Case {
    const char* what;
    std::string split;  // from byte 16383 on
    std::vector<Lines> added;
  };
  const Case cases[] = {
      {"a whole character", "\xC3\xA9,1\r\n", {{std::string(30, 'a')}, {"R\x82"}, {"1"}}},
      // A lone C3 after a letter is a Windows-1252 letter (Ã), which the
      // page lacks: it comes as its base letter.
      {"a character cut short by a comma", "\xC3,1\r\n", {{std::string(30, 'a')}, {"RA"}, {"1"}}},
      {"a character cut short by the end", "\xE2\x82", {{std::string(30, 'a')}, {"R\xE2\x82"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("IN.TXT", first + c.split);
    ReadIn(ReadInKeys("IN.TXT", "A", "1"));
    EXPECT_EQ(Added(), Sorted(c.added));
  }
}

// Type V: a name a card, its lines as the card gives them; LOAD INTO LINES
// is passed over like a name file's.
TEST_F(ReadNamesTest, VCardFiles) {
  const std::string cards =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\xC3\xAB "
      "\xC3\x85ngstr\xC3\xB6m\r\nN:\xC3\x85ngstr\xC3\xB6m;Zo\xC3\xAB;;;\r\n"
      "ADR;TYPE=HOME:;;12 Main St;Springfield;IL;62704;USA\r\nTEL:555-0101\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nN:S\xE2\x82\xACrensen;Bo;;;\r\nNOTE:\xF0\x9F\x98\x80\r\nEND:VCARD\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Lines> added;
    Box end;
    std::string notice;
    int beeps;
  };
  const Case cases[] = {
      {"two cards",
       cards,
       {{"Bo S?rensen", "", "", "", "", "", "?"},
        {"Zo\x89 \x8Fngstr\x94m", "12 Main St", "", "Springfield, IL 62704", "", "555-0101"}},
       {21, 13, "READ NAMES COMPLETED"},
       // The country of the address is no line of the name.
       "1 COUNTRY NOT KEPT, 2 CHARACTERS NOT KEPT",
       0},
      {"a file with no card",
       "Name,Street\r\nAnn,1 Elm St\r\n",
       {},
       {20, 9, "FILE WAS NOT A \"NAME\" FILE"},
       "",
       1},
      {"an empty file", "", {}, {20, 9, "FILE WAS NOT A \"NAME\" FILE"}, "", 1},
      {"the file ends inside a card",
       cards + "BEGIN:VCARD\r\nFN:Cut Short\r\n",
       {{"Bo S?rensen", "", "", "", "", "", "?"},
        {"Zo\x89 \x8Fngstr\x94m", "12 Main St", "", "Springfield, IL 62704", "", "555-0101"}},
       {20, 6, "FILE ENDS PART WAY THROUGH A NAME"},
       "",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("PEOPLE.VCF", c.bytes);
    ReadIn(Over(ReadInField(e::kFile), "PEOPLE.VCF") + Enter() + Text("v") + Enter());
    EXPECT_EQ(Added(), Sorted(c.added));
    EXPECT_TRUE(Shows(c.end.row, c.end.column, c.end.text));
    if (!c.notice.empty()) {
      EXPECT_TRUE(ShowsCompleted(static_cast<int>(c.added.size())));
      EXPECT_NE(m.TextAt(24, 1, 80).find(c.notice), std::string::npos) << m.TextAt(24, 1, 80);
    }
    EXPECT_TRUE(Shows(12, 66, "123456789   "));
    EXPECT_EQ(ErrorBeeps(), c.beeps);
    ExpectIndexSound();
  }
  // Keys derived as for any name typed in.
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("PEOPLE.VCF", cards);
  ReadIn(Over(ReadInField(e::kFile), "PEOPLE.VCF") + Enter() + Text("V") + Enter());
  std::vector<std::string> keys;
  for (int line = 1; line <= index.NameCount; ++line)
    keys.push_back(index.ReadLineAlpha(line) + "/" + index.ReadLineZip(line));
  EXPECT_EQ(keys, (std::vector<std::string>{"ANGST/62704 ", "S?REN/000000", "ZULU /99999 "}));
}

// Type H: before reading starts, the columns the table's first row names,
// those used and those left out, on a screen of their own; Esc stops there
// with nothing read, any other key goes on. The completion then tells the
// names read, the encoding and what did not come in.
TEST_F(ReadNamesTest, HeadedTableShowsItsColumnsFirst) {
  const std::string sheet =
      "Name,Address,City,State,ZIP,Country,Birthday,E-mail,Web Page\r\n"
      "Ren\xC3\xA9 Roe,1 Elm St,Reno,NV,89501,USA,1970-01-01,rene@example.com,\r\n"
      "Ann Lee,2 Oak Av,Rome,GA,30161,,,,\r\n"
      ",,,,,\r\n";
  const KeyScript setup = ReadInKeys("SHEET.CSV", "H");
  auto columns_shown = [&] {
    EXPECT_TRUE(Shows(8, 48, "COLUMNS OF THE TABLE"));
    EXPECT_TRUE(Shows(10, 48, "USED:"));
    EXPECT_TRUE(Shows(11, 48, " Name, Address, City, State,     "));
    EXPECT_TRUE(Shows(12, 48, " ZIP, Country, E-mail"));
    EXPECT_TRUE(Shows(14, 48, "LEFT OUT:"));
    EXPECT_TRUE(Shows(15, 48, " Birthday, Web Page"));
    EXPECT_TRUE(Shows(24, 48, "Esc STOPS,  ANY KEY GOES ON"));
  };
  struct Case {
    const char* what;
    KeyScript key;
    std::vector<Lines> added;
  };
  const Case cases[] = {
      {"Esc stops", Esc(), {}},
      {"any other key goes on",
       Keys("x"),
       {{"Ann Lee", "2 Oak Av", "Rome, GA 30161"},
        {"Ren\x82 Roe", "1 Elm St", "Reno, NV 89501", "", "", "", "rene@example.com"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("SHEET.CSV", sheet);
    ReadIn(setup + Then(columns_shown) + c.key);
    EXPECT_EQ(Added(), Sorted(c.added));
    EXPECT_EQ(ErrorBeeps(), 0);
    ExpectIndexSound();
    if (c.added.empty()) {
      EXPECT_EQ(m.TextAt(21, 2, 43), std::string(43, ' '));
      EXPECT_EQ(names.FileState, FileState::kStored);
      continue;
    }
    EXPECT_TRUE(ShowsCompleted(2));
    EXPECT_EQ(m.TextAt(22, 13, 32), PadTo(" 2 NAMES READ IN UTF-8", 32));
    EXPECT_EQ(m.TextAt(24, 13, 32), PadTo(" 1 COUNTRY NOT KEPT", 32));
    // The set-up is back in the multi-use area.
    EXPECT_TRUE(Shows(8, 49, "READ NAMES IN FROM ANOTHER FILE"));
  }
}

// A headed table that holds no row is no table of names; one with a header
// row alone adds none.
TEST_F(ReadNamesTest, HeadedTableWithoutNames) {
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("EMPTY.CSV", "\r\n\r\n");
  ReadIn(ReadInKeys("EMPTY.CSV", "H"));
  EXPECT_TRUE(Shows(20, 9, "FILE WAS NOT A \"NAME\" FILE"));
  EXPECT_EQ(ErrorBeeps(), 1);
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("HEADER.CSV", "Name,City\r\n");
  ReadIn(ReadInKeys("HEADER.CSV", "H") + Enter());
  EXPECT_TRUE(Added().empty());
  EXPECT_EQ(m.TextAt(21, 2, 43), std::string(43, ' '));
}

// The message area from column 2 to 44 on one row: blank but for `text`
// from `column` on.
std::string AreaRow(int column, const std::string& text = "") {
  return PadTo(std::string(static_cast<size_t>(column - 2), ' ') + text, 43);
}

// Whatever a read-in replaced, dropped or cut in the names it added is
// counted beside the completion, one row for each kind, the rows apart and
// within the message area; and no name added holds a control character,
// whichever way it came in.
TEST_F(ReadNamesTest, TheCompletionCountsWhatTheNamesLost) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string file;
    KeyScript keys;
    std::vector<Lines> added;
    // Rows 20, 22 and 24 of the message area.
    std::string row_20, row_22, row_24;
  };
  const std::string blank = AreaRow(2);
  const std::string long_street = "1600 Pennsylvania Ave NW, Room 5 East Wing";
  const auto plain = [](const char* lines) { return ReadInKeys("IN.TXT", "A", lines); };
  const KeyScript vcard = Over(ReadInField(e::kFile), "IN.TXT") + Enter() + Text("V") + Enter();
  const std::string damaged =
      NameFileBytes({NameRecordBytes({"Cy Clark", "55 Rue Royale\r\nApt 3", "CLARK", "     ",
                                      "555\x01"
                                      "0101"})},
                    std::nullopt);
  std::string many;
  for (int n = 0; n < 1000; ++n)
    many += "\"N" + std::to_string(n) + "\r\n\xE2\x82\xAC\",\"" + long_street + "\"\r\n";
  const std::vector<Case> cases = {
      {"a spreadsheet cell of two lines",
       "\"Ann Lee\",\"55 Rue Royale\r\nApt 3\",\"Paris\"\r\n",
       plain("124"),
       {{"Ann Lee", "55 Rue Royale Apt 3", "", "Paris"}},
       blank,
       AreaRow(13, " 1 NAME READ"),
       AreaRow(13, " 2 CONTROL CHARACTERS REPLACED")},
      {"lines cut to fit",
       "\"maggie@example.org,m.smith@example.org\",\"" + long_street + "\"\r\n",
       plain("72"),
       {{"", "1600 Pennsylvania Ave NW, Room", "", "", "", "", "maggie@example.org,m.smit"}},
       blank,
       AreaRow(13, " 1 NAME READ"),
       AreaRow(13, " 2 LINES CUT TO FIT")},
      // A curly quote and a letter the page lacks come as near as they can.
      {"characters changed, UTF-8",
       "O\xE2\x80\x99"
       "Brien,\xC5\x81\xC3\xB3"
       "d\xC5\xBA\r\n",
       plain("12"),
       {{"O'Brien", "L\xA2"
                    "dz"}},
       blank,
       AreaRow(13, " 1 NAME READ IN UTF-8"),
       AreaRow(13, " 3 CHARACTERS CHANGED")},
      {"one of each kind, UTF-8: two kinds to a row where they fit",
       "Bj\xE2\x82\xACrn\x01,\"" + long_street + "\"\r\n",
       plain("12"),
       {{"Bj?rn", "1600 Pennsylvania Ave NW, Room"}},
       AreaRow(13, " 1 CONTROL CHARACTER REPLACED"),
       AreaRow(13, " 1 NAME READ IN UTF-8"),
       AreaRow(5, " 1 CHARACTER NOT KEPT, 1 LINE CUT TO FIT")},
      {"NUL bytes and =00 of a card",
       "BEGIN:VCARD\r\nFN:A\0nn Lee\r\nTEL;ENCODING=QUOTED-PRINTABLE:555=000101\r\nEND:VCARD\r\n"s,
       vcard,
       {{"Ann Lee", "", "", "", "", "5550101"}},
       blank,
       AreaRow(13, " 1 NAME READ"),
       AreaRow(13, " 2 CONTROL CHARACTERS REPLACED")},
      {"a name file holding control characters",
       damaged,
       ReadInKeys("IN.TXT", "K"),
       {{"Cy Clark", "", "", "55 Rue Royale Apt 3", "", "5550101"}},
       blank,
       AreaRow(13, " 1 NAME READ"),
       AreaRow(13, " 3 CONTROL CHARACTERS REPLACED")},
      {"great counts move left to stay within the area; what has no room is counted",
       many,
       plain("12"),
       {},
       AreaRow(8, " 1000 LINES CUT TO FIT, AND 2000 MORE"),
       AreaRow(13, " 1000 NAMES READ IN UTF-8"),
       AreaRow(13, " 1000 CHARACTERS NOT KEPT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("IN.TXT", c.file);
    ReadIn(c.keys);
    if (!c.added.empty()) {
      EXPECT_EQ(Added(), Sorted(c.added));
    }
    const int added = index.NameCount - 1;
    EXPECT_TRUE(ShowsCompleted(added));
    EXPECT_EQ(m.TextAt(20, 2, 43), c.row_20);
    EXPECT_EQ(m.TextAt(22, 2, 43), c.row_22);
    EXPECT_EQ(m.TextAt(24, 2, 43), c.row_24);
    EXPECT_EQ(ErrorBeeps(), 0);
    for (const Lines& name : Names()) {
      for (const std::string& line : name) {
        for (char ch : line) EXPECT_FALSE(IsControlCharacter(ch)) << static_cast<int>(ch);
      }
    }
    ExpectIndexSound();
  }
  // The keys come from the lines as added: a NUL in a card's name is in
  // neither.
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("IN.TXT", "BEGIN:VCARD\r\nFN:Ann L\0ee\r\nEND:VCARD\r\n"s);
  ReadIn(vcard);
  EXPECT_EQ(index.ReadLineAlpha(1), "LEE  ");
}

// A read-in that an error ends shows the error's box and, on the row of the
// message area that no box uses, how many names went in before it, so that
// nobody reads them in again; a source that ends inside a name has a box of
// its own.
TEST_F(ReadNamesTest, AnErrorEndKeepsTheCountOfNamesAddedInSight) {
  struct Case {
    const char* what;
    std::string file;
    std::string type;
    std::function<void()> fault;  // armed as reading starts
    // The box, from row 20 on.
    std::vector<Box> box;
    bool some_added;  // else exactly two
  };
  std::string many;
  for (int n = 0; n < 2000; ++n) many += "Name " + std::to_string(n) + ",x\r\n";
  const std::vector<Box> ends_inside = {{20, 6, "FILE ENDS PART WAY THROUGH A NAME"},
                                        {22, 3, "All the names before it were added."},
                                        {23, 3, "The part of a name at the end of the"},
                                        {24, 3, "file was left out."}};
  const std::vector<Case> cases = {
      {"a plain-text file ends inside a name", "Ann Lee,1 Elm St\r\nBob Roe,2 Oak Av\r\nCy\r\n", "A", nullptr,
       ends_inside, false},
      {"a card file ends inside a card",
       "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Bob\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Cy\r\n",
       "V", nullptr, ends_inside, false},
      {"the disk fills while names are written",
       many,
       "A",
       [this] { m.disk.FailNth(Op::kWrite, 3, pc::err::kDiskFull); },
       {{20, 17, "DISK F-U-L-L"}, {22, 3, "You must either ERASE unused files on"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    names.CloseNameFile();
    MakeFile("NAMES", "");
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("IN.TXT", c.file);
    KeyScript keys = Over(ReadInField(e::kFile), "IN.TXT") + Enter() + Text(c.type) + Enter();
    if (c.type == "A") keys = keys + Over(ReadInField(e::kLines), "12");
    if (c.fault) keys = keys + Then(c.fault);
    ReadIn(c.type == "A" ? keys + Enter() : keys);
    const int added = index.NameCount - 1;
    if (c.some_added) {
      EXPECT_GT(added, 0);
      EXPECT_LT(added, 2000);
    } else {
      EXPECT_EQ(added, 2);
    }
    for (const Box& line : c.box) EXPECT_TRUE(Shows(line.row, line.column, line.text));
    EXPECT_EQ(m.TextAt(21, 2, 43), AreaRow(13, AddedNotice(added)));
    EXPECT_EQ(ErrorBeeps(), 1);
    ExpectIndexSound();
  }
}

TEST_F(ReadNamesTest, NamesAreAddedAsIfTypedWithTheirKeys) {
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  index.WantedOrder = IndexOrder::kZip;
  index.SortIndex();
  MakeFile("IN.TXT",
           "\"Mary *Van Buren\",\"1 Elm St\",\"Kinderhook NY 12106\",\"\"\r\n"
           "\"Al Adams\",\"2 Oak Av\",\"\",\"Quincy MA 02169\"\r\n");
  ReadIn(ReadInKeys("IN.TXT", "A", "1234"));
  ASSERT_EQ(index.NameCount, 3);
  // Alphabetical afterwards, though the index was in ZIP order before.
  EXPECT_EQ(index.IndexOrder, IndexOrder::kAlpha);
  std::vector<std::string> keys;
  for (int line = 1; line <= 3; ++line)
    keys.push_back(index.ReadLineAlpha(line) + "/" + index.ReadLineZip(line));
  EXPECT_EQ(keys, (std::vector<std::string>{"ADAMS/02169 ", "VAN B/12106 ", "ZULU /99999 "}));
  // New pointers after the file's own, and the stored index marked bad.
  EXPECT_EQ(std::abs(index.ReadLinePointer(1)), 3);
  EXPECT_EQ(FileOnDisk("NAMES").substr(0, 5), "*BAD*");
  EXPECT_EQ(ErrorBeeps(), 0);
}

TEST_F(ReadNamesTest, ABinaryFileReadsWithoutHarmAndNamesCutToTheirWidths) {
  std::mt19937 random(77);
  std::string bytes(6000, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(random() % 256);
    if (b == 26) b = 'Z';  // the whole file in play
  }
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("PROGRAM.EXE", bytes);
  ReadIn(ReadInKeys("PROGRAM.EXE", "A", "123456789"));
  EXPECT_GT(index.NameCount, 1);
  ExpectIndexSound();
  for (const Lines& name : Names()) {
    for (size_t n = 0; n < name.size(); ++n)
      EXPECT_LE(name[n].size(), static_cast<size_t>(NameRecord::kWidths[n]));
  }
  // The file ended inside a name or between two.
  EXPECT_TRUE(Shows(21, 13, "READ NAMES COMPLETED") || Shows(20, 6, "FILE ENDS PART WAY THROUGH A NAME"));
  // No line holds a control character.
  for (const Lines& name : Names()) {
    for (const std::string& line : name) {
      for (char c : line) EXPECT_FALSE(IsControlCharacter(c)) << static_cast<int>(c);
    }
  }
}

// A file of a name file's records: pointers 1 ... n, deleted ones among
// them, record 1 with the bad-index mark or a stored index.
TEST_F(ReadNamesTest, NameFileSource) {
  const std::vector<std::string> records = {
      NameRecordBytes({"Cy Clark", "Denver CO 80201", "CLARK", "80201 ", "555-0101"}),
      DeletedRecordBytes({"Di Dunn", "Reno NV 89501", "DUNN ", "89501 "}),
      NameRecordBytes({"Al Adams", "Quincy MA 02169", "ADAMS", "02169 "}),
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Lines> added;
  };
  const std::string bad_marked = NameFileBytes(records, std::nullopt);
  const std::string stored = NameFileBytes(
      records, std::vector<std::string>{StoredLine(3, "ADAMS", "02169"), StoredLine(1, "CLARK", "80201"),
                                        StoredLine(2, "|DEL|", "|DEL| ")});
  const std::vector<Lines> live = {{"Al Adams", "", "", "Quincy MA 02169"},
                                   {"Cy Clark", "", "", "Denver CO 80201", "", "555-0101"}};
  const std::vector<Case> cases = {
      {"marked bad: only the marker is tested", bad_marked, live},
      {"a stored index is not used", stored, live},
      {"a torn last record is no name", bad_marked + std::string(100, 'x'), live},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("OTHER.KIV", c.bytes);
    // LOAD INTO LINES is passed over: type K starts reading at once.
    ReadIn(ReadInKeys("OTHER.KIV", "K"));
    EXPECT_EQ(Added(), Sorted(c.added));
    EXPECT_TRUE(ShowsCompleted(2));
    EXPECT_TRUE(Shows(12, 66, "123456789   "));
    ExpectIndexSound();
    // Keys derived afresh: the source's own are not trusted.
    EXPECT_EQ(index.ReadLineAlpha(1), "ADAMS");
  }
}

TEST_F(ReadNamesTest, AFileThatIsNoNameFile) {
  for (const std::string& bytes :
       {std::string("Dear BLANK,\r\n") + std::string(300, '-'), std::string("short")}) {
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("LETTER.TXT", bytes);
    ReadIn(ReadInKeys("LETTER.TXT", "K"));
    EXPECT_TRUE(Shows(20, 9, "FILE WAS NOT A \"NAME\" FILE"));
    EXPECT_EQ(index.NameCount, 1);
    EXPECT_EQ(names.FileState, FileState::kStored);
    EXPECT_EQ(ErrorBeeps(), 1);
  }
}

TEST_F(ReadNamesTest, SetUpScreenAndItsRules) {
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("IN.TXT", "Ann Lee,1 Elm St\r\n");
  auto beeps = [&](int n) { return Then([this, n] { EXPECT_EQ(ErrorBeeps(), n); }); };
  ReadIn(Then([&] {
           EXPECT_TRUE(Shows(8, 49, "READ NAMES IN FROM ANOTHER FILE"));
           EXPECT_TRUE(Shows(10, 49, "   FILE TO READ: A:"));
           EXPECT_TRUE(Shows(12, 49, "LOAD INTO LINES: 1234"));
           EXPECT_TRUE(Shows(16, 2, " 9"));
           EXPECT_EQ(m.video.CursorRow(), 10);
           EXPECT_EQ(m.video.CursorColumn(), 68);  // after the drive
         }) +
         Enter() + Then([&] {
           // The drive alone is too short a name.
           EXPECT_TRUE(Shows(20, 13, "FILE NAME INVALID"));
         }) +
         beeps(1) + Text("NAMES") + Enter() + beeps(2) + Then([&] {
           // The loaded file itself: only the sound.
           EXPECT_TRUE(Shows(20, 13, "                 "));
         }) +
         Over(ReadInField(e::kFile), "NONE") + Enter() + Then([&] {
           EXPECT_TRUE(Shows(20, 10, "FILE NOT FOUND ON DISK"));
           EXPECT_EQ(m.video.CursorRow(), 10);
         }) +
         beeps(3) + Over(ReadInField(e::kFile), "in.txt") + Enter() + Then([&] {
           // Every type read in, a line or two each.
           EXPECT_TRUE(Shows(18, 48, "A  ASCII items: \"Name\",\"City\"<cr>"));
           EXPECT_TRUE(Shows(20, 48, "K  Kiv file, this program only"));
           EXPECT_TRUE(Shows(21, 48, "V  vCards of phones & address"));
           EXPECT_TRUE(Shows(23, 48, "H  Table, header row first: from"));
           EXPECT_TRUE(Shows(11, 49, "      FILE TYPE:   (A/K/V/H)"));
           EXPECT_TRUE(Shows(20, 10, "                      "));
           EXPECT_TRUE(Shows(10, 66, "A:in.txt"));  // as typed
         }) +
         Text("a") + Up() + beeps(3) + Then([&] { EXPECT_EQ(m.video.CursorRow(), 10); }) +  //
         Up() + beeps(4) + Enter() + Text("X") + Enter() + beeps(5) + Text("a") + Down() + Then([&] {
           EXPECT_TRUE(Shows(19, 48, "Using the numbers (1-9) shown"));
           EXPECT_TRUE(Shows(11, 66, "a"));
         }) +
         Text("12X") + Enter() + beeps(6) + Over(ReadInField(e::kLines), "12") + Down() + beeps(7) +
         Then([&] {
           // Down on the last entry only sounds; nothing has been read.
           EXPECT_EQ(index.NameCount, 1);
           EXPECT_EQ(m.video.CursorRow(), 12);
         }) +
         Enter());
  EXPECT_EQ(ErrorBeeps(), 7);
  EXPECT_EQ(Added(), (std::vector<Lines>{{"Ann Lee", "1 Elm St"}}));
  EXPECT_TRUE(ShowsCompleted(1));
}

TEST_F(ReadNamesTest, EscLeavesWithoutReading) {
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("IN.TXT", "Ann Lee,1 Elm St\r\n");
  ReadIn(Over(ReadInField(e::kFile), "IN.TXT") + Enter() + Text("A") + Enter() + Esc());
  EXPECT_EQ(index.NameCount, 1);
  EXPECT_EQ(names.FileState, FileState::kStored);
  EXPECT_TRUE(Shows(21, 13, std::string(20, ' ')));
  EXPECT_TRUE(Shows(8, 2, "   "));
}

TEST(ReadNamesFullTest, AFullIndexStopsBeforeTheNameThatDoesNotFit) {
  ExchangeRig rig(3);
  ASSERT_NO_FATAL_FAILURE(rig.Load({kZed}));
  rig.MakeFile("IN.TXT", "A One,1\r\nB Two,2\r\nC Three,3\r\nD Four,4\r\n");
  rig.ReadIn(ExchangeRig::ReadInKeys("IN.TXT", "A", "12"));
  EXPECT_EQ(rig.index.NameCount, 3);
  EXPECT_EQ(rig.Names(), (std::vector<Lines>{{"A One", "1"}, {"B Two", "2"}, kZed}));
  EXPECT_TRUE(rig.Shows(20, 8, "INDEX IN MEMORY FULL"));
  EXPECT_EQ(rig.ErrorBeeps(), 1);
  EXPECT_EQ(rig.names.FileState, FileState::kChanged);
  // What was added is in the file: a retrieve finds it.
  rig.names.CloseNameFile();
  rig.names.ClearNames();
  rig.names.FileName = "A:NAMES";
  rig.names.RetrieveFile(LoadMode::kLoad);
  EXPECT_EQ(rig.index.NameCount, 3);
}

// A store of a name that fails, and a read of the source that fails: the
// error's box is the last word, the names before it stay.
TEST_F(ReadNamesTest, FailuresWhileReading) {
  struct Case {
    const char* what;
    Op op;
    int nth;  // counted from the start of reading
    int error;
    int names_added;
    int box_column;
    const char* box;
    int beeps;
  };
  const Case cases[] = {
      // The first name marks record 1 bad; the names' records are written
      // after it, gathered.
      {"disk full at the first names' records", Op::kWrite, 2, pc::err::kDiskFull, 0, 17, "DISK F-U-L-L", 1},
      {"write protected at the first name's mark", Op::kWrite, 1, pc::err::kPermissionDenied, 0, 12,
       "DISK WRITE PROTECTED", 1},
      {"a read of the source fails", Op::kRead, 1, pc::err::kDiskMedia, 0, 17, "DISK ERROR", 1},
  };
  std::string many;
  for (int n = 0; n < 2000; ++n)
    many += "\"Name " + std::to_string(n) + "\",\"" + std::string(20, 'x') + "\"\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Load({kZed}));
    MakeFile("IN.TXT", many);
    ReadIn(Over(ReadInField(e::kFile), "IN.TXT") + Enter() + Text("A") + Enter() +
           Over(ReadInField(e::kLines), "12") + Then([&] { m.disk.FailNth(c.op, c.nth, c.error); }) +
           Enter());
    EXPECT_EQ(index.NameCount, 1 + c.names_added);
    EXPECT_TRUE(Shows(20, c.box_column, c.box));
    EXPECT_EQ(ErrorBeeps(), c.beeps);
    ExpectIndexSound();
  }
  // A read that fails part way: the names of what was read stay. The file
  // is looked through once before its names are read, in as many reads as
  // the reading takes: the failure is armed for the reading's second.
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  int reads = m.disk.Count(Op::kRead);
  const KeyScript keys = Over(ReadInField(e::kFile), "IN.TXT") + Enter() + Text("A") + Enter() +
                         Over(ReadInField(e::kLines), "12");
  ReadIn(keys + Then([&] { reads = m.disk.Count(Op::kRead); }) + Enter());
  reads = m.disk.Count(Op::kRead) - reads;
  ASSERT_EQ(index.NameCount, 2001);
  ASSERT_EQ(reads % 2, 0) << reads;
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  ReadIn(keys + Then([&] { m.disk.FailNth(Op::kRead, reads / 2 + 2, pc::err::kDiskMedia); }) + Enter());
  EXPECT_GT(index.NameCount, 100);
  EXPECT_LT(index.NameCount, 2001);
  EXPECT_TRUE(Shows(20, 17, "DISK ERROR"));
  ExpectIndexSound();
}

// The records of the names read are written a piece at a time. Whichever
// of those writes fails, the names it held are not added: the file holds
// the names of the pieces before it, the index exactly those, the count
// shown says so, and the failure's box is the last word.
TEST_F(ReadNamesTest, AFailedWriteOfGatheredNamesAddsNoneOfThem) {
  constexpr int kNames = 2000;
  std::string source;
  for (int n = 0; n < kNames; ++n) source += "Name " + std::to_string(n) + ",x\r\n";
  const KeyScript keys = Over(ReadInField(e::kFile), "IN.TXT") + Enter() + Text("A") + Enter() +
                         Over(ReadInField(e::kLines), "12");
  // The loaded file made anew each time, so that it holds no names of a
  // run before.
  auto load = [&] {
    names.CloseNameFile();
    MakeFile("NAMES", "");
    Load({kZed});
  };
  ASSERT_NO_FATAL_FAILURE(load());
  MakeFile("IN.TXT", source);
  int writes = m.disk.Count(Op::kWrite);
  ReadIn(keys + Then([&] { writes = m.disk.Count(Op::kWrite); }) + Enter());
  writes = m.disk.Count(Op::kWrite) - writes;
  ASSERT_EQ(index.NameCount, 1 + kNames);
  // The mark in record 1, then a few pieces: far fewer writes than names.
  ASSERT_GE(writes, 4);
  ASSERT_LE(writes, 1 + kNames / 200);

  // Write 1 is the mark, failed in FailuresWhileReading.
  for (int failed = 2; failed <= writes; ++failed) {
    SCOPED_TRACE(::testing::Message() << "write " << failed << " of " << writes << " fails");
    ASSERT_NO_FATAL_FAILURE(load());
    int on_disk = -1;  // the names the file holds as the write fails
    m.disk.on_failure = [&](Op, int) {
      on_disk = static_cast<int>(ScanNameFile(FileOnDisk("NAMES"), true).LiveNames().size());
    };
    // The box covers the count at the end: the count is taken as the
    // terminal last showed it.
    std::string count_shown;
    m.video.SetPresenter([&] { count_shown = m.TextAt(23, 15, 16); });
    ReadIn(keys + Then([&] { m.disk.FailNth(Op::kWrite, failed, pc::err::kDiskFull); }) + Enter());
    m.disk.on_failure = nullptr;
    m.video.SetPresenter(nullptr);
    ASSERT_GE(on_disk, 1);
    const int added = index.NameCount - 1;
    EXPECT_EQ(added, on_disk - 1);
    EXPECT_LT(added, kNames);
    EXPECT_TRUE(Shows(20, 17, "DISK F-U-L-L"));
    EXPECT_EQ(count_shown,
              std::string(7 - std::to_string(added).size(), ' ') + std::to_string(added) + " RECORDS ");
    EXPECT_EQ(ErrorBeeps(), 1);
    ExpectIndexSound();
    // The names added are the first of the source, and the file, loaded
    // afresh, holds just those.
    std::vector<Lines> expected = {kZed};
    for (int n = 0; n < added; ++n) expected.push_back({"Name " + std::to_string(n), "x"});
    EXPECT_EQ(Names(), Sorted(expected));
    names.CloseNameFile();
    names.ClearNames();
    names.FileName = "A:NAMES";
    names.RetrieveFile(LoadMode::kLoad);
    EXPECT_EQ(index.NameCount, 1 + added);
    EXPECT_EQ(Names(), Sorted(expected));
  }
}

// The count runs while names are read, drawn as often as anyone can read it
// (and shown by the terminal only then), not for every name.
TEST_F(ReadNamesTest, TheRunningCountIsDrawnEveryHundredNames) {
  constexpr int kNames = 1234;
  std::string source;
  for (int n = 0; n < kNames; ++n) source += "Name " + std::to_string(n) + "\r\n";
  ASSERT_NO_FATAL_FAILURE(Load({kZed}));
  MakeFile("IN.TXT", source);
  int presented = 0;
  m.video.SetPresenter([&] { ++presented; });
  ReadIn(ReadInKeys("IN.TXT", "A", "1"));
  m.video.SetPresenter(nullptr);
  EXPECT_TRUE(ShowsCompleted(kNames));
  // 0, 100, ... 1200, the last count, and the count beside the completion.
  EXPECT_GE(presented, kNames / 100 + 2);
  EXPECT_LE(presented, kNames / 100 + 4);
}

}  // namespace
}  // namespace orvanel
