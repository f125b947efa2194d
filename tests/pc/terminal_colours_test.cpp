/*
 * Checks how a PC text attribute byte is drawn on a terminal with few or many colours. The tests
 * follow the order a screen would use: a scheme is chosen from the colours and pairs on offer, an
 * attribute becomes a look under that scheme, and the scheme's pair list must define the pair that
 * look names. The last test joins the two halves, so the numbering in looks and in the pair list
 * can't drift apart unnoticed.
 */
#include "pc/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>

namespace orvanel::pc {
namespace {

using namespace curses_colour;

// The PC's colours 0-7 as the library numbers them.
constexpr int kPcColour[8] = {kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kYellow, kWhite};

TEST(TerminalColoursTest, SchemeFollowsWhatTheTerminalOffers) {
  struct Case {
    int colours, pairs;
    ColourScheme scheme;
  };
  // Each limit is tested on both sides. Sixteen foregrounds on eight backgrounds take 128 pairs,
  // and pair 0 is kept apart, so 129 are needed: 16 colours with 128 pairs fall back to eight, as
  // do 256 colours with 64.
  const Case cases[] = {
      {256, 65536, ColourScheme::kSixteen}, {16, 129, ColourScheme::kSixteen},
      {16, 128, ColourScheme::kEight},      {256, 64, ColourScheme::kEight},
      {8, 64, ColourScheme::kEight},        {8, 63, ColourScheme::kMono},
      {7, 64, ColourScheme::kMono},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColourSchemeFor(c.colours, c.pairs), c.scheme)
        << c.colours << " colours, " << c.pairs << " pairs";
}

TEST(TerminalColoursTest, AttributesLook) {
  constexpr unsigned kBold = kLookBold, kReverse = kLookReverse, kUnderline = kLookUnderline;
  struct Case {
    const char* what;
    ColourScheme scheme;
    uint8_t attr;
    CellLook look;
  };
  // With sixteen colours the expected pair is the low seven bits plus 1: 0x4E is 78, so pair 79.
  // With eight it is background * 8 + 7 - (foreground & 7), which puts grey on black at 0: 0x1E
  // gives 8 + 7 - 6 = 9, with bold for the bright bit. Mono rows all keep pair 0 and differ only
  // in flags and hidden.
  const Case cases[] = {
      {"16: grey on black", ColourScheme::kSixteen, 0x07, {8, 0, false}},
      {"16: bright white on blue", ColourScheme::kSixteen, 0x1F, {32, 0, false}},
      {"16: black on grey", ColourScheme::kSixteen, 0x70, {113, 0, false}},
      {"16: yellow on red", ColourScheme::kSixteen, 0x4E, {79, 0, false}},
      {"16: blinking is not shown", ColourScheme::kSixteen, 0x8F, {16, 0, false}},
      {"8: grey on black is pair 0", ColourScheme::kEight, 0x07, {0, 0, false}},
      {"8: bright white is bold grey", ColourScheme::kEight, 0x0F, {0, kBold, false}},
      {"8: black on grey", ColourScheme::kEight, 0x70, {63, 0, false}},
      {"8: black on black", ColourScheme::kEight, 0x00, {7, 0, false}},
      {"8: yellow on blue", ColourScheme::kEight, 0x1E, {9, kBold, false}},
      {"8: blinking is not shown", ColourScheme::kEight, 0xF1, {62, 0, false}},
      {"mono: grey on black is plain", ColourScheme::kMono, 0x07, {0, 0, false}},
      {"mono: bright is bold", ColourScheme::kMono, 0x0F, {0, kBold, false}},
      {"mono: black on grey is reverse", ColourScheme::kMono, 0x70, {0, kReverse, false}},
      {"mono: dark on light is reverse", ColourScheme::kMono, 0x74, {0, kReverse, false}},
      {"mono: black on a colour is reverse", ColourScheme::kMono, 0x10, {0, kReverse, false}},
      {"mono: light on a colour is plain", ColourScheme::kMono, 0x17, {0, 0, false}},
      {"mono: blue on black is underlined", ColourScheme::kMono, 0x01, {0, kUnderline, false}},
      {"mono: light blue on black is bold underlined",
       ColourScheme::kMono,
       0x09,
       {0, kUnderline | kBold, false}},
      {"mono: black on black is hidden", ColourScheme::kMono, 0x00, {0, 0, true}},
      {"mono: bright black on black is hidden, not bold", ColourScheme::kMono, 0x08, {0, 0, true}},
      {"mono: grey on grey is a reverse blank", ColourScheme::kMono, 0x77, {0, kReverse, true}},
      {"mono: blinking is not shown", ColourScheme::kMono, 0xF0, {0, kReverse, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CellLook look = LookOf(c.scheme, c.attr);
    EXPECT_EQ(look.pair, c.look.pair);
    EXPECT_EQ(look.flags, c.look.flags);
    EXPECT_EQ(look.hidden, c.look.hidden);
  }
}

// Every attribute's pair is set up with the attribute's own colours (bright
// ones as the bright colours, or with eight colours as bold), and no pair
// is set up twice.
TEST(TerminalColoursTest, PairsShowTheAttributesColours) {
  for (ColourScheme scheme : {ColourScheme::kSixteen, ColourScheme::kEight}) {
    const bool sixteen = scheme == ColourScheme::kSixteen;
    SCOPED_TRACE(sixteen ? "16 colours" : "8 colours");
    std::vector<ColourPair> pairs = ColourPairs(scheme);
    // Eight colours have 64 combinations, but grey on black is pair 0 and needs no entry, which
    // leaves 63.
    EXPECT_EQ(pairs.size(), sixteen ? 128u : 63u);
    std::set<int> numbers;
    for (const ColourPair& entry : pairs) {
      EXPECT_TRUE(numbers.insert(entry.pair).second) << "pair " << entry.pair << " twice";
      EXPECT_GT(entry.pair, 0);
    }
    // Stopping at 0x7F leaves out the blink bit, which looks ignore, and keeps the background
    // within the eight entries of kPcColour.
    for (int attr = 0; attr < 0x80; ++attr) {
      const int fore = attr & 0x0F;
      const int back = attr >> 4;
      const int want_fore = kPcColour[fore & 7] + (sixteen ? fore & 8 : 0);
      const int want_back = kPcColour[back];
      CellLook look = LookOf(scheme, static_cast<uint8_t>(attr));
      // Pair 0 is the terminal's default colours, made grey on black.
      ColourPair got{0, kWhite, kBlack};
      // A look whose pair is missing from the list leaves `got` at pair 0, so the comparison below
      // fails on the pair number.
      for (const ColourPair& entry : pairs)
        if (entry.pair == look.pair) got = entry;
      EXPECT_EQ(got, (ColourPair{look.pair, want_fore, want_back})) << "attribute " << attr;
      EXPECT_EQ(look.flags, !sixteen && (fore & 8) ? kLookBold : 0u) << "attribute " << attr;
    }
  }
  EXPECT_TRUE(ColourPairs(ColourScheme::kMono).empty());
}

}  // namespace
}  // namespace orvanel::pc
