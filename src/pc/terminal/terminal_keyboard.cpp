#include "pc/terminal/terminal_keyboard.h"

namespace orvanel::pc {

namespace {

// The key capabilities of a terminal description and the PC keys they
// stand for.
struct Capability {
  const char* name;
  Key key;
};
constexpr Capability kCapabilities[] = {
    {"kf1", FKey(1)},
    {"kf2", FKey(2)},
    {"kf3", FKey(3)},
    {"kf4", FKey(4)},
    {"kf5", FKey(5)},
    {"kf6", FKey(6)},
    {"kf7", FKey(7)},
    {"kf8", FKey(8)},
    {"kf9", FKey(9)},
    {"kf10", FKey(10)},
    {"kf11", ExtKey(133)},
    {"kf12", ExtKey(134)},
    // Shift-F1 to F10 (84-93) and Ctrl-F1 to F10 (94-103), as terminal
    // descriptions number them after F12.
    {"kf13", ExtKey(84)},
    {"kf14", ExtKey(85)},
    {"kf15", ExtKey(86)},
    {"kf16", ExtKey(87)},
    {"kf17", ExtKey(88)},
    {"kf18", ExtKey(89)},
    {"kf19", ExtKey(90)},
    {"kf20", ExtKey(91)},
    {"kf21", ExtKey(92)},
    {"kf22", ExtKey(93)},
    {"kf25", ExtKey(94)},
    {"kf26", ExtKey(95)},
    {"kf27", ExtKey(96)},
    {"kf28", ExtKey(97)},
    {"kf29", ExtKey(98)},
    {"kf30", ExtKey(99)},
    {"kf31", ExtKey(100)},
    {"kf32", ExtKey(101)},
    {"kf33", ExtKey(102)},
    {"kf34", ExtKey(103)},
    {"khome", ExtKey(scan::kHome)},
    {"kcuu1", ExtKey(scan::kUp)},
    {"kpp", ExtKey(scan::kPgUp)},
    {"kcub1", ExtKey(scan::kLeft)},
    {"kcuf1", ExtKey(scan::kRight)},
    {"kend", ExtKey(scan::kEnd)},
    {"kcud1", ExtKey(scan::kDown)},
    {"knp", ExtKey(scan::kPgDn)},
    {"kich1", ExtKey(scan::kIns)},
    {"kdch1", ExtKey(scan::kDel)},
    // The keypad's own codes.
    {"ka1", ExtKey(scan::kHome)},
    {"ka3", ExtKey(scan::kPgUp)},
    {"kb2", ExtKey(76)},
    {"kc1", ExtKey(scan::kEnd)},
    {"kc3", ExtKey(scan::kPgDn)},
    {"kcbt", ExtKey(15)},  // Shift-Tab
    {"kent", CharKey(13)},
};

// How long the rest of a key's sequence may take to follow its Esc: a lone
// Esc is the Esc key after kEscDelay; a sequence begun is given longer,
// as no one types Esc [ by hand.
constexpr int kEscDelayMs = 25;
constexpr int kSequenceDelayMs = 100;
// Characters taken together at most: a paste longer than that is parsed in
// pieces.
constexpr size_t kMostTogether = 4096;

}  // namespace

const KeyParser& TerminalKeyboard::Parser() {
  if (!parser_) {
    std::vector<Key> keys;
    for (const Capability& capability : kCapabilities) {
      std::string characters = session_.KeyString(capability.name);
      // Only sequences: a single character (Backspace as ^H or DEL) is
      // read as itself.
      if (characters.size() < 2 || characters[0] != '\033') continue;
      listed_characters_.push_back(std::move(characters));
      keys.push_back(capability.key);
    }
    // The views are taken once the strings have stopped moving.
    for (size_t at = 0; at < keys.size(); ++at) listed_.push_back({listed_characters_[at], keys[at]});
    parser_.emplace(listed_);
  }
  return *parser_;
}

void TerminalKeyboard::ReadTogether(char32_t first, bool typed_ahead) {
  std::u32string input(1, first);
  std::vector<Key> keys;
  for (;;) {
    while (input.size() < kMostTogether) {
      std::optional<char32_t> next = session_.Read(0);
      if (!next) break;
      input += *next;
    }
    const size_t used = Parser().Parse(input, {typed_ahead, true}, &keys);
    input.erase(0, used);
    if (input.empty()) break;
    std::optional<char32_t> next = session_.Read(input == U"\033" ? kEscDelayMs : kSequenceDelayMs);
    if (!next) {
      Parser().Parse(input, {typed_ahead, false}, &keys);
      break;
    }
    input += *next;
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

Key TerminalKeyboard::WaitKey() {
  if (before_wait_) before_wait_();
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    session_.Paint();
    // What is there already was typed ahead; what the wait brings was not.
    bool typed_ahead = true;
    std::optional<char32_t> first = session_.Read(0);
    if (!first) {
      typed_ahead = false;
      first = session_.Read(-1);
    }
    if (first) ReadTogether(*first, typed_ahead);
  }
}

std::optional<Key> TerminalKeyboard::ReadKey() {
  session_.PaintIfDue();
  while (keys_.empty()) {
    std::optional<char32_t> first = session_.Read(0);
    if (!first) return std::nullopt;
    ReadTogether(*first, true);
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalKeyboard::Flush() {
  keys_.clear();
  session_.DiscardInput();
}

}  // namespace orvanel::pc
