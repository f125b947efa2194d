/*
 * Checks the reader that splits comma-and-quote text into names, the digit map that says which
 * line each item fills, and the writer that makes such text from a name. The first table goes
 * through ReadAll, which hands the reader its bytes whole or in pieces, reuses one record and
 * stops at the first error; a row pairs the bytes and digits with the names and error they must
 * give. Later tests drive the reader directly, to look at its counts of replaced, cut and unkept
 * characters, at a source that fails and at how far it reads ahead. The last test joins both
 * directions: names are written, read back and compared line by line.
 */
#include "files/ascii_name_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/text.h"
#include "namefile/keys.h"
#include "pc/error_numbers.h"

namespace orvanel {
namespace {

using Lines = std::vector<std::string>;

// Lines 1 to 10 of a name as the reader leaves them.
Lines ReadLines(const NameRecord& record) { return Lines(record.slots.begin(), record.slots.begin() + 10); }

// Pads the list to the ten lines that ReadLines returns, so a row gives just the leading lines and
// the rest must come back empty.
Lines Expect(Lines lines) {
  lines.resize(10);
  return lines;
}

// The names completed before reading stopped, and the error that stopped it. The error stays 0
// when the file came to its end between two names; a name that failed is not in the list.
struct ReadResult {
  std::vector<Lines> names;
  int error = 0;
};

// A source that gives the bytes in pieces of `size`.
AsciiNameReader::ByteSource Pieces(std::string bytes, size_t size) {
  // The source owns its bytes and its place in them, so it can outlive the caller's string. The
  // lambda is mutable because `at` moves on with every call.
  return [bytes = std::move(bytes), size, at = size_t{0}](std::string* piece) mutable {
    *piece = bytes.substr(std::min(at, bytes.size()), size);
    // This can run past the last byte, and substr throws for a start beyond the size, hence the
    // min above. From then on the piece is empty and the result still 0, which tells the reader
    // that the bytes are at an end.
    at += size;
    return 0;
  };
}

// Zero is free to mean "not in pieces", since a source giving pieces of no bytes would look like
// an empty file.
constexpr size_t kWhole = 0;

// Reads names as the reading-in dialog does: one record reused for every
// name, a name only when the file is not at its end, stopping at the first
// error. The bytes come whole, or in pieces of piece_size.
ReadResult ReadAll(std::string bytes, std::string_view digits, size_t piece_size = kWhole) {
  // Just one side of the conditional is evaluated, so the bytes are moved once.
  AsciiNameReader reader = piece_size == kWhole ? AsciiNameReader(std::move(bytes))
                                                : AsciiNameReader(Pieces(std::move(bytes), piece_size));
  LinesMap lines(digits);
  NameRecord record;
  record.slots.fill("junk");
  ReadResult result;
  // The end is asked for between names. A file whose last line has no line end, such as one
  // closing in `E,F`, therefore finishes with error 0, while a blank last line still counts as the
  // start of a name.
  while (!reader.AtEnd()) {
    size_t before = reader.Position();
    result.error = reader.ReadName(lines, &record);
    // Every read must use up at least one byte, a failing one too, or a caller looping on AtEnd
    // might never finish.
    EXPECT_GT(reader.Position(), before);
    // The keys and the second reserved slot are the caller's.
    EXPECT_EQ(record.Line(11), "junk");
    EXPECT_EQ(record.Line(12), "junk");
    // Leaving before the push keeps a half-filled name out of the result.
    if (result.error != pc::err::kNone) break;
    result.names.push_back(ReadLines(record));
  }
  return result;
}

// Items are taken in sequence and lines of the file do not bound a name: the number of digits
// alone says how many items make one. Two digits over a line of four items give two names, and
// three digits over a line of two items reach into the next line.
TEST(AsciiNameReaderTest, ReadsNamesItemByItem) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* digits;
    std::vector<Lines> names;
    int error;
  };
  // The same eight items serve three maps. "1234" gives two names of four lines, "1204" gives two
  // names without C and G, and "12" gives four names.
  const std::string four = "\"A\",\"B\",\"C\",\"D\"\r\n\"E\",\"F\",\"G\",\"H\"\r\n";
  const std::vector<Case> cases = {
      {"quoted items hold commas and blanks",
       "\"JOHN DOE\",\"12 MAIN ST\",\"SPRINGFIELD, IL 62704\",\"\"\r\n"
       "  \"ANN LEE\"  ,\" 1 ELM \",\"\",\"X\"\r\n",
       "1234",
       {Expect({"JOHN DOE", "12 MAIN ST", "SPRINGFIELD, IL 62704", ""}),
        Expect({"ANN LEE", " 1 ELM ", "", "X"})},
       0},
      {"unquoted items keep inner blanks, lose leading blanks and tabs and trailing blanks",
       " \t JOHN  DOE  , 12 MAIN ST\t,\t  X  \r\n,,\r\n",
       "123",
       {Expect({"JOHN  DOE", "12 MAIN ST", "X"}), Expect({"", "", ""})},
       0},
      {"1234 on four-item lines",
       four,
       "1234",
       {Expect({"A", "B", "C", "D"}), Expect({"E", "F", "G", "H"})},
       0},
      {"1204 reads and drops the third item",
       four,
       "1204",
       {Expect({"A", "B", "", "D"}), Expect({"E", "F", "", "H"})},
       0},
      {"12 makes two names of each line",
       four,
       "12",
       {Expect({"A", "B"}), Expect({"C", "D"}), Expect({"E", "F"}), Expect({"G", "H"})},
       0},
      {"a repeated digit takes the later item", "A,B,C\r\n", "311", {Expect({"C", "", "A"})}, 0},
      {"a blank last line begins a name the file cannot finish",
       "\"A\",\"B\"\r\n\"C\",\"D\"\r\n\r\n",
       "12",
       {Expect({"A", "B"}), Expect({"C", "D"})},
       pc::err::kPastEnd},
      {"a name cut short by the end of the file",
       "A,B,C\r\nD,E\r\n",
       "123",
       {Expect({"A", "B", "C"})},
       pc::err::kPastEnd},
      {"Ctrl-Z ends the file", "\"A\",\"B\"\r\n\x1A", "12", {Expect({"A", "B"})}, 0},
      {"nothing after Ctrl-Z is read",
       "A,B\r\n\x1A"
       "C,D\r\n",
       "12",
       {Expect({"A", "B"})},
       0},
      {"Ctrl-Z inside an open quote ends the item", "A,\"B\x1A\",C\r\n", "12", {Expect({"A", "B"})}, 0},
      {"CR LF", "A,B\r\nC,D\r\n", "12", {Expect({"A", "B"}), Expect({"C", "D"})}, 0},
      {"LF only, unquoted", "A,B\nC,D\n", "12", {Expect({"A", "B"}), Expect({"C", "D"})}, 0},
      {"LF only, quoted", "\"A\",\"B\"\n\"C\",\"D\"\n", "12", {Expect({"A", "B"}), Expect({"C", "D"})}, 0},
      {"LF only, a blank line is an empty item",
       "A,B\n\nC\n",
       "12",
       {Expect({"A", "B"}), Expect({"", "C"})},
       0},
      {"CR only", "A,B\rC,\"D\"\r", "12", {Expect({"A", "B"}), Expect({"C", "D"})}, 0},
      {"LF CR is one line end", "A,B\n\rC,D\n\r", "12", {Expect({"A", "B"}), Expect({"C", "D"})}, 0},
      {"CR CR LF is one line end, after a quoted item too",
       "A,B\r\r\nC,\"D\"\r\r\nE,F",
       "12",
       {Expect({"A", "B"}), Expect({"C", "D"}), Expect({"E", "F"})},
       0},
      {"every line end after quoted items, and blanks before one",
       "\"A\"\r\"B\"\n\"C\"\n\r\"D\"\r\r\n\"E\"  \r\n\"F\"\r\n\r\"G\"\r\r\"H\"\r\n",
       "1",
       {Expect({"A"}), Expect({"B"}), Expect({"C"}), Expect({"D"}), Expect({"E"}), Expect({"F"}),
        Expect({""}), Expect({"G"}), Expect({""}), Expect({"H"})},
       0},
      {"a byte-order mark at the start is skipped",
       "\xEF\xBB\xBF\"A\",B\r\nC,D\r\n",
       "12",
       {Expect({"A", "B"}), Expect({"C", "D"})},
       0},
      {"a byte-order mark later is text",
       "A,\xEF\xBB\xBF"
       "B\r\n",
       "12",
       {Expect({"A",
                "\xEF\xBB\xBF"
                "B"})},
       0},
      {"items are cut to their line's width",
       "\"12345678901234567890123456789012345\",12345,\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0\"\r\n",
       "195",
       {Expect(
           {"123456789012345678901234567890", "", "", "", "ABCDEFGHIJKLMNOPQRSTUVWXY", "", "", "", "1234"})},
       0},
      {"a missing closing quote runs to the end of the file",
       "A,\"B\r\nC,D\r\n",
       "12",
       {Expect({"A", "B C,D "})},
       0},
      {"a missing closing quote leaves the rest of the name unread",
       "A,\"B\r\nC,D\r\n",
       "123",
       {},
       pc::err::kPastEnd},
      {"doubled quotes in a quoted item",
       "\"SAY \"\"HI\"\"\",\"\"\"\",\"\"\r\n",
       "123",
       {Expect({"SAY \"HI\"", "\"", ""})},
       0},
      {"quotes inside an unquoted item are text", "AB\"C\",D\r\n", "12", {Expect({"AB\"C\"", "D"})}, 0},
      {"a byte after a closing quote begins the next item",
       "\"A\" x,B\r\n",
       "123",
       {Expect({"A", "x", "B"})},
       0},
      {"a tab before a quote makes the item unquoted", "\t\"A\",B\r\n", "12", {Expect({"\"A\"", "B"})}, 0},
      {"NUL bytes are dropped", std::string("A\0B,\"C\0D\"\r\n", 11), "12", {Expect({"AB", "CD"})}, 0},
      {"an empty file holds no name", "", "12", {}, 0},
      {"a file of a byte-order mark and Ctrl-Z holds no name", "\xEF\xBB\xBF\x1A", "12", {}, 0},
  };
  // Where the pieces of the file end changes nothing: a line end, a doubled
  // quote, Ctrl-Z or the byte-order mark split between two pieces reads as
  // in one.
  for (size_t piece_size : {kWhole, size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece_size));
      ReadResult result = ReadAll(c.bytes, c.digits, piece_size);
      EXPECT_EQ(result.names, c.names);
      EXPECT_EQ(result.error, c.error);
    }
  }
}

// No line of a name holds a byte below 32 or 127: a line end inside an
// item is one blank, any other control character is dropped, and both are
// counted; a line that loses more than blanks to its width is counted too.
TEST(AsciiNameReaderTest, ControlCharactersAndCutLinesAreReplacedAndCounted) {
  using namespace std::string_literals;
  // A row holds exactly one name, read once for each encoding that applies to it, together with
  // the counts that name must leave in the reader.
  struct Case {
    const char* what;
    std::string bytes;
    const char* digits;
    // Set for rows whose bytes above 127 give the expected text just when taken as UTF-8; the loop
    // skips the other encodings for them.
    bool utf8;
    Lines name;
    // Counts bytes taken, not blanks left: a CR LF inside a quoted item counts 2 though it becomes
    // one blank.
    int replaced;
    // Counts lines, however many characters each of them lost.
    int cut;
  };
  const std::string a30(30, 'a');
  const std::string acute30 = [] {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "\xC3\xA9";
    return text;
  }();
  const Case cases[] = {
      {"a spreadsheet cell of two lines", "\"55 Rue Royale\r\nApt 3\",Paris\r\n", "23", false,
       Expect({"", "55 Rue Royale Apt 3", "Paris"}), 2, 0},
      {"LF, LF CR and a lone CR are one blank each", "\"a\nb\n\rc\rd\"\r\n", "1", false, Expect({"a b c d"}),
       4, 0},
      {"two line ends are two blanks", "\"a\r\n\r\nb\"\r\n", "1", false, Expect({"a  b"}), 4, 0},
      {"NUL, tab, bell and 127 are dropped, quoted or not",
       "\"A\0B\tC\aD\x7F\",E\x01\x1F"
       "F\r\n"s,
       "12", false, Expect({"ABCD", "EF"}), 6, 0},
      {"leading tabs of an unquoted item are no line's: not counted", "\t\tA\tB,C\r\n", "12", false,
       Expect({"AB", "C"}), 1, 0},
      {"an item dropped by 0 is not counted", "\"a\r\nb\",c\r\n", "02", false, Expect({"", "c"}), 0, 0},
      {"a line named twice counts the later item", "\"a\x01\",b\r\n", "11", false, Expect({"b"}), 0, 0},
      {"a line named three times counts the last item only", "a\x01,b\x01,\"c\x01\x01\",d\r\n", "1112", false,
       Expect({"c", "d"}), 2, 0},
      {"an e-mail cut to its 25", "\"maggie@example.org,m.smith@example.org\"\r\n", "7", false,
       Expect({"", "", "", "", "", "", "maggie@example.org,m.smit"}), 0, 1},
      {"an address cut to its 30", "\"1600 Pennsylvania Ave NW, Room 5 East Wing\"\r\n", "2", false,
       Expect({"", "1600 Pennsylvania Ave NW, Room"}), 0, 1},
      {"CODE keeps four", "12345\r\n", "9", false, Expect({"", "", "", "", "", "", "", "", "1234"}), 0, 1},
      {"each line cut counts once", "\"" + a30 + "bb\",\"" + a30 + "c\",x\r\n", "123", false,
       Expect({a30, a30, "x"}), 0, 2},
      {"exactly the width is not cut", a30 + "\r\n", "1", false, Expect({a30}), 0, 0},
      {"only blanks beyond the width are not cut", "\"" + a30 + "    \"\r\n", "1", false, Expect({a30}), 0,
       0},
      {"the width counts what is left of the line", "\"" + a30 + "\x01\"\r\n", "1", false, Expect({a30}), 1,
       0},
      {"UTF-8: a line break is one blank", "\"Zo\xC3\xAB\r\nX\"\r\n", "1", true, Expect({"Zo\x89 X"}), 2, 0},
      {"UTF-8: the width counts characters", "\"" + acute30 + "\xC3\xA9\"\r\n", "1", true,
       Expect({std::string(30, '\x82')}), 0, 1},
      {"UTF-8: thirty characters fit", "\"" + acute30 + "  \"\r\n", "1", true,
       Expect({std::string(30, '\x82')}), 0, 0},
  };
  // An ASCII file reads the same in every encoding it may be found to be in.
  using pc::TextEncoding;
  for (const Case& c : cases) {
    for (TextEncoding encoding : {TextEncoding::kCp437, TextEncoding::kUtf8, TextEncoding::kWindows1252}) {
      if (c.utf8 && encoding != TextEncoding::kUtf8) continue;
      SCOPED_TRACE(std::string(c.what) + " in " + std::string(pc::TextEncodingName(encoding)));
      AsciiNameReader reader(c.bytes);
      // The encoding is set before the first read, so the whole row is taken in it.
      reader.ReadAs(encoding);
      NameRecord record;
      ASSERT_EQ(reader.ReadName(LinesMap(c.digits), &record), 0);
      EXPECT_EQ(ReadLines(record), c.name);
      EXPECT_EQ(reader.Replaced(), c.replaced);
      EXPECT_EQ(reader.Cut(), c.cut);
      EXPECT_EQ(reader.Unkept() + reader.Changed(), 0);
      // Nothing may be left over: the one name must have used up all the bytes of its row, its
      // line end included.
      EXPECT_TRUE(reader.AtEnd());
    }
  }
  // A control character anywhere in a longer item, quoted or not, is found:
  // the item is looked at eight bytes at a time.
  const std::string letters = "ABCDEFGHIJKLMNOPQRS";
  // The item has 19 letters, two full groups of eight and a tail of three, so the changed byte is
  // tried at each place of a group and in the tail.
  for (int byte = 0; byte < 256; ++byte) {
    // These three have a meaning of their own in the text: Ctrl-Z ends the file, a quote closes
    // the quoted item and a comma ends the unquoted one. The expected line worked out below would
    // not hold for them.
    if (byte == kCtrlZ || byte == '"' || byte == ',') continue;
    const bool control = byte < ' ' || byte == 127;
    const bool line_end = byte == '\r' || byte == '\n';
    for (size_t at = 0; at < letters.size(); ++at) {
      std::string item = letters;
      // No encoding is set in this loop, so the bytes from 128 to 255 must come through as they
      // are and count nothing.
      item[at] = static_cast<char>(byte);
      std::string line = item;
      if (line_end) {
        line[at] = ' ';
      } else if (control) {
        line.erase(at, 1);
      }
      SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(at));
      // Quoted, after the first item and before the last, and unquoted.
      AsciiNameReader reader("x,\"" + item + "\",y\r\nx," + item + ",y\r\n");
      NameRecord record;
      ASSERT_EQ(reader.ReadName(LinesMap("123"), &record), 0);
      EXPECT_EQ(record.Line(2), line);
      EXPECT_EQ(reader.Replaced(), control ? 1 : 0);
      // Unquoted, a line end ends the item, and blanks and tabs at its ends
      // are trimmed.
      if (line_end || at == 0 || at + 1 == letters.size()) continue;
      ASSERT_EQ(reader.ReadName(LinesMap("123"), &record), 0);
      EXPECT_EQ(record.Line(2), line);
      EXPECT_EQ(reader.Replaced(), control ? 1 : 0);
    }
  }
  // The counts are the last name's, not a running total.
  AsciiNameReader reader(std::string("\"a\r\nb\"\r\nc\r\n"));
  NameRecord record;
  ASSERT_EQ(reader.ReadName(LinesMap("1"), &record), 0);
  // CR and LF count one each. The next name has neither inside its item, so its count must start
  // again from 0.
  EXPECT_EQ(reader.Replaced(), 2);
  ASSERT_EQ(reader.ReadName(LinesMap("1"), &record), 0);
  EXPECT_EQ(reader.Replaced(), 0);
}

// A failure of the source has to wait its turn: the reader first gives out what the good pieces
// hold and reports the error when an item cannot be completed without more bytes.
TEST(AsciiNameReaderTest, AFailedReadEndsReadingWithItsError) {
  // Two pieces are read, the third fails: the names wholly in the pieces
  // read come out, the one cut off by the failure does not.
  int pieces = 0;
  AsciiNameReader reader([&](std::string* piece) {
    // Just the third call fails. A fourth would hand out text again with result 0, so a reader
    // that asked once more would give itself away in the last read below and in the count of
    // pieces.
    if (++pieces == 3) return pc::err::kDiskMedia;
    *piece = pieces == 1 ? "\"A\",\"B\"\r\n\"C\"" : ",\"D\"\r\n\"E";
    return 0;
  });
  LinesMap lines("12");
  NameRecord record;
  ASSERT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadName(lines, &record), 0);
  EXPECT_EQ(record.Line(2), "B");
  EXPECT_EQ(reader.ReadName(lines, &record), 0);
  EXPECT_EQ(record.Line(1), "C");
  EXPECT_EQ(record.Line(2), "D");
  EXPECT_FALSE(reader.AtEnd());  // the failure is still to be told
  // The bytes left are an open quote and an E. At a true end of file a missing closing quote still
  // gives the item, but after a failed read the text may be incomplete, so the error comes out
  // instead.
  EXPECT_EQ(reader.ReadName(lines, &record), pc::err::kDiskMedia);
  // The record was reused and held C here, so the failed name must have cleared it, and the E
  // already seen must not show.
  EXPECT_EQ(record.Line(1), "");
  std::string item = "old";
  // The error stays with the reader: asking for a single item gives it again and empties the
  // caller's string.
  EXPECT_EQ(reader.ReadItem(&item), pc::err::kDiskMedia);
  EXPECT_EQ(item, "");
  EXPECT_EQ(pieces, 3);  // a failed source is not asked again
}

TEST(AsciiNameReaderTest, TheWindowStaysSmallOverALongFile) {
  // 100000 names read in pieces of 4096 bytes: only the pieces ever held.
  const std::string line = "\"A NAME\",\"AN ADDRESS\"\r\n";
  // A line has 23 bytes, so the file has 2,300,000. As 4096 is 178 lines and 2 bytes, each piece
  // ends two bytes further into a line than the one before, and over some 560 pieces the break
  // falls at every place a line has.
  const size_t names = 100000;
  size_t given = 0;
  size_t piece_bytes = 4096;
  std::string all;
  for (size_t i = 0; i < names; ++i) all += line;
  AsciiNameReader reader([&](std::string* piece) {
    *piece = all.substr(std::min(given, all.size()), piece_bytes);
    // Counts the bytes really handed out, so it stops at the size of the file where the last piece
    // is short.
    given += piece->size();
    return 0;
  });
  LinesMap lines("12");
  NameRecord record;
  size_t read = 0;
  while (!reader.AtEnd()) {
    ASSERT_EQ(reader.ReadName(lines, &record), 0);
    ++read;
    // Never more than one piece beyond what has been consumed.
    ASSERT_LE(given - reader.Position(), 2 * piece_bytes);
  }
  EXPECT_EQ(read, names);
  EXPECT_EQ(reader.Position(), all.size());
}

TEST(AsciiNameReaderTest, ReadItemAtTheEndFailsWithPastEnd) {
  AsciiNameReader reader("\"A\"\r\n");
  std::string item = "old";
  EXPECT_EQ(reader.ReadItem(&item), pc::err::kNone);
  EXPECT_EQ(item, "A");
  // The line end after the closing quote is used up with the item, so the end shows at once,
  // without a further read.
  EXPECT_TRUE(reader.AtEnd());
  // The string must come back empty, not with the A of the last read.
  EXPECT_EQ(reader.ReadItem(&item), pc::err::kPastEnd);
  EXPECT_EQ(item, "");
}

TEST(AsciiNameReaderTest, BinaryFileReadsToItsEndWithLinesCut) {
  // The generator's sequence is fixed by its seed, so a failure comes back on the next run.
  std::mt19937 random(1234);
  std::string bytes(20000, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(random() % 256);
    if (b == 26) b = 'Z';  // keep the whole file in play
  }
  AsciiNameReader reader(bytes);
  // All nine digits are named, so each visible line gets an item and is held to its own width.
  LinesMap lines("123456789");
  NameRecord record;
  int names = 0;
  int error = 0;
  while (!reader.AtEnd() && error == 0) {
    size_t before = reader.Position();
    error = reader.ReadName(lines, &record);
    ASSERT_GT(reader.Position(), before);
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      // Lines are numbered from 1 and the table of widths from 0. The check stands before the
      // error is looked at, so a name cut short by the end of the file must keep these rules too.
      EXPECT_LE(record.Line(line).size(), static_cast<size_t>(NameRecord::kWidths[line - 1]));
      for (char c : record.Line(line)) EXPECT_FALSE(IsControlCharacter(c)) << static_cast<int>(c);
    }
    if (error == 0) ++names;
  }
  EXPECT_GT(names, 0);
  // Needed beside the loop's condition, which also ends on an error: past the end is accepted as
  // an error, but nothing may remain unread after it.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(error == 0 || error == pc::err::kPastEnd) << error;
}

// The items of a file found to be UTF-8: each placed in code page 437, cut
// to its width in characters, and the characters the page lacks counted
// for the lines that keep them.
TEST(AsciiNameReaderTest, Utf8ItemsAreConvertedAndCountedForTheLinesKept) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* digits;
    Lines name;
    // Characters that code page 437 lacks, each shown as a question mark, counted in the lines as
    // finally kept.
    int unkept;
  };
  const std::string thirty_acute = [] {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "\xC3\xA9";
    return text;
  }();
  // In the first row the euro sign and the four-byte character become one question mark each,
  // which makes 2. In the second the euro sign is the 31st character and falls to the width of 30,
  // so the count is 0. The last two rows lose theirs to a later item and to the digit 0.
  const Case cases[] = {
      {"accents kept, others counted",
       "\"Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\",S\xE2\x82\xACren \xF0\x9F\x98\x80\r\n", "12",
       Expect({"Zo\x89 \x8Fngstr\x94m", "S?ren ?"}), 2},
      {"the width counts characters; what it cuts off is not counted", thirty_acute + "\xE2\x82\xAC\r\n", "1",
       Expect({std::string(30, '\x82')}), 0},
      {"a line named twice counts the later item", "\xE2\x82\xAC,a\r\n", "11", Expect({"a"}), 0},
      {"an item dropped is not counted", "a,\xE2\x82\xAC\r\n", "10", Expect({"a"}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AsciiNameReader reader(c.bytes);
    reader.ReadAs(pc::TextEncoding::kUtf8);
    NameRecord record;
    ASSERT_EQ(reader.ReadName(LinesMap(c.digits), &record), 0);
    EXPECT_EQ(ReadLines(record), c.name);
    EXPECT_EQ(reader.Unkept(), c.unkept);
    EXPECT_TRUE(reader.AtEnd());
  }
}

// Two separate rules: IsLinesMapEntry decides what may be typed, one or more digits with nothing
// else between or around them, while the map itself accepts other characters.
TEST(LinesMapTest, EntryRuleAndDigits) {
  struct Case {
    const char* entry;
    bool accepted;
  };
  for (Case c :
       {Case{"1234", true}, Case{"0", true}, Case{"123456789012", true}, Case{"", false}, Case{"12A", false},
        Case{"1 2", false}, Case{" 12", false}, Case{"-1", false}, Case{"1.2", false}}) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(IsLinesMapEntry(c.entry), c.accepted);
  }
  LinesMap lines("1204x9");
  ASSERT_EQ(lines.Items(), 6u);
  std::vector<int> got;
  for (size_t i = 0; i < lines.Items(); ++i) got.push_back(lines.LineOf(i));
  EXPECT_EQ(got, (std::vector<int>{1, 2, 0, 4, 0, 9}));
}

NameRecord Name(Lines lines) {
  NameRecord record;
  for (size_t i = 0; i < lines.size(); ++i) record.slots[i] = lines[i];
  return record;
}

TEST(AsciiNameWriterTest, GoldenLines) {
  struct Case {
    const char* what;
    NameRecord record;
    const char* digits;
    std::string bytes;
  };
  // Every item is written in quotes, in the order of the digits, so "978" puts CODE first. A 0
  // writes an empty item, which keeps the later ones in their places. The padded lines are filled
  // to 30, 30 and 25 characters and must lose those trailing blanks; leading blanks stay.
  const std::vector<Case> cases = {
      {"1204 with the sort mark dropped", Name({"JOHN *DOE SR", "12 MAIN ST", "APT 2", "SPRINGFIELD"}),
       "1204", "\"JOHN DOE SR\",\"12 MAIN ST\",\"\",\"SPRINGFIELD\"\r\n"},
      {"12346 with an empty ADD3, a sort word and full-width lines",
       Name({"ACME SUPPLY*ACME" + std::string(14, ' '), "1 PARK RD" + std::string(21, ' '), "BOSTON MA", "",
             "DEAR SIRS", "555-0100" + std::string(17, ' ')}),
       "12346", "\"ACME SUPPLY\",\"1 PARK RD\",\"BOSTON MA\",\"\",\"555-0100\"\r\n"},
      {"quotes inside an item are doubled", Name({"SAY \"HI\"", "\"", "A, B"}), "123",
       "\"SAY \"\"HI\"\"\",\"\"\"\",\"A, B\"\r\n"},
      {"leading blanks are kept", Name({"", "  INDENTED  "}), "21", "\"  INDENTED\",\"\"\r\n"},
      {"lines 7 to 9", Name({"N", "", "", "", "", "", "M1", "M2", "CODE"}), "978",
       "\"CODE\",\"M1\",\"M2\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EncodeAsciiName(c.record, LinesMap(c.digits)), c.bytes);
  }
}

// NAME is written as printing shows it, its sort mark stripped the same
// way, whatever stands around the mark.
TEST(AsciiNameWriterTest, NameWrittenAsPrintingShowsIt) {
  for (const std::string& name : std::vector<std::string>{
           "SMITH*", "*SMITH", "JOHN *DOE", "JOHN *DOE   ", "ACME*ACME SUPPLY", "A*B C*D", "A*B*C", "**",
           "* ", "JO\"E *\"DOE\" JR", "\"*\"", "NO MARK  ", "   ", "", "TRAIL*   ", std::string(30, '*')}) {
    SCOPED_TRACE(name);
    std::string quoted;
    // The expected item comes from StripSortMark itself, with its quotes doubled, so this holds
    // the writer to that function whatever it returns, where the table above fixes the bytes.
    for (char c : StripSortMark(name)) quoted += c == '"' ? std::string(2, c) : std::string(1, c);
    EXPECT_EQ(EncodeAsciiName(Name({name, "X"}), LinesMap("12")), "\"" + quoted + "\",\"X\"\r\n");
  }
}

// Every line a map names comes back as written, a line end in it as one
// blank; the lines it does not name come back empty.
TEST(AsciiNameRoundTripTest, WrittenNamesReadBackLineForLine) {
  // None of these lines has a sort mark or trailing blanks, since writing drops both and they
  // could not come back. The ninth lines have at most the four characters that CODE keeps.
  const std::vector<NameRecord> records = {
      Name({"JOHN DOE", "12 MAIN ST, APT 4", "SPRINGFIELD, IL 62704", "", "DEAR \"JACK\"", "555-0134", "\"",
            "\"\"", "A,\"B"}),
      Name({}),
      Name({"O'NEIL, \"RED\"", "", "  LEFT", ",", "\",\"", "a\r\nb", "\"\r\n\"", "", "9"}),
      Name({"\"QUOTED\"", "1", "2", "3", "4", "5", "6", "7", ""}),
  };
  // The maps cover all lines in both directions, a dropped item inside and at both ends, lines out
  // of order, and a name of a single item.
  for (const char* digits : {"123456789", "1204", "91", "0310", "5", "987654321"}) {
    SCOPED_TRACE(digits);
    LinesMap lines(digits);
    std::string file;
    for (const NameRecord& record : records) file += EncodeAsciiName(record, lines);
    std::vector<Lines> expected;
    for (const NameRecord& record : records) {
      Lines want(10);
      for (size_t i = 0; i < lines.Items(); ++i) {
        // Digit 0 names no line and would index before the first one, so it is passed over.
        if (int line = lines.LineOf(i); line != 0) {
          want[line - 1] = record.Line(line);
          // Brings the original to what a file can give back: "a CR LF b" becomes "a b" before the
          // comparison.
          ReplaceControlCharacters(want[line - 1]);
        }
      }
      expected.push_back(want);
    }
    ReadResult result = ReadAll(file, digits);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.names, expected);
  }
}

}  // namespace
}  // namespace orvanel
