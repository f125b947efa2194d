#pragma once

namespace orvanel {

// A place on the 80 x 25 screen: row 1-25, column 1-80.
struct ScreenPos {
  int row = 0;
  int col = 0;

  friend bool operator==(ScreenPos, ScreenPos) = default;
};

}  // namespace orvanel
