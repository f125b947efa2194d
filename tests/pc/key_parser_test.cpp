#include "pc/key_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvanel::pc {

// Keys read as the program names them in failure messages.
void PrintTo(const Key& key, std::ostream* os) {
  if (key.Extended())
    *os << "ext " << int{key.scan};
  else
    *os << "char " << int{key.character};
}

namespace {

// Made-up library codes: the parser only looks them up.
constexpr uint32_t kF1Code = 0x1001;
constexpr uint32_t kUpCode = 0x1002;
constexpr uint32_t kUnknownCode = 0x1003;
constexpr KeyParser::FunctionKey kTable[] = {
    {kF1Code, FKey(1)},
    {kUpCode, ExtKey(scan::kUp)},
};

constexpr TerminalInput Typed(char32_t c) { return {false, static_cast<uint32_t>(c)}; }
constexpr TerminalInput Function(uint32_t code) { return {true, code}; }

constexpr Key kEsc = CharKey(27);

TEST(KeyParserTest, EventsBecomePcKeys) {
  struct Case {
    const char* what;
    std::vector<TerminalInput> events;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"a lone Esc", {Typed(27)}, {kEsc}},
      {"Esc and a letter together (Alt-S) keep the Esc", {Typed(27), Typed('S')}, {kEsc, CharKey('S')}},
      {"Esc and Esc", {Typed(27), Typed(27)}, {kEsc, kEsc}},
      {"Esc and a function key", {Typed(27), Function(kF1Code)}, {kEsc, FKey(1)}},
      {"Esc and a key without a PC form", {Typed(27), Function(kUnknownCode)}, {kEsc}},
      {"Esc and a typed Backspace", {Typed(27), Typed(127)}, {kEsc, CharKey(8)}},
      {"Esc and a letter with a code page 437 form", {Typed(27), Typed(U'é')}, {kEsc, CharKey(0x82)}},
      {"function and cursor keys from the table",
       {Function(kUpCode), Function(kF1Code)},
       {ExtKey(scan::kUp), FKey(1)}},
      {"a function key the table lacks is dropped", {Function(kUnknownCode), Typed('a')}, {CharKey('a')}},
      {"DEL is Backspace", {Typed(127)}, {CharKey(8)}},
      {"Ctrl-H is Backspace too", {Typed(8)}, {CharKey(8)}},
      {"line feed is Enter", {Typed(10)}, {CharKey(13)}},
      {"carriage return is Enter", {Typed(13)}, {CharKey(13)}},
      {"control characters are themselves", {Typed(3), Typed(9)}, {CharKey(3), CharKey(9)}},
      {"characters with a code page 437 form",
       {Typed(U'£'), Typed(U'─'), Typed(U'ß')},
       {CharKey(0x9C), CharKey(0xC4), CharKey(0xE1)}},
      {"a character without a form is dropped", {Typed(U'€'), Typed('x')}, {CharKey('x')}},
      {"pictures of control bytes are not typed", {Typed(U'☺'), Typed(U'⌂')}, {}},
  };
  const KeyParser parser(kTable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Key> keys;
    for (TerminalInput event : c.events)
      if (std::optional<Key> key = parser.Parse(event)) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys);
  }
}

}  // namespace
}  // namespace orvanel::pc
