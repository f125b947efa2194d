#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "files/configuration.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

class AdvancedTest : public Scenario {
 protected:
  static KeyScript Advanced(const std::string& letter) { return Start() + Keys("A") + Keys(letter); }
  // The settings KIV.DEF holds now.
  Settings Kept() const {
    std::ifstream in(m.PathOf(Configuration::kFileName), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SettingsRead read = ReadConfiguration(bytes);
    EXPECT_EQ(read.error, 0);
    return read.settings;
  }
  // Types over a colour field (3 wide, the cursor on its second place):
  // back to the first place, then the text padded to the field.
  static KeyScript Home3(const std::string& text) {
    std::string padded = text;
    padded.resize(3, ' ');
    return Left() + Text(padded) + Enter();
  }
};

TEST_F(AdvancedTest, BeepsGoOffAndOnAgainWithTheAttentionSound) {
  Run(Advanced("B") + Then([&] {
        EXPECT_TRUE(Shows(22, 14, "BEEPS TURNED OFF     "));
        EXPECT_EQ(program.console().BeepsOff, 1);
        EXPECT_EQ(Tones(), 0u);
      }) +
      Keys("B") + Then([&] {
        EXPECT_TRUE(Shows(22, 14, "BEEPS TURNED ON      "));
        EXPECT_EQ(program.console().BeepsOff, 0);
        EXPECT_EQ(Tones(), 3u);
        EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
      }) +
      Then([&] { EXPECT_EQ(Kept().BeepsOff, 0); }) + Keys("B") + Then([&] { EXPECT_EQ(Kept().BeepsOff, 1); }) +
      Keys("?"));
  // The message went with the next choice.
  EXPECT_TRUE(Shows(22, 14, std::string(21, ' ')));
}

TEST_F(AdvancedTest, ASettingThatCannotBeKeptIsSaid) {
  Run(Start() + Then([&] { m.disk.FailAll(pc::FaultyDisk::Op::kWrite, pc::err::kDiskFull); }) + Keys("A") +
      Keys("B"));
  EXPECT_EQ(program.console().BeepsOff, 1);  // for this run all the same
  EXPECT_TRUE(Shows(20, 17, "DISK F-U-L-L"));
  EXPECT_EQ(Kept().BeepsOff, 0);  // the file as it was
}

TEST_F(AdvancedTest, ColoursAreCheckedAndApplied) {
  struct Case {
    const char* what;
    KeyScript keys;
    int text, back;
    size_t error_sounds;
  };
  const Case cases[] = {
      {"15 on 7", Home3("15") + Home3("7"), 15, 7, 0},
      {"7 on 7 is refused, then 7 on 1", Home3("7") + Home3("7") + Home3("7") + Home3("1"), 7, 1, 1},
      {"16 and -1 are asked again", Home3("16") + Home3("-1") + Home3("14") + Home3("1"), 14, 1, 0},
      {"abc counts as 0", Home3("abc") + Home3("0") + Home3("abc") + Home3("4"), 0, 4, 1},
      {"an empty text colour starts again", Home3("") + Home3("2") + Home3("") + Home3("3"), 2, 3, 0},
      {"Esc at the background starts again", Home3("2") + Esc() + Home3("3") + Home3("5"), 3, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh(Advanced("C") + Then([&] {
               EXPECT_TRUE(Shows(23, 49, "     TEXT (0-15):  7"));
               EXPECT_TRUE(Shows(24, 49, "BACKGROUND (0-7):  0"));
               EXPECT_EQ(m.video.CursorColumn(), 68);
             }) +
             c.keys);
    EXPECT_EQ(program.console().TextColour, c.text);
    EXPECT_EQ(program.console().BackColour, c.back);
    EXPECT_EQ(program.console().NormalAttr, c.back * 16 + c.text);
    EXPECT_EQ(program.console().InverseAttr, (c.text % 8) * 16 + c.back);
    EXPECT_EQ(Tones(), 3 * c.error_sounds);
    // Drawn afresh in the new colours, back at the advanced menu.
    EXPECT_EQ(m.video.AttrAt(6, 14), c.back * 16 + c.text);
    EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
    EXPECT_EQ(Kept().TextColour, c.text);
    EXPECT_EQ(Kept().BackColour, c.back);
  }
}

TEST_F(AdvancedTest, EscAtTheTextColourKeepsTheColoursAndRedrawsTheScreen) {
  Run(Advanced("C") + Then([&] { m.video.PutCell(2, 7, '#', 7); }) + Esc());
  EXPECT_EQ(program.console().TextColour, 7);
  EXPECT_EQ(program.console().BackColour, 0);
  EXPECT_TRUE(Shows(2, 7, "ORVANEL"));
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  // Saved again, and the file holds the same already: it is left as it is.
  EXPECT_EQ(m.disk.Count(pc::FaultyDisk::Op::kRename), 0);
}

}  // namespace
}  // namespace orvanel
