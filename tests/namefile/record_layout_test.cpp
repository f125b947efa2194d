/*
 * Checks the bytes of 256-byte name records and index blocks against strings spelled out by hand,
 * so that a moved field or a swapped pointer byte shows as a difference. Names go from slots to
 * bytes and back, with long lines cut, short ones padded and the keys raised. Index lines go
 * between a memory form, with the pointer between the two keys and a negative sign marking a
 * selected name, and a stored form, with the pointer first and the mark dropped. Blocks are
 * encoded both from separate strings and from lines lying side by side, and the two results must
 * agree.
 */
#include "namefile/record_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvanel {
namespace {

std::string Text(const RecordBytes& bytes) { return {bytes.begin(), bytes.end()}; }
std::string Spaces(size_t n) { return std::string(n, ' '); }
// The braces build the string from two characters, so a zero byte is kept: Pointer(3, 0) is the
// two bytes 03 00, not a string that ends at the zero.
std::string Pointer(uint8_t low, uint8_t high) { return {static_cast<char>(low), static_cast<char>(high)}; }
// Index lines side by side, as the index holds them.
std::vector<uint8_t> InPlace(const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) bytes.insert(bytes.end(), line.begin(), line.end());
  return bytes;
}

// The array counts from 0 but Line() counts from 1, so the twelfth and thirteenth strings are the
// two keys. Nothing is padded or cut here; that is left to the encoder.
NameRecord Slots(std::array<std::string, NameRecord::kSlots> slots) {
  NameRecord record;
  record.slots = std::move(slots);
  return record;
}

TEST(RecordLayoutTest, NameRecordGoldenBytes) {
  NameRecord record = Slots({"Ann Doe", "12 Long Street, Apartment 4500 North", "Springfield IL 62704", "",
                             "Dear Ann", "555-0134", "met 1990", "", "AB12", "x", "", "doe", "62704"});
  std::string expected = "Ann Doe" + Spaces(23)                 // NAME at 0
                         + "12 Long Street, Apartment 4500"     // ADD1 at 30, cut to 30
                         + "Springfield IL 62704" + Spaces(10)  // ADD2 at 60
                         + Spaces(30)                           // ADD3 at 90
                         + "Dear Ann" + Spaces(17)              // DEAR at 120
                         + "555-0134" + Spaces(17)              // PHONE at 145
                         + "met 1990" + Spaces(17)              // MISC 1 at 170
                         + Spaces(25)                           // MISC 2 at 195
                         + "AB12"                               // CODE at 220
                         + "x" + " "                            // reserved at 224, 225
                         + "DOE  "                              // AlphaKey at 226, raised
                         + "62704 "                             // ZipKey at 231
                         + Spaces(19);                          // unused
  // Checks the hand-made string first: 4 x 30 + 4 x 25 + 4 + 2 + 5 + 6 + 19 = 256. A miscounted
  // pad would otherwise look like an encoder error.
  ASSERT_EQ(expected.size(), kRecordSize);
  EXPECT_EQ(Text(EncodeNameRecord(record)), expected);
}

TEST(RecordLayoutTest, OnlyTheKeysAreRaised) {
  NameRecord record = Slots({"ann doe", "", "", "", "", "", "", "", "ab", "", "", "d\x81oe", "k1a0b1"});
  RecordBytes bytes = EncodeNameRecord(record);
  EXPECT_EQ(Text(bytes).substr(0, 7), "ann doe");
  EXPECT_EQ(Text(bytes).substr(220, 2), "ab");
  EXPECT_EQ(Text(bytes).substr(226, 11), "D\x81OE K1A0B1");  // bytes other than a-z unchanged
}

TEST(RecordLayoutTest, DecodeGivesFullWidthsAndIgnoresTheUnusedTail) {
  NameRecord record = Slots({"Mary Ann *Lee Jones", "1 Main St", "", "Toronto ON M5V 2T6", "", "", "", "",
                             "7", "r", "s", "LEE J", "M5V2T6"});
  RecordBytes bytes = EncodeNameRecord(record);
  // Puts bytes that are not blanks into the 19 unused places, 237 to 255, so a decoder that let
  // them into the last key would be noticed.
  for (size_t i = 237; i < kRecordSize; ++i) bytes[i] = static_cast<uint8_t>(i);
  NameRecord read = DecodeNameRecord(bytes);
  for (int slot = 1; slot <= NameRecord::kSlots; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(read.Line(slot).size(), static_cast<size_t>(NameRecord::kWidths[slot - 1]));
    // Lines come back padded to their full width, so just the part that was put in is compared.
    // The keys were given in capitals, because raised ones would not match.
    EXPECT_EQ(read.Line(slot).substr(0, record.Line(slot).size()), record.Line(slot));
  }
  EXPECT_EQ(read.Line(1), "Mary Ann *Lee Jones" + Spaces(11));
  // Writing what was read gives the same record back.
  EXPECT_EQ(DecodeNameRecord(EncodeNameRecord(read)), read);
}

TEST(RecordLayoutTest, FileRecordOfSkipsTheIndexBlocks) {
  struct Case {
    int pointer;
    int record;
  };
  // A group is one index block and 19 names, so the record is p + (p - 1) / 19 + 1 in whole
  // numbers: 19 gives 20, but 20 gives 22, since 21 is an index block. A selected name's pointer,
  // -20, leads to the same record as 20, and 0 stays 0.
  for (Case c : {Case{1, 2}, Case{19, 20}, Case{20, 22}, Case{38, 40}, Case{39, 42}, Case{-20, 22},
                 Case{-1, 2}, Case{4538, 4777}, Case{32767, 34492}, Case{0, 0}}) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(FileRecordOf(c.pointer), c.record);
    if (c.record != 0) {
      EXPECT_NE(c.record % kGroupSize, 1);  // never an index block
    }
  }
}

TEST(RecordLayoutTest, DeletedFormKeepsTheOtherLines) {
  NameRecord record = Slots({"Ann Doe", "1 Main St", "Apt 2", "Springfield IL 62704", "Dear Ann", "555", "m1",
                             "m2", "AB", "x", "y", "DOE  ", "62704 "});
  NameRecord deleted = record;
  MarkDeleted(deleted);
  EXPECT_TRUE(IsDeletedName(deleted));
  EXPECT_FALSE(IsDeletedName(record));
  for (int slot = 2; slot <= 11; ++slot) EXPECT_EQ(deleted.Line(slot), record.Line(slot)) << slot;
  std::string bytes = Text(EncodeNameRecord(deleted));
  EXPECT_EQ(bytes.substr(0, 30), "|DEL|" + Spaces(25));
  // The mark is five characters: it fills AlphaKey exactly and leaves a blank at the end of the
  // six of ZipKey. A rebuilt index line has "|DEL||" there instead, so the two are not
  // interchangeable.
  EXPECT_EQ(bytes.substr(226, 11), "|DEL||DEL| ");
  EXPECT_TRUE(IsDeletedName(DecodeNameRecord(EncodeNameRecord(deleted))));
}

TEST(RecordLayoutTest, IndexBlockOfTwoLinesGoldenBytes) {
  // Memory form: AlphaKey, pointer (low byte first), ZipKey. The second name
  // is selected (negative pointer -300); its stored pointer is 300.
  std::vector<std::string> lines = {"DOE  " + Pointer(3, 0) + "62704 ",
                                    "SMITH" + Pointer(0xD4, 0xFE) + "M5V2T6"};
  // -300 is 0xFED4 in 16 bits, held as D4 FE; the stored 300 is 0x012C, written 2C 01.
  std::string expected = Pointer(3, 0) + "DOE  62704 " + Pointer(0x2C, 0x01) + "SMITHM5V2T6";
  // A block has 19 lines of 13 bytes, 247 in all, and the marker fills the last 9. The filler's
  // "00" is two digit characters where a pointer would lie; read as a number it is 0x3030, not
  // zero.
  for (int i = 0; i < 17; ++i) expected += "00|||||||||||";
  expected += "NAME1.1" + Spaces(2);
  ASSERT_EQ(expected.size(), kRecordSize);
  RecordBytes block = EncodeIndexBlock(lines);
  EXPECT_EQ(Text(block), expected);
  EXPECT_TRUE(HasFileMarker(block));
  EXPECT_FALSE(HasBadIndexMark(block));
  // The same block from the lines as they lie in the index, over bytes
  // that held something else.
  RecordBytes in_place;
  // A byte the encoder failed to write would still be '#' and spoil the comparison.
  in_place.fill('#');
  EncodeIndexBlock(InPlace(lines), in_place);
  EXPECT_EQ(Text(in_place), expected);

  std::array<std::string, kLinesPerBlock> read = DecodeIndexBlock(block);
  EXPECT_EQ(read[0], lines[0]);
  EXPECT_EQ(read[1], "SMITH" + Pointer(0x2C, 0x01) + "M5V2T6");
  for (int i = 2; i < kLinesPerBlock; ++i) EXPECT_EQ(read[i], kFillerLine) << i;
  EXPECT_EQ(read[2].substr(0, 5), kFillerAlphaKey);
}

TEST(RecordLayoutTest, FullAndEmptyIndexBlocks) {
  std::vector<std::string> full;
  // i % 10 keeps the ZIP key at six characters when i reaches 10, so the line stays 13 bytes long.
  for (int i = 1; i <= kLinesPerBlock; ++i)
    full.push_back("K" + std::string(4, static_cast<char>('A' + i)) + Pointer(static_cast<uint8_t>(i), 0) +
                   "00000" + std::to_string(i % 10));
  std::array<std::string, kLinesPerBlock> read = DecodeIndexBlock(EncodeIndexBlock(full));
  EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()), full);

  RecordBytes empty = EncodeIndexBlock({});
  for (int i = 0; i < kLinesPerBlock; ++i)
    EXPECT_EQ(Text(empty).substr(static_cast<size_t>(i) * kIndexLineSize, kIndexLineSize), "00|||||||||||");

  // From the lines in place: every count of lines a block takes, the
  // pointer with no positive form among them; a 20th line is not its own.
  full[4] = "MIN  " + Pointer(0x00, 0x80) + "000000";
  std::vector<std::string> more = full;
  more.push_back("ZZZZZ" + Pointer(20, 0) + "999999");
  for (size_t count = 0; count <= more.size(); ++count) {
    SCOPED_TRACE(count);
    const std::vector<std::string> lines(more.begin(), more.begin() + static_cast<std::ptrdiff_t>(count));
    const std::vector<std::string> taken(
        lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, full.size())));
    RecordBytes in_place;
    in_place.fill('#');
    EncodeIndexBlock(InPlace(lines), in_place);
    // With 20 lines given, the block must equal the one of 19: a further line would run over the
    // marker. From five lines on, pointer -32768 is included, and the test asks that both encoders
    // treat it alike without spelling out its bytes.
    EXPECT_EQ(Text(in_place), Text(EncodeIndexBlock(taken)));
  }
}

TEST(RecordLayoutTest, BadIndexRecordGoldenBytes) {
  RecordBytes bad = BadIndexRecord();
  EXPECT_EQ(Text(bad), "*BAD*" + Spaces(242) + "NAME1.1" + Spaces(2));
  EXPECT_TRUE(HasBadIndexMark(bad));
  // A block marked bad must still carry the file marker, at 247 as in a good block: loading
  // rebuilds the index of such a file, but refuses one without the marker.
  EXPECT_TRUE(HasFileMarker(bad));

  RecordBytes other{};
  EXPECT_FALSE(HasFileMarker(other));
  EXPECT_FALSE(HasBadIndexMark(other));
}

TEST(RecordLayoutTest, StoredAndMemoryFormsOfALine) {
  struct Case {
    std::string memory;
    std::string stored;
  };
  const Case cases[] = {
      {"ADAMS" + Pointer(1, 0) + "10001 ", Pointer(1, 0) + "ADAMS10001 "},
      {"ADAMS" + Pointer(0xFF, 0xFF) + "10001 ", Pointer(1, 0) + "ADAMS10001 "},  // -1 stored as 1
      {"ZED  " + Pointer(0xFF, 0x7F) + "M5V2T6", Pointer(0xFF, 0x7F) + "ZED  M5V2T6"},
      {std::string(kFillerLine), "00|||||||||||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    EXPECT_EQ(StoredFormOf(c.memory), c.stored);
    // Back to memory form the selection mark is gone.
    std::string unselected = MemoryFormOf(c.stored);
    EXPECT_EQ(StoredFormOf(unselected), c.stored);
    // Bytes 5 and 6, the pointer, are left out of the comparison: the line selected with FF FF
    // comes back as 01 00.
    EXPECT_EQ(unselected.substr(0, 5), c.memory.substr(0, 5));
    EXPECT_EQ(unselected.substr(7), c.memory.substr(7));
  }

  // Whole lines as they lie in a block, each as MemoryFormOf makes it.
  std::string stored;
  for (const Case& c : cases) stored += c.stored;
  // One byte more than the four lines need (4 x 13 = 52), kept outside the span handed over. If it
  // is no longer '#' at the end, the conversion wrote too far.
  std::vector<uint8_t> memory(stored.size() + 1, '#');
  MemoryFormOf(std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()),
               std::span(memory).first(stored.size()));
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(n);
    const auto line = memory.begin() + static_cast<std::ptrdiff_t>(n * kIndexLineSize);
    EXPECT_EQ(std::string(line, line + kIndexLineSize), MemoryFormOf(cases[n].stored));
  }
  EXPECT_EQ(memory.back(), '#');
}

}  // namespace
}  // namespace orvanel
