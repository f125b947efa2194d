#pragma once

#include <array>
#include <ostream>
#include <string>

namespace orvanel {

// One name as its 13 text slots. Lines 1 to 9 are the visible lines, numbered
// so on screen: NAME, ADD1, ADD2, ADD3, DEAR, PHONE, MISC 1, MISC 2, CODE;
// slots 10 and 11 are reserved; slot 12 holds the alphabetical key and slot
// 13 the ZIP key.
struct NameRecord {
  static constexpr int kSlots = 13;
  static constexpr int kVisibleLines = 9;
  static constexpr std::array<int, kSlots> kWidths = {30, 30, 30, 30, 25, 25, 25, 25, 4, 1, 1, 5, 6};

  std::array<std::string, kSlots> slots;

  // Slot n, counted from 1.
  std::string& Line(int n) { return slots[n - 1]; }
  const std::string& Line(int n) const { return slots[n - 1]; }
  void Clear() { slots.fill(std::string()); }

  friend bool operator==(const NameRecord&, const NameRecord&) = default;
  friend std::ostream& operator<<(std::ostream& out, const NameRecord& record) {
    out << '{';
    for (int n = 1; n <= kSlots; ++n) out << (n > 1 ? "|" : "") << record.Line(n);
    return out << '}';
  }
};

}  // namespace orvanel
