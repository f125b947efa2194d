/*
 * Checks the path from a label template to text on a sheet. Template XML is read into sheets whose
 * measures are in points, sheets are found by name or listed, and the option texts that adjust the
 * printing are parsed. The later tests send label rows and plain paper through a SheetFeed, which
 * sorts the bytes into pages, and then fit a label's lines to its size. In the feed tests each
 * stretch of bytes is announced with Begin before it is fed, since that call tells label rows from
 * paper.
 */
#include "pc/pdf/label_sheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/pdf/sheet_feed.h"
#include "pc/pdf/sheet_options.h"

namespace orvanel::pc {
namespace {

constexpr double kMm = 72 / 25.4;

// The page sizes that a template may refer to by id. Tabloid is not among them, and ReadsTemplates
// relies on that for its refused sheet.
const std::vector<PaperSize> kPapers = {{"A4", 210 * kMm, 297 * kMm}, {"US-Letter", 612, 792}};

// Wraps the body in the XML declaration and root element that the reader expects, with no line
// break added, so line numbers in a problem are those of the body. Without a problem argument the
// message is dropped, and a template that fails to parse shows up as missing sheets.
std::vector<LabelSheet> Templates(const std::string& body, std::string* problem = nullptr) {
  std::string ignored;
  std::vector<LabelSheet> sheets =
      ReadTemplates("<?xml version=\"1.0\"?><Glabels-templates>" + body + "</Glabels-templates>", kPapers,
                    problem != nullptr ? problem : &ignored);
  // Equivalents name another sheet instead of giving a geometry, so they are settled after the
  // whole list has been read.
  SettleEquivalents(&sheets);
  return sheets;
}

// Every built-in sheet where the package has a sheet of the same name: the
// same page, the same number of labels, of the same size, each within a
// millimetre and a half of where the package puts it (the makers' measures
// and the package's differ by up to 1.3 mm: 3/16 against 5/32 inch at the
// side of a 30-up sheet, 4.65 against 3.35 mm on the 14-up A4 one). A wrong
// count, size or pitch in the table is found.
TEST(LabelSheetsTest, BuiltInSheetsAgreeWithThePackage) {
  std::vector<std::string> problems;
  const std::vector<LabelSheet> package = ReadTemplateDir(kTemplateDir, &problems);
  // With no package sheets the comparisons below would all be skipped, so an absent package has to
  // fail the test here.
  ASSERT_FALSE(package.empty()) << "no label templates in " << kTemplateDir
                                << ": install glabels-data (scripts/deps.sh does)";
  EXPECT_EQ(problems, std::vector<std::string>{});
  // Counts the sheets really compared. A built-in sheet without a namesake is passed over, so
  // without a minimum at the end the test could succeed having compared nothing.
  int compared = 0;
  for (const LabelSheet& sheet : BuiltInSheets()) {
    SCOPED_TRACE(sheet.Name());
    // Every label on its page.
    for (int n = 0; n < sheet.Count(); ++n) {
      const LabelSheet::Corner at = sheet.LabelCorner(n);
      EXPECT_GE(at.x, 0);
      EXPECT_GE(at.y, 0);
      // The hundredth of a point allows for rounding where a label ends right at the edge of the
      // page.
      EXPECT_LE(at.x + sheet.label_width, sheet.page_width + 0.01) << "label " << n + 1;
      EXPECT_LE(at.y + sheet.label_height, sheet.page_height + 0.01) << "label " << n + 1;
    }
    std::string problem;
    // The built-in list is passed as empty, so that a match can come from the package and the
    // sheet is not compared with itself.
    std::optional<LabelSheet> theirs = FindSheet(sheet.Name(), {}, package, &problem);
    if (!theirs) continue;
    ++compared;
    EXPECT_NEAR(theirs->page_width, sheet.page_width, 0.5);
    EXPECT_NEAR(theirs->page_height, sheet.page_height, 0.5);
    // Both sheets are indexed with the same label numbers below, so unequal counts must end the
    // test first.
    ASSERT_EQ(theirs->Count(), sheet.Count());
    EXPECT_NEAR(theirs->label_width, sheet.label_width, 0.6 * kMm);
    EXPECT_NEAR(theirs->label_height, sheet.label_height, 0.6 * kMm);
    for (int n = 0; n < sheet.Count(); ++n) {
      // Comparing each corner also catches a slightly wrong pitch, because the error adds up along
      // the sheet: 0.2 mm too much per row is 1.8 mm at the tenth row, past the 1.5 mm allowed.
      EXPECT_NEAR(theirs->LabelCorner(n).x, sheet.LabelCorner(n).x, 1.5 * kMm) << "label " << n + 1;
      EXPECT_NEAR(theirs->LabelCorner(n).y, sheet.LabelCorner(n).y, 1.5 * kMm) << "label " << n + 1;
    }
  }
  // The package has the US sheets and most of the A4 ones.
  EXPECT_GE(compared, 10);
}

TEST(LabelSheetsTest, ReadsTemplates) {
  const std::vector<LabelSheet> sheets = Templates(R"(
    <Template brand="Maker" part="P1" size="US-Letter" _description="Address">
      <Meta category="mail"/>
      <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
        <Markup-margin size="0.125in"/>
        <Layout nx="3" ny="10" x0="0.15625in" y0="0.5in" dx="2.78125in" dy="1in"/>
      </Label-rectangle>
    </Template>
    <Template brand="Maker" part="P2" equiv="P1"/>
    <Template brand="Maker" part="P3" equiv="P2"/>
    <Template brand="Maker" part="M1" size="Other" width="100mm" height="50mm">
      <Label-rectangle id="0" width="180.5" height="10pt">
        <Layout nx="1" ny="2" x0="1cm" y0="1pc" dy="20"/>
        <Layout nx="2" ny="1" x0="0" y0="40" dx="90"/>
      </Label-rectangle>
    </Template>
    <Template brand="Maker" part="R1" size="A4"><Label-round id="0" radius="20mm"/></Template>
    <Template brand="Maker" part="R2" equiv="R1"/>
    <Template brand="Maker" part="Lost" equiv="Nowhere"/>
    <Template brand="Maker" part="Q1" size="Tabloid">
      <Label-rectangle id="0" width="1in" height="1in"><Layout nx="1" ny="1" x0="0" y0="0"/></Label-rectangle>
    </Template>
  )");
  // Eight templates go in and seven sheets come out, in the order written. The indexes below, up
  // to 6, depend on this count.
  ASSERT_EQ(sheets.size(), 7u);  // the equivalent of a missing sheet is dropped
  const LabelSheet& p1 = sheets[0];
  EXPECT_EQ(p1.Name(), "Maker P1");
  EXPECT_EQ(p1.description, "Address");
  EXPECT_DOUBLE_EQ(p1.page_width, 612);
  // Inches become points here: 2.625 x 72 is 189 for the width, 0.125 x 72 is 9 for the margin and
  // 0.0625 x 72 is 4.5 for the corner.
  EXPECT_DOUBLE_EQ(p1.label_width, 189);
  EXPECT_DOUBLE_EQ(p1.margin, 9);
  EXPECT_DOUBLE_EQ(p1.corner, 4.5);
  EXPECT_EQ(p1.Count(), 30);
  // Labels count from 0, across and then down. With three across, label 4 is in the second column
  // of the second row, one pitch from the first label each way: 2.78125 x 72 is 200.25 and 1 inch
  // is 72.
  EXPECT_DOUBLE_EQ(p1.LabelCorner(4).x, 11.25 + 200.25);
  EXPECT_DOUBLE_EQ(p1.LabelCorner(4).y, 36 + 72);
  EXPECT_TRUE(p1.refused.empty());
  // Equivalents, also of an equivalent, have the geometry under their own
  // names.
  for (size_t n : {1u, 2u}) {
    EXPECT_EQ(sheets[n].part, n == 1 ? "P2" : "P3");
    EXPECT_EQ(sheets[n].Count(), 30);
    EXPECT_DOUBLE_EQ(sheets[n].LabelCorner(29).y, p1.LabelCorner(29).y);
  }
  // Units: points without one, cm, pc; a page of its own size; layouts one
  // after another; no markup margin gives 1/16 inch.
  const LabelSheet& m1 = sheets[3];
  EXPECT_NEAR(m1.page_width, 100 * kMm, 1e-9);
  EXPECT_DOUBLE_EQ(m1.label_width, 180.5);
  EXPECT_DOUBLE_EQ(m1.margin, 4.5);
  // The first layout gives 1 x 2 labels and the second 2 x 1. Numbering runs on from one to the
  // next, so labels 0 and 1 belong to the first, and label 3 is the right-hand one of the second,
  // at 0 + 90.
  EXPECT_EQ(m1.Count(), 4);
  EXPECT_NEAR(m1.LabelCorner(1).x, 10 * kMm, 1e-9);
  // 1 pica is 12 points, and the second label down is one dy of 20 further.
  EXPECT_DOUBLE_EQ(m1.LabelCorner(1).y, 12 + 20);
  EXPECT_DOUBLE_EQ(m1.LabelCorner(3).x, 90);
  EXPECT_DOUBLE_EQ(m1.LabelCorner(3).y, 40);
  // Known, and refused with the reason.
  EXPECT_EQ(sheets[4].refused, "its labels are round, not rectangles");
  // An equivalent of a refused sheet takes over the refusal along with the rest.
  EXPECT_EQ(sheets[5].refused, "its labels are round, not rectangles");
  EXPECT_EQ(sheets[6].refused, "its paper size 'Tabloid' is not known");

  std::string problem;
  // The Template element is left open, so the closing root tag does not match. Text that is not
  // well formed gives no sheets at all and a problem that names the line.
  EXPECT_TRUE(Templates("<Template brand='a' part='b'>", &problem).empty());
  EXPECT_NE(problem.find("line 1"), std::string::npos) << problem;
}

TEST(LabelSheetsTest, FindsSheetsByName) {
  const std::vector<LabelSheet> package = Templates(R"(
    <Template brand="Avery" part="5160" size="US-Letter">
      <Label-rectangle width="1in" height="1in"><Layout nx="1" ny="1" x0="0" y0="0"/></Label-rectangle>
    </Template>
    <Template brand="One" part="X-1" size="A4">
      <Label-rectangle width="1in" height="1in"><Layout nx="2" ny="1" x0="0" y0="0" dx="80"/></Label-rectangle>
    </Template>
    <Template brand="Two" part="X-1" size="A4">
      <Label-rectangle width="1in" height="1in"><Layout nx="3" ny="1" x0="0" y0="0" dx="80"/></Label-rectangle>
    </Template>
    <Template brand="Two" part="Disc" size="A4"><Label-cd radius="58mm" hole="20mm"/></Template>
  )");
  // When found is null the sheet must be refused with exactly the problem given, and count is not
  // looked at.
  struct Case {
    const char* name;
    const char* found;  // its name and count, or nothing
    int count;
    const char* problem;
  };
  // The package's 5160 has a single label, so a count of 30 proves that the built-in sheet was
  // chosen. The X-1 sheets differ in count as well, two against three, to show which maker's was
  // taken.
  const Case cases[] = {
      {"5160", "Avery 5160", 30, ""},  // the built-in one before the package's
      {"AVERY  5160 ", "Avery 5160", 30, ""},
      {"l7160", "Avery L7160", 21, ""},
      {"two x-1", "Two X-1", 3, ""},
      {"One X-1", "One X-1", 2, ""},
      {"x-1", nullptr, 0, "sheet 'x-1' is made by several makers; name one: One X-1, Two X-1"},
      {"disc", nullptr, 0, "sheet 'Two Disc' cannot be printed on: its labels are round, not rectangles"},
      {"5160x", nullptr, 0, "unknown sheet '5160x' (--sheet list shows the sheets known)"},
      {"", nullptr, 0, "unknown sheet '' (--sheet list shows the sheets known)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    std::optional<LabelSheet> sheet = FindSheet(c.name, BuiltInSheets(), package, &problem);
    if (c.found == nullptr) {
      EXPECT_FALSE(sheet);
      // An unknown name is quoted as it was typed, but a refused sheet by its full name: asking
      // for "disc" tells of 'Two Disc'.
      EXPECT_EQ(problem, c.problem);
      continue;
    }
    ASSERT_TRUE(sheet) << problem;
    EXPECT_EQ(sheet->Name(), c.found);
    EXPECT_EQ(sheet->Count(), c.count);
  }
}

TEST(LabelSheetsTest, ListsEverySheetOnce) {
  const std::vector<LabelSheet> package = Templates(R"(
    <Template brand="Avery" part="5160" size="US-Letter">
      <Label-rectangle width="1in" height="1in"><Layout nx="1" ny="1" x0="0" y0="0"/></Label-rectangle>
    </Template>
    <Template brand="Two" part="Disc" size="A4"><Label-cd radius="58mm" hole="20mm"/></Template>
  )");
  const std::string list = SheetList(BuiltInSheets(), package);
  // The built-in sheet heads the list, and its size shows which of the two 5160s is listed, as the
  // package's would be 1 x 1 inch.
  EXPECT_EQ(list.substr(0, list.find('\n') + 1),
            "Avery 5160                  letter          3 x 10    2.625 x 1 in\n");
  EXPECT_NE(list.find("Avery L7160                 A4              3 x 7     63.5 x 38.1 mm\n"),
            std::string::npos);
  EXPECT_NE(
      list.find("Two Disc                    A4              cannot be printed on: its labels are round"),
      std::string::npos);
  // The first and last finds fall on the same spot when the name occurs once, although both lists
  // hold it.
  EXPECT_EQ(list.find("Avery 5160"), list.rfind("Avery 5160"));
}

TEST(SheetOptionsTest, ValuesAndRefusals) {
  struct Case {
    const char* option;
    const char* text;
    // What the parser returns, not what was typed: offsets in points and scales as factors.
    // "1.5,-2" in millimetres is about 4.252 and -5.669 points, and "99.5,101" per cent is 0.995
    // and 1.01. Empty means refused.
    std::optional<std::pair<double, double>> value;
    const char* problem;
  };
  const Case cases[] = {
      {"offset", "1.5,-2", std::pair(1.5 * kMm, -2 * kMm), ""},
      {"offset", "0,0", std::pair(0.0, 0.0), ""},
      {"offset", "-100,100", std::pair(-100 * kMm, 100 * kMm), ""},
      {"offset", "101,0", std::nullopt, "bad sheet offset '101,0', not X,Y in millimetres from -100 to 100"},
      {"offset", "1", std::nullopt, "bad sheet offset '1', not X,Y in millimetres from -100 to 100"},
      {"offset", "1,", std::nullopt, "bad sheet offset '1,', not X,Y in millimetres from -100 to 100"},
      {"offset", "1,2,3", std::nullopt, "bad sheet offset '1,2,3', not X,Y in millimetres from -100 to 100"},
      {"offset", "1mm,2", std::nullopt, "bad sheet offset '1mm,2', not X,Y in millimetres from -100 to 100"},
      {"offset", "nan,0", std::nullopt, "bad sheet offset 'nan,0', not X,Y in millimetres from -100 to 100"},
      {"offset", "0x10,0", std::nullopt,
       "bad sheet offset '0x10,0', not X,Y in millimetres from -100 to 100"},
      {"scale", "100,100", std::pair(1.0, 1.0), ""},
      {"scale", "99.5,101", std::pair(0.995, 1.01), ""},
      {"scale", "0,100", std::nullopt, "bad sheet scale '0,100', not SX,SY in per cent from 50 to 200"},
      {"scale", "100,-100", std::nullopt, "bad sheet scale '100,-100', not SX,SY in per cent from 50 to 200"},
      {"scale", "100", std::nullopt, "bad sheet scale '100', not SX,SY in per cent from 50 to 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.text);
    std::string problem;
    std::optional<std::pair<double, double>> value = std::string(c.option) == "offset"
                                                         ? SheetOffsetOption(c.text, &problem)
                                                         : SheetScaleOption(c.text, &problem);
    ASSERT_EQ(value.has_value(), c.value.has_value()) << problem;
    // An accepted text must leave the problem empty, so this check matters for the good values
    // too.
    EXPECT_EQ(problem, c.problem);
    if (!value) continue;
    EXPECT_NEAR(value->first, c.value->first, 1e-9);
    EXPECT_NEAR(value->second, c.value->second, 1e-9);
  }

  struct First {
    const char* text;
    int value;  // 0: refused
  };
  // A fraction is refused rather than cut down to 2, and the last text is too large for an int.
  for (const First& c : {First{"1", 1}, First{"30", 30}, First{"0", 0}, First{"-3", 0}, First{"2.5", 0},
                         First{"", 0}, First{"99999999999", 0}}) {
    SCOPED_TRACE(c.text);
    std::string problem;
    std::optional<int> value = FirstLabelOption(c.text, &problem);
    // Zero can stand for a refusal because label numbers start at 1. The next check closes the gap
    // this leaves, as a 0 wrongly accepted would come without a problem.
    EXPECT_EQ(value.value_or(0), c.value);
    EXPECT_EQ(problem.empty(), c.value != 0) << problem;
  }

  std::string problem;
  for (const auto& [name, paper] : {std::pair<const char*, const char*>{"5160", "letter"}, {"l7651", "a4"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SheetPaper(*FindSheet(name, BuiltInSheets(), {}, &problem)), paper);
  }
  // The width is that of letter paper and the height is not, so matching on the width alone would
  // give the wrong answer.
  LabelSheet odd;
  odd.page_width = 612;
  odd.page_height = 1008;  // legal
  EXPECT_EQ(SheetPaper(odd), std::nullopt);

  SheetPrinting printing;
  printing.sheet = *FindSheet("5160", BuiltInSheets(), {}, &problem);
  // First labels count from 1, so 30 is the last one on this sheet and still valid, while 31 is
  // just past it.
  printing.first_label = 30;
  EXPECT_EQ(CheckSheetPrinting(printing), "");
  printing.first_label = 31;
  EXPECT_EQ(CheckSheetPrinting(printing),
            "--first-label 31 is past the last label of sheet Avery 5160, which has 30");
}

// --- the feed -------------------------------------------------------------

// A row as the label printer sends it: each label line the margin, the
// labels padded to the width side by side, trailing blanks gone, CR LF;
// then the filler line ends.
std::string Row(const std::vector<std::vector<std::string>>& labels, int margin, int width, int height) {
  std::string bytes;
  // The first label sets the number of lines. The row must hold at least one label, and the others
  // need as many lines as the first, since they are indexed with the same line number.
  const size_t lines = labels.front().size();
  for (size_t line = 0; line < lines; ++line) {
    std::string text(static_cast<size_t>(margin), ' ');
    for (const auto& label : labels) {
      std::string piece = label[line];
      // Pads a short piece and would cut a longer one, so each label starts a whole number of
      // widths after the margin.
      piece.resize(static_cast<size_t>(width), ' ');
      text += piece;
    }
    // On a line of blanks the search gives npos, and adding 1 wraps it to 0, so the whole line is
    // erased and just its line end is sent.
    text.erase(text.find_last_not_of(' ') + 1);
    bytes += text + "\r\n";
  }
  for (size_t n = lines; n < static_cast<size_t>(height); ++n) bytes += "\r\n";
  return bytes;
}

// Announces the shape of the row and then sends its bytes. The shape is lines, margin, labels
// across and width, so three labels of two lines with margin 2 and width 30 begin as {2, 2, 3,
// 30}. The height is fixed at 6 lines, so labels may have up to six.
void FeedRow(SheetFeed* feed, const std::vector<std::vector<std::string>>& labels, int margin, int width) {
  feed->Begin(Printer::LabelRowShape{static_cast<int>(labels.front().size()), margin,
                                     static_cast<int>(labels.size()), width});
  feed->Feed(Row(labels, margin, width, 6));
}

TEST(SheetFeedTest, RowsFillTheLabelsAcrossThenDownPageAfterPage) {
  // Four labels a page, beginning at the third.
  SheetFeed feed(60, 4, 3);
  // One printed row is split over two sheets: Ann and Bob take slots 2 and 3, the last of the
  // first sheet, and Cy goes to slot 0 of the next.
  FeedRow(&feed, {{"Ann", "1 Elm"}, {"Bob", ""}, {"Cy", "3 Oak St"}}, 2, 30);
  FeedRow(&feed, {{"Di", "4 Ash"}}, 2, 30);
  const std::vector<FeedPage> pages = feed.Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].sheet);
  // Bob's empty second line is kept, so a label has as many lines as its row announced.
  EXPECT_EQ(pages[0].labels, (std::vector<SheetLabel>{{2, {"Ann", "1 Elm"}}, {3, {"Bob", ""}}}));
  EXPECT_EQ(pages[1].labels, (std::vector<SheetLabel>{{0, {"Cy", "3 Oak St"}}, {1, {"Di", "4 Ash"}}}));
}

TEST(SheetFeedTest, PaperAndSheetsEachOnPagesOfTheirOwn) {
  SheetFeed feed(60, 30, 5);
  feed.Begin(std::nullopt);
  feed.Feed("A listing\r\n");
  FeedRow(&feed, {{"Ann"}, {"Bob"}}, 0, 30);
  // Stopped by Esc after its first line: the second line is not printed.
  feed.Begin(Printer::LabelRowShape{2, 0, 1, 30});
  feed.Feed("Cy\r\n");
  feed.Begin(std::nullopt);
  feed.Feed("A letter\f");
  // Paper came in between, so this label opens a new sheet instead of going on at slot 7 of the
  // earlier one.
  FeedRow(&feed, {{"Di"}}, 0, 30);
  const std::vector<FeedPage> pages = feed.Pages();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_FALSE(pages[0].sheet);
  EXPECT_EQ(pages[0].paper.texts, (std::vector<PrintedText>{{0, 0, "A listing"}}));
  // The first sheet begins at the fifth label, a later one at its first.
  EXPECT_EQ(pages[1].labels, (std::vector<SheetLabel>{{4, {"Ann"}}, {5, {"Bob"}}, {6, {"Cy", ""}}}));
  EXPECT_FALSE(pages[2].sheet);
  EXPECT_EQ(pages[2].paper.texts, (std::vector<PrintedText>{{0, 0, "A letter"}}));
  EXPECT_EQ(pages[3].labels, (std::vector<SheetLabel>{{0, {"Di"}}}));
}

// Pages are handed over as soon as they are done, a sheet once a row begins
// past it and paper once the paper has moved on from it, so that the
// printer need not hold them; what is handed over and what is left make
// the pages the same stream gives in one go.
TEST(SheetFeedTest, DonePagesAreHandedOverOnce) {
  // The done counts follow where a row begins, not whether a sheet is full. Labels 3 to 5 fill the
  // first sheet, but their row began on it, so it is held until the row with label 6 begins on the
  // second.
  struct Step {
    const char* what;
    std::function<void(SheetFeed*)> feed;
    size_t done;  // pages handed over after it
  };
  const Step steps[] = {
      {"four lines on paper of three",
       [](SheetFeed* f) { f->Begin(std::nullopt), f->Feed("A\r\nB\r\nC\r\nD\r\n"); }, 1},
      {"labels 3 to 5: the paper's last page ends",
       [](SheetFeed* f) {
         FeedRow(f, {{"Ann"}, {"Bob"}, {"Cy"}}, 0, 30);
       },
       1},
      {"label 6: the first sheet is whole", [](SheetFeed* f) { FeedRow(f, {{"Di"}}, 0, 30); }, 1},
      {"labels 7 to 10, onto the third sheet",
       [](SheetFeed* f) {
         FeedRow(f, {{"Ed"}, {"Fay"}, {"Gus"}, {"Hal"}}, 0, 30);
       },
       0},
      {"label 11: the second sheet is whole", [](SheetFeed* f) { FeedRow(f, {{"Ivy"}}, 0, 30); }, 1},
      {"the same row again", [](SheetFeed* f) { FeedRow(f, {{"Jo"}}, 0, 30); }, 0},
      {"paper after the sheets", [](SheetFeed* f) { f->Begin(std::nullopt), f->Feed("E\r\n"); }, 1},
  };
  // Three lines a page, four labels a sheet, beginning at the third.
  SheetFeed handing(3, 4, 3), whole(3, 4, 3);
  std::vector<FeedPage> handed;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.feed(&handing);
    // This feed gets the same stream and is not asked for done pages, so its pages are the
    // standard for the comparison.
    step.feed(&whole);
    std::vector<FeedPage> done = handing.TakeDone();
    EXPECT_EQ(done.size(), step.done);
    handed.insert(handed.end(), done.begin(), done.end());
  }
  // What is left comes after the pages already taken, which keeps the order of the stream. The
  // steps hand over five pages, and this adds the sixth, the paper with "E".
  for (FeedPage& page : handing.Pages()) handed.push_back(std::move(page));
  const std::vector<FeedPage> pages = whole.Pages();
  EXPECT_EQ(handed, pages);
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(pages[2].labels, (std::vector<SheetLabel>{{2, {"Ann"}}, {3, {"Bob"}}}));
  EXPECT_EQ(pages[3].labels, (std::vector<SheetLabel>{{0, {"Cy"}}, {1, {"Di"}}, {2, {"Ed"}}, {3, {"Fay"}}}));
  EXPECT_EQ(pages[4].labels,
            (std::vector<SheetLabel>{{0, {"Gus"}}, {1, {"Hal"}}, {2, {"Ivy"}}, {3, {"Jo"}}}));
}

TEST(SheetFeedTest, WithoutASheetEverythingIsPaper) {
  // Zero labels a sheet means there is no sheet, and the shape given to Begin then changes
  // nothing.
  SheetFeed feed(60, 0, 1);
  FeedRow(&feed, {{"Ann"}, {"Bob"}}, 1, 30);
  const std::vector<FeedPage> pages = feed.Pages();
  ASSERT_EQ(pages.size(), 1u);
  // The margin puts Ann at column 1, and the label width of 30 puts Bob at 31. The 27 blanks
  // between them stay, as they lie inside one text.
  EXPECT_EQ(pages[0].paper.texts, (std::vector<PrintedText>{{0, 1, "Ann                           Bob"}}));
}

TEST(FitLabelTest, TheLargestFontThatFitsBetween6And12Points) {
  LabelSheet sheet;
  sheet.label_width = 189;  // 2 5/8 x 1 inch, 1/16 inch inside
  sheet.label_height = 72;
  sheet.margin = 4.5;
  // The width of a character as a part of the font size: at 10 points each takes 6.
  constexpr double kAdvance = 0.6;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    double size;
    double pitch;
    std::vector<std::string> drawn;
    bool cut;
  };
  // Shrinking keeps the margin on both sides, 189 less 9, which is 180. Cutting at 6 points keeps
  // the left one alone and lets the text run on to the label's edge, 189 less 4.5.
  const std::string long_line(30, 'M');  // 180 / (30 x 0.6) = 10 points
  const std::string too_long(60, 'W');   // 6 points fit 184.5 / 3.6 = 51 characters
  const Case cases[] = {
      {"short lines", {"Ann Lee", "1 Elm St"}, 12, 12, {"Ann Lee", "1 Elm St"}, false},
      {"a long line", {"Ann", long_line}, 10, 12, {"Ann", long_line}, false},
      {"too long", {too_long, "Ann"}, 6, 12, {too_long.substr(0, 51), "Ann"}, true},
      {"many lines", {"A", "B", "C", "D", "E", "F", "G"}, 9, 9, {"A", "B", "C", "D", "E", "F", "G"}, false},
      {"no lines", {}, 12, 12, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LabelFit fit = FitLabel(c.lines, sheet, kAdvance);
    EXPECT_NEAR(fit.size, c.size, 0.011);
    // The pitch depends on the number of lines, not on their length. Seven lines share 72 less 9,
    // so 9 points each, while the line that is cut keeps a pitch of 12 although its font is down
    // to 6.
    EXPECT_NEAR(fit.pitch, c.pitch, 1e-9);
    EXPECT_EQ(fit.lines, c.drawn);
    EXPECT_EQ(fit.cut, c.cut);
    // What is drawn ends inside the label.
    for (const std::string& line : fit.lines)
      EXPECT_LE(sheet.margin + static_cast<double>(line.size()) * kAdvance * fit.size, sheet.label_width);
  }
}

}  // namespace
}  // namespace orvanel::pc
