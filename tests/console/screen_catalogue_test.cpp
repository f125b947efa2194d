#include "console/screen_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/catalogue_table.h"
#include "pc/error_numbers.h"

namespace orvanel {

void PrintTo(const ScreenLine& line, std::ostream* os) {
  *os << "{" << line.pos.row << ", " << line.pos.col << ", \"" << line.text << "\"}";
}

namespace {

using Lines = std::vector<ScreenLine>;

// The drawn lines of every screen, from the independent table.
std::map<int, Lines> ExpectedScreens() {
  std::map<int, Lines> screens;
  for (const CatalogueRow& row : kCatalogueTable) {
    screens[row.screen].push_back({row.row, row.column, std::string(row.text)});
  }
  return screens;
}

ScreenText Read(int screen_no, int expect_error = pc::err::kNone) {
  ScreenText text;
  EXPECT_EQ(ReadScreen(screen_no, &text), expect_error) << "screen " << screen_no;
  return text;
}

TEST(ScreenCatalogueTest, EveryScreenDrawsExactlyItsTableRows) {
  for (const auto& [screen_no, expected] : ExpectedScreens()) {
    SCOPED_TRACE("screen #" + std::to_string(screen_no));
    EXPECT_EQ(Read(screen_no).lines, expected);
  }
}

TEST(ScreenCatalogueTest, ScriptHoldsTheTableScreensAndTheCloserInOrder) {
  std::vector<std::string> items;
  for (const ScriptLine& line : kScreenCatalogue) {
    for (std::string& item : SplitItems(line.text)) items.push_back(std::move(item));
  }
  std::vector<int> headers;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].starts_with("#")) continue;
    headers.push_back(std::stoi(items[i].substr(1)));
    // Every screen begins with a position; the closer is the last item.
    if (headers.back() == 99) {
      EXPECT_EQ(i + 1, items.size());
    } else {
      ASSERT_LT(i + 1, items.size());
      EXPECT_TRUE(items[i + 1].starts_with("@")) << items[i];
    }
  }
  std::vector<int> expected;
  for (const auto& [screen_no, lines] : ExpectedScreens()) expected.push_back(screen_no);
  expected.push_back(99);
  EXPECT_EQ(headers, expected);
}

TEST(ScreenCatalogueTest, LinesAscendAndEntryLinesBeginWithTheirHeaders) {
  for (size_t i = 1; i < std::size(kScreenCatalogue); ++i) {
    EXPECT_LT(kScreenCatalogue[i - 1].number, kScreenCatalogue[i].number) << "after line " << i;
  }
  const struct {
    int line;
    std::string_view header;
  } kEntries[] = {{69, "#1"}, {98, "#20"}, {168, "#50"}, {186, "#60"}, {252, "#80"}};
  for (const auto& entry : kEntries) {
    const ScriptLine* found = nullptr;
    for (const ScriptLine& line : kScreenCatalogue) {
      if (line.number == entry.line) found = &line;
    }
    ASSERT_NE(found, nullptr) << "line " << entry.line;
    const std::vector<std::string> items = SplitItems(found->text);
    ASSERT_FALSE(items.empty()) << "line " << entry.line;
    EXPECT_EQ(items.front(), entry.header) << "line " << entry.line;
  }
}

// The entry lines only shorten the search: a copy of the script whose line
// numbers match no entry line is read from its first line and must give the
// same screens and the same errors.
TEST(ScreenCatalogueTest, EntryLinesFindTheSameScreensAsAFullSearch) {
  std::vector<ScriptLine> renumbered(std::begin(kScreenCatalogue), std::end(kScreenCatalogue));
  for (ScriptLine& line : renumbered) line.number += 1000;
  for (int screen_no = -1; screen_no <= 101; ++screen_no) {
    ScreenText fast;
    ScreenText full;
    const int fast_error = ReadScreen(screen_no, &fast);
    EXPECT_EQ(ReadScreen(renumbered, screen_no, &full), fast_error) << "screen " << screen_no;
    EXPECT_EQ(fast.lines, full.lines) << "screen " << screen_no;
    EXPECT_LE(fast.items_passed, full.items_passed) << "screen " << screen_no;
  }
}

TEST(ScreenCatalogueTest, NumberWithoutAScreenDrawsTheNextHigherOne) {
  const std::map<int, Lines> screens = ExpectedScreens();
  const struct {
    int asked;
    int drawn;
  } kCases[] = {{0, 1}, {14, 20}, {19, 20}, {40, 50}, {57, 60}, {68, 70}, {79, 80}};
  for (const auto& c : kCases) {
    EXPECT_EQ(Read(c.asked).lines, screens.at(c.drawn)) << "asked " << c.asked;
  }
}

TEST(ScreenCatalogueTest, NumberAboveTheLastScreenRunsPastTheEnd) {
  for (int screen_no : {82, 99, 100, 200, INT_MAX}) {
    EXPECT_TRUE(Read(screen_no, pc::err::kCataloguePastEnd).lines.empty()) << "screen " << screen_no;
  }
}

// What the catalogue's stored form must keep for the screens to come out
// right: the drawn line, and the script line it comes from.
TEST(ScreenCatalogueTest, StoredFormsDrawAsIntended) {
  // clang-format off
  const struct {
    int screen;
    int index;  // of the line within its screen
    ScreenLine drawn;
    std::string_view stored;  // a piece of the script line holding it
  } kCases[] = {
      // Quotes stored as "~", commas inside the quoted item kept.
      {37, 0, {18, 48, "A  ASCII items: \"Name\",\"City\"<cr>"}, "\"A  ASCII items: ~Name~,~City~<cr>\""},
      {13, 2, {23, 3, "use this option to \"rebuild\" index."}, "~rebuild~"},
      // Unquoted: the blank after the comma is dropped.
      {30, 1, {12, 49, "Make sure printer is Ready"}, ", Make sure printer is Ready,"},
      // The open quote runs to the end of the script line, blanks kept.
      {50, 8, {16, 5, "  CODE:        (Max. 4 #'s/letters)"}, ",\"  CODE:        (Max. 4 #'s/letters)"},
      // The second position puts the rule at row 23 and the keys under it.
      {56, 1, {23, 2, std::string(43, '\xC4')}, "@23.02,"},
      {56, 2, {24, 2, " F2  Duplicate Line  \xB3 Esc  Done Adding"}, "\" F2  Duplicate"},
      // Grave accent and apostrophe as the quote marks.
      {26, 3, {23, 48, "Enter `LISTING' for a report"}, "`LISTING'"},
      {76, 3, {24, 3, "using `Yes' for \"Delete After\"."}, "`Yes'"},
      // Trailing blanks survive in quotes.
      {22, 2, {21, 48, "right, then press   \xB3" "C BY CODE "}, "C BY CODE \""},
      {65, 3, {24, 3, "  Example    B:Filename "}, "\"  Example    B:Filename \""},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE("screen #" + std::to_string(c.screen) + " line " + std::to_string(c.index));
    const Lines lines = Read(c.screen).lines;
    ASSERT_LT(static_cast<size_t>(c.index), lines.size());
    EXPECT_EQ(lines[static_cast<size_t>(c.index)], c.drawn);
    int holders = 0;
    for (const ScriptLine& line : kScreenCatalogue) {
      if (line.text.find(c.stored) != std::string_view::npos) ++holders;
    }
    EXPECT_GE(holders, 1) << "no script line holds " << c.stored;
  }
  // The open quote is really open: the CODE line's script line has an odd
  // number of double quotes.
  for (const ScriptLine& line : kScreenCatalogue) {
    if (line.text.find("(Max. 4") == std::string_view::npos) continue;
    EXPECT_EQ(std::count(line.text.begin(), line.text.end(), '"') % 2, 1) << line.number;
    EXPECT_TRUE(line.text.ends_with("letters)")) << line.number;
  }
}

TEST(ScreenCatalogueTest, LinesFitOnTheScreen) {
  for (const CatalogueRow& row : kCatalogueTable) {
    EXPECT_LE(row.text.size(), 43u) << "screen #" << row.screen << " row " << row.row;
    EXPECT_LE(row.column + static_cast<int>(row.text.size()) - 1, 80)
        << "screen #" << row.screen << " row " << row.row;
    EXPECT_GE(row.row, 1);
    EXPECT_LE(row.row, 25);
  }
}

TEST(ScreenCatalogueTest, ItemsPassedCountsWhatTheLookUpReadOver) {
  // Each entry line opens with its header: nothing is read over.
  for (int screen_no : {1, 20, 50, 60, 80}) EXPECT_EQ(Read(screen_no).items_passed, 0) << screen_no;
  // Screen #1: its header, one position, 14 lines.
  EXPECT_EQ(Read(2).items_passed, 16);
  // Screen #20: its header, three positions, 9 lines.
  EXPECT_EQ(Read(21).items_passed, 13);
  EXPECT_GT(Read(14).items_passed, Read(13).items_passed);
}

// --- the item rules on small scripts -----------------------------------------

TEST(SplitItemsTest, FollowsTheItemRules) {
  const struct {
    std::string_view line;
    std::vector<std::string> items;
  } kCases[] = {
      {"\"a, b\",c", {"a, b", "c"}},                          // commas kept inside quotes
      {"x,\"open, quote  ", {"x", "open, quote  "}},          // open quote runs to the end
      {"\t\t  text,\tmore", {"text", "more"}},                // leading tabs and blanks skipped
      {"text   ,more   ", {"text", "more"}},                  // trailing blanks dropped
      {"\"quoted\"   ,next", {"quoted", "next"}},             // blanks after a closing quote
      {"\"quoted\"junk,next", {"quoted", "next"}},            // and anything else there
      {"\"  keep  \",  \"  keep\"", {"  keep  ", "  keep"}},  // blanks inside quotes kept
      {"in  side,a\tb", {"in  side", "a\tb"}},                // inner blanks and tabs kept
      {"a,,b", {"a", "", "b"}},                               // an empty item
      {"a,", {"a", ""}},                                      // a comma at the end
      {"\"\"", {""}},                                         // empty quotes
      {"", {}},                                               // an empty line holds no items
      {"  \t ", {}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SplitItems(c.line), c.items) << "line [" << c.line << "]";
  }
}

ScreenText ReadTiny(std::vector<ScriptLine> script, int screen_no, int expect_error = pc::err::kNone) {
  ScreenText text;
  EXPECT_EQ(ReadScreen(script, screen_no, &text), expect_error);
  return text;
}

TEST(ReadScreenTest, ItemsRunOnAcrossLines) {
  const ScreenText text = ReadTiny({{10, "#1,@3.04,one,"},  // the trailing comma gives an empty line
                                    {11, " two , \"~three~\""},
                                    {12, "#2,@5.05,x"},
                                    {13, "#99"}},
                                   1);
  EXPECT_EQ(text.lines, (Lines{{3, 4, "one"}, {4, 4, ""}, {5, 4, "two"}, {6, 4, "\"three\""}}));
  EXPECT_EQ(text.items_passed, 0);
}

TEST(ReadScreenTest, PositionsAreRowDotHundredths) {
  const struct {
    std::string_view position;
    int row;
    int column;
  } kCases[] = {
      {"@8.49", 8, 49},  {"@20.08", 20, 8},  {"@20.1", 20, 10}, {"@12", 12, 0},
      {"@1.994", 1, 99}, {"@1.996", 1, 100}, {"@", 0, 0},       {"@ 7.30", 7, 30},
  };
  for (const auto& c : kCases) {
    const std::string line = "#1," + std::string(c.position) + ",x,#99";
    const ScreenText text = ReadTiny({{1, line}}, 1);
    EXPECT_EQ(text.lines, (Lines{{c.row, c.column, "x"}})) << c.position;
  }
}

TEST(ReadScreenTest, LooksUpPastLowerScreensAndCountsTheItems) {
  const std::vector<ScriptLine> script = {{1, "#1,@1.01,a,b"}, {2, "#5,@2.02,c"}, {3, "#9,@3.03,d,#99"}};
  const ScreenText text = ReadTiny(script, 6);
  EXPECT_EQ(text.lines, (Lines{{3, 3, "d"}}));
  EXPECT_EQ(text.items_passed, 7);  // #1 @1.01 a b #5 @2.02 c
}

TEST(ReadScreenTest, RunningOutOfItemsIsAnError) {
  // The last screen of a script without its closer: its lines are read, then
  // the items run out.
  const ScreenText last = ReadTiny({{1, "#1,@1.01,a"}, {2, "#2,@2.02,b"}}, 2, pc::err::kCataloguePastEnd);
  EXPECT_EQ(last.lines, (Lines{{2, 2, "b"}}));
  ReadTiny({{1, "#1,@1.01,a"}}, 2, pc::err::kCataloguePastEnd);
  ReadTiny({}, 1, pc::err::kCataloguePastEnd);
}

}  // namespace
}  // namespace orvanel
