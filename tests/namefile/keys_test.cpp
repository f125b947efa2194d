#include "namefile/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel {
namespace {

NameRecord Lines(std::string name, std::string add1, std::string add2, std::string add3) {
  NameRecord record;
  record.Line(1) = std::move(name);
  record.Line(2) = std::move(add1);
  record.Line(3) = std::move(add2);
  record.Line(4) = std::move(add3);
  return record;
}

TEST(KeysTest, AlphaKey) {
  struct Case {
    const char* name;
    const char* key;
  };
  const Case cases[] = {
      {"Ann Doe", "DOE  "},
      {"Mary Ann *Lee Jones", "LEE J"},  // the space after the marked word counts
      {"Acme", "ACME "},
      {"Dr. J. *Smith-Jones", "SMITH"},
      {"", "AAAAA"},
      {"      ", "AAAAA"},
      {"Ann Doe      ", "DOE  "},  // trailing spaces of the field do not make the last space
      {"Jones*", "     "},         // nothing after the mark
      {"a*b*c", "B*C  "},          // from the first mark on
      {"Ann * Doe", " DOE "},      // a leading space is kept, a trailing one dropped
      {"The Surnamington", "SURNA"},
      // The page's accented letters as their base capitals.
      {"M\x81ller", "MULLE"},
      {"Jos\x82 Mart\xA1nez", "MARTI"},
      {"Soren \x8Fg\x86rd", "AGARD"},
      {"Stra\xE1" "e", "STRAS"},  // ß is two letters, and the five are cut after them
      {"Bl\x91", "BLAE "},
      {"Ann *\x90lise", "ELISE"},
      {"\xA5\xA4o", "NNO  "},
      {"\xE1\xE1\xE1", "SSSSS"},
      {"Ann \xE0\xE2", "\xE0\xE2   "},  // Greek letters and signs as they are
      {" doe", "DOE  "},
      // A live name never has the key of a deleted line or of the filler.
      {"|DEL|", "|DEL "},
      {"Ann |||||x", "|||| "},
      {"Ann *|DEL|s", "|DEL "},
      {"|DELTA", "|DELT"},
      {"Ann |||", "|||  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeAlphaKey(Lines(c.name, "", "", "")), c.key);
  }
}

TEST(KeysTest, ZipKey) {
  struct Case {
    const char* add2;
    const char* add3;
    const char* key;
  };
  const Case cases[] = {
      {"", "Springfield IL 62704", "62704 "},
      {"", "Toronto ON M5V 2T6", "M5V2T6"},
      {"", "toronto on m5v 2t6", "M5V2T6"},
      {"", "K1A 0B1", "K1A0B1"},  // the second part at position 4 still takes in the first
      {"", "PO Box 12", "12    "},
      {"Anytown NY 12345-6789", "", "12345-"},  // ADD3 empty: ADD2, cut to six
      {"Anytown NY 12345-6789", "    ", "12345-"},
      {"", "", "000000"},
      {"   ", "  ", "000000"},
      {"Ottawa ON K1A 0B1", "", "K1A0B1"},
      {"Elsewhere 99999", "Boston MA 02110", "02110 "},  // ADD3 wins over ADD2
      {"", "12345", "12345 "},
      {"", "ABC", "ABC   "},
      {"", "AB CDE", "CDE   "},           // a three-character word that cannot be a second part
      {"", "London SW1A 1AA", "SW1A 1"},  // seven characters without a middle space: cut
      {"", "City 1234567890", "123456"},
      {"", "City ON M5V2T6", "M5V2T6"},
      {"", "Town A ABC", "A ABC "},  // taken in, but not a two-part code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.add2) + "|" + c.add3);
    EXPECT_EQ(MakeZipKey(Lines("Ann Doe", "90210", c.add2, c.add3)), c.key);
  }
}

// Accented names sort among the names of their base letters.
TEST(KeysTest, AccentedNamesSortAmongTheirLetters) {
  const char* const in_order[] = {"Ann Aaron", "Soren \x8Fg\x86rd", "Bo Azur", "Eve \x90tienne",
                                  "Jos\x82 Mart\xA1nez", "Al Martin", "Zo\x89 Zyx"};
  for (size_t i = 0; i + 1 < std::size(in_order); ++i) {
    SCOPED_TRACE(std::string(in_order[i]) + " before " + in_order[i + 1]);
    EXPECT_LE(MakeAlphaKey(Lines(in_order[i], "", "", "")), MakeAlphaKey(Lines(in_order[i + 1], "", "", "")));
  }
}

TEST(KeysTest, KeyLettersOfAKeyAreTheKey) {
  for (const char* text : {"MULLE", "|DEL|", "AAAAA", "     ", "12 AB"}) EXPECT_EQ(KeyLetters(text), text);
  EXPECT_EQ(KeyLetters("mart\xA1"), "MARTI");
  EXPECT_EQ(KeyLetters("M\x81LLE"), "MULLE");
}

TEST(KeysTest, ZipKeyNeverUsesAdd1) {
  EXPECT_EQ(MakeZipKey(Lines("Ann Doe", "Boston MA 02110", "", "")), "000000");
}

TEST(StripSortMarkTest, DropsTheMarkAndASortWordAfterIt) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Jane Doe*DOE", "Jane Doe"},
      {"Mary *Van Buren", "Mary Van Buren"},
      {"Jane Doe *DOE", "Jane Doe "},  // no further trimming after the cut
      {"John Smith     ", "John Smith"},
      {"ACME*", "ACME"},
      {"Jane Doe*DOE      ", "Jane Doe"},  // the trailing blanks go first
      {"Ann *Lee Jones  ", "Ann Lee Jones"},
      {"A*B*C D", "AB*C D"},  // only the first mark counts
      {"A*B*C", "A"},
      {"*", ""},
      {"", ""},
      {"      ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StripSortMark(c.in), c.out);
  }
}

}  // namespace
}  // namespace orvanel
