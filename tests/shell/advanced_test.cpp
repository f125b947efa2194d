#include <gtest/gtest.h>

#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

class AdvancedTest : public Scenario {
 protected:
  static KeyScript Advanced(const std::string& letter) { return Start() + Keys("A") + Keys(letter); }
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
      Keys("?"));
  // The message went with the next choice.
  EXPECT_TRUE(Shows(22, 14, std::string(21, ' ')));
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
  }
}

TEST_F(AdvancedTest, EscAtTheTextColourKeepsTheColoursAndRedrawsTheScreen) {
  Run(Advanced("C") + Then([&] { m.video.PutCell(2, 7, '#', 7); }) + Esc());
  EXPECT_EQ(program.console().TextColour, 7);
  EXPECT_EQ(program.console().BackColour, 0);
  EXPECT_TRUE(Shows(2, 7, "ORVANEL"));
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
}

}  // namespace
}  // namespace orvanel
