#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace orvanel {
namespace {

// A typed answer trimmed as typed, trimmed and upper-cased, and taken as a
// postal code.
TEST(TextTest, TrimmedAnswers) {
  struct Case {
    std::string in;
    std::string trim, upper, zip;
  };
  const Case cases[] = {
      {"v6b 4y8", "v6b 4y8", "V6B 4Y8", "V6B4Y8"},
      {"40210  ", "40210", "40210", "40210"},
      {"abc defgh", "abc defgh", "ABC DEFGH", "ABCDEF"},  // past the 7th is dropped
      {"k1a0b1", "k1a0b1", "K1A0B1", "K1A0B1"},
      {"a1b 2c", "a1b 2c", "A1B 2C", "A1B 2C"},          // 6 characters keep their blank
      {"a1b 2c   ", "a1b 2c", "A1B 2C", "A1B 2C"},       // counted without trailing blanks
      {"a1b  2c", "a1b  2c", "A1B  2C", "A1B 2C"},       // only the 4th character goes
      {"a1bc 2d3", "a1bc 2d3", "A1BC 2D3", "A1BC 2D3"},  // a blank elsewhere stays
      {"  a", "  a", "  A", "  A"},                      // leading blanks stay
      {"a\t", "a\t", "A\t", "A\t"},                      // only blanks are trimmed
      {"   ", "", " ", " "},
      {"", "", " ", " "},
      {"\xE9t\xE9", "\xE9t\xE9", "\xE9T\xE9", "\xE9T\xE9"},  // only a-z are raised
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TrimTrailingBlanks(c.in), c.trim);
    EXPECT_EQ(TrimUpper(c.in), c.upper);
    EXPECT_EQ(NormalizeZip(c.in), c.zip);
  }
}

TEST(TextTest, WholeValueRoundsHalvesToEven) {
  const std::pair<const char*, double> cases[] = {
      {"2.5", 2}, {"3.5", 4},  {"1.5", 2}, {"0.5", 0},   {"2.51", 3},
      {"  7", 7}, {"12A", 12}, {"", 0},    {"-2.5", -2},
  };
  for (const auto& [text, whole] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WholeValue(text), whole);
  }
}

}  // namespace
}  // namespace orvanel
