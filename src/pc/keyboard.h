#pragma once

#include <cstdint>
#include <optional>

namespace orvanel::pc {

// A key as the PC keyboard service gives it: a character code, or character
// 0 with the scan code of an extended key.
struct Key {
  uint8_t character = 0;
  uint8_t scan = 0;

  bool Extended() const { return character == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the extended keys the program knows.
namespace scan {
constexpr uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kIns = 82;
constexpr uint8_t kDel = 83;
constexpr uint8_t kAltX = 45;  // one of the combinations the program ignores
// A key of the terminal that no PC key stands for (a control sequence the
// program does not know); ignored as every key without a use is.
constexpr uint8_t kUnknown = 255;
}  // namespace scan

constexpr Key CharKey(uint8_t c) { return Key{c, 0}; }
constexpr Key ExtKey(uint8_t scan_code) { return Key{0, scan_code}; }
constexpr Key FKey(int n) { return Key{0, static_cast<uint8_t>(scan::kF1 + n - 1)}; }

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until a key arrives (without using the CPU meanwhile).
  virtual Key WaitKey() = 0;
  // The next waiting key, or nothing; never blocks.
  virtual std::optional<Key> ReadKey() = 0;
  // Discards every waiting key.
  virtual void Flush() = 0;
};

}  // namespace orvanel::pc
