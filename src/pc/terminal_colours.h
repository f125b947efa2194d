#pragma once

#include <cstdint>
#include <vector>

namespace orvanel::pc {

// How a terminal shows the PC's attribute bytes (background * 16 +
// foreground, bit 7 blinking), in the curses library's terms but as plain
// numbers, so that the rules hold without a terminal.
enum class ColourScheme {
  kMono,     // no colours: reverse, underline and bold as a monochrome adapter shows them
  kEight,    // 8 colours, 64 pairs; bright foregrounds as bold
  kSixteen,  // 16 foreground on 8 background colours
};

// The library's colour numbers.
namespace curses_colour {
constexpr int kBlack = 0;
constexpr int kRed = 1;
constexpr int kGreen = 2;
constexpr int kYellow = 3;
constexpr int kBlue = 4;
constexpr int kMagenta = 5;
constexpr int kCyan = 6;
constexpr int kWhite = 7;
}  // namespace curses_colour

// PC colours 0-7 (black, blue, green, cyan, red, magenta, brown, grey) as
// the library's colours; the PC's bright colours 8-15 are these plus 8.
constexpr int kCursesColourOfPc[8] = {
    curses_colour::kBlack, curses_colour::kBlue,    curses_colour::kGreen,  curses_colour::kCyan,
    curses_colour::kRed,   curses_colour::kMagenta, curses_colour::kYellow, curses_colour::kWhite,
};

// The scheme for a terminal that has colours, from the numbers of colours
// and colour pairs it offers.
ColourScheme ColourSchemeFor(int colours, int pairs);

// A colour pair the scheme sets up, as the library's colour numbers.
struct ColourPair {
  int pair;
  int fore;
  int back;
  friend bool operator==(const ColourPair&, const ColourPair&) = default;
};
// Every pair the scheme uses, in the order they are set up. The eight
// colour scheme uses pair 0, which cannot be set, as grey on black: the
// terminal's default colours have to be made those.
std::vector<ColourPair> ColourPairs(ColourScheme scheme);

// Flags of a cell's look besides its colour pair.
enum LookFlag : unsigned {
  kLookBold = 1,
  kLookReverse = 2,
  kLookUnderline = 4,
};

struct CellLook {
  int pair = 0;
  unsigned flags = 0;  // LookFlag bits
  // The character is not shown: the cell is drawn as a blank.
  bool hidden = false;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// How a cell of the attribute looks. Blinking is not shown.
CellLook LookOf(ColourScheme scheme, uint8_t attr);

}  // namespace orvanel::pc
