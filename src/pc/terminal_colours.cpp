/*
 * Turns PC attribute bytes into curses colour pairs and flags. ColourSchemeFor picks a scheme from
 * what the terminal offers, ColourPairs lists the pairs to set up for it, and LookOf names one of
 * them for an attribute. The last two share no table, so their pair formulas must change together.
 */
#include "pc/terminal_colours.h"

namespace orvanel::pc {

ColourScheme ColourSchemeFor(int colours, int pairs) {
  // The highest pair is 1 + 7 * 16 + 15 = 128; with pair 0 left alone that takes 129.
  if (colours >= 16 && pairs >= 129) return ColourScheme::kSixteen;
  if (colours >= 8 && pairs >= 64) return ColourScheme::kEight;
  return ColourScheme::kMono;
}

std::vector<ColourPair> ColourPairs(ColourScheme scheme) {
  std::vector<ColourPair> pairs;
  for (int back = 0; back < 8; ++back) {
    switch (scheme) {
      case ColourScheme::kSixteen:
        for (int fore = 0; fore < 16; ++fore)
          pairs.push_back(
              {1 + back * 16 + fore, kCursesColourOfPc[fore & 7] + (fore & 8), kCursesColourOfPc[back]});
        break;
      case ColourScheme::kEight:
        for (int fore = 0; fore < 8; ++fore) {
          // Foregrounds count down so that grey on black lands on 7 - 7 = 0.
          const int pair = back * 8 + (7 - fore);
          if (pair != 0) pairs.push_back({pair, kCursesColourOfPc[fore], kCursesColourOfPc[back]});
        }
        break;
      case ColourScheme::kMono:
        break;
    }
  }
  return pairs;
}

CellLook LookOf(ColourScheme scheme, uint8_t attr) {
  const int fore = attr & 0x0F;
  const int back = (attr >> 4) & 0x07;
  CellLook look;
  switch (scheme) {
    case ColourScheme::kSixteen:
      look.pair = 1 + back * 16 + fore;
      break;
    case ColourScheme::kEight:
      look.pair = back * 8 + (7 - (fore & 7));
      if (fore & 8) look.flags |= kLookBold;
      break;
    case ColourScheme::kMono: {
      // As a monochrome adapter shows colour attributes: text in its own
      // background colour is hidden, dark on light is reverse, blue on
      // black is underlined.
      const int low = fore & 7;
      // Only the low three bits are compared, so 0x08 is hidden as well as 0x00.
      if (low == back) {
        look.hidden = true;
        if (back != 0) look.flags |= kLookReverse;
      } else {
        // So 0x70 and 0x10 are reversed, 0x01 is underlined and 0x14 stays plain.
        if (back != 0 && (low == 0 || back == 7))
          look.flags |= kLookReverse;
        else if (low == 1 && back == 0)
          look.flags |= kLookUnderline;
        if (fore & 8) look.flags |= kLookBold;
      }
      break;
    }
  }
  return look;
}

}  // namespace orvanel::pc
