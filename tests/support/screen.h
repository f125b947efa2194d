#pragma once

#include <string>
#include <string_view>

#include "pc/video.h"

namespace orvanel::testing {

// Code page 437 text as UTF-8 for readable expectations: the box and block
// characters the screens use, everything else byte for byte.
inline std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    switch (static_cast<uint8_t>(c)) {
      case 0xB1: out += "\u2592"; break;  // ▒
      case 0xB3: out += "\u2502"; break;  // │
      case 0xB4: out += "\u2524"; break;  // ┤
      case 0xBA: out += "\u2551"; break;  // ║
      case 0xBF: out += "\u2510"; break;  // ┐
      case 0xC0: out += "\u2514"; break;  // └
      case 0xC3: out += "\u251C"; break;  // ├
      case 0xC4: out += "\u2500"; break;  // ─
      case 0xD9: out += "\u2518"; break;  // ┘
      case 0xDA: out += "\u250C"; break;  // ┌
      case 0xDB: out += "\u2588"; break;  // █
      default: out.push_back(c);
    }
  }
  return out;
}

// Page 0 as 25 UTF-8 lines, each with its trailing blanks removed.
inline std::string ScreenUtf8(const pc::Video& video) {
  std::string screen;
  for (int row = 1; row <= pc::Video::kRows; ++row) {
    std::string line;
    for (int column = 1; column <= pc::Video::kColumns; ++column)
      line.push_back(static_cast<char>(video.CharAt(row, column)));
    line.erase(line.find_last_not_of(' ') + 1);
    screen += Utf8(line) + "\n";
  }
  return screen;
}

}  // namespace orvanel::testing
