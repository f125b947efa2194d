#include "diagnostics/dump_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanel {
namespace {

TEST(DumpLinesTest, DateAndTimeOfAPrintedHeader) {
  struct Case {
    pc::Date date;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {{1990, 5, 17}, 36000.0, "05-17-1990 10:00:00"},
      {{2024, 12, 1}, 0.0, "12-01-2024 00:00:00"},
      {{2024, 3, 7}, 47109.0, "03-07-2024 13:05:09"},
      // A second is shown only once it is over: never 24:00:00.
      {{1999, 12, 31}, 86399.99, "12-31-1999 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dump::DateAndTime(c.date, c.seconds), c.text);
  }
}

TEST(DumpLinesTest, ItemsStartAtTheirColumnsOrRightAfterALongerItem) {
  EXPECT_EQ(dump::EntryLine().At(1, 7L).At(8, "X").text(), " 7     X");
  EXPECT_EQ(dump::EntryLine().At(1, -32768L).At(8, "X").text(), "-32768 X");
  EXPECT_EQ(dump::EntryLine().At(1, 1234567L).At(8, "X").text(), " 1234567 X");
  // Keys shorter than their fields are padded, so the columns after them hold.
  EXPECT_EQ(dump::MemoryEntry(3, "AB", 9, ""), " 3     AB" + std::string(16, ' ') + "9 ");
}

}  // namespace
}  // namespace orvanel
