#include "core/text.h"

#include <gtest/gtest.h>

#include <utility>

namespace orvanel {
namespace {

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
