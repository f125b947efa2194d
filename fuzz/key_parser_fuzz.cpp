// The terminal key parser over any characters, arrived in any way: it reads
// only what it is given and uses it up unless it waits for the rest of a
// sequence; characters in pieces, as a terminal may deliver them, are the
// keys they are when they come together; typed ahead an Esc is the Esc key
// unless a sequence begins with it; and no Esc key comes from anything but
// an Esc that stands alone.
//
// Input: a byte of choices (bit 0: typed ahead; bits 1-2: the terminal's
// own sequences: none, two fixed sets, or some taken from the input), the
// count of piece sizes and the sizes, then, where the sequences are taken
// from the input, their count and each one (an Esc and the bytes up to a
// line feed); the rest are the characters: bytes below 128 themselves,
// 128-159 the control characters there, the others their code page 437
// character.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "pc/cp437.h"
#include "pc/key_parser.h"

using orvanel::pc::Arrival;
using orvanel::pc::CharKey;
using orvanel::pc::ExtKey;
using orvanel::pc::Key;
using orvanel::pc::KeyParser;
using orvanel::pc::KeySequence;

namespace {

constexpr char32_t kEscCharacter = 27;
constexpr Key kEscKey = CharKey(27);

// What terminal descriptions list beyond the rules: the Linux console's
// Esc Tab for Shift-Tab, VT52's cursor keys, F13 and more as numbered keys.
const KeySequence kConsoleListed[] = {
    {"\033\t", ExtKey(15)},
    {"\033[25~", ExtKey(84)},
    {"\033[H", orvanel::pc::FKey(9)},
};
const KeySequence kVt52Listed[] = {
    {"\033A", ExtKey(orvanel::pc::scan::kUp)},
    {"\033B", ExtKey(orvanel::pc::scan::kDown)},
    {"\033C", ExtKey(orvanel::pc::scan::kRight)},
    {"\033D", ExtKey(orvanel::pc::scan::kLeft)},
    {"\033P", orvanel::pc::FKey(1)},
    {"\033[2J", ExtKey(orvanel::pc::scan::kIns)},
};
// The keys given to sequences taken from the input; never Esc, as no
// description names a sequence for it.
const Key kListedKeys[] = {orvanel::pc::FKey(1), ExtKey(orvanel::pc::scan::kHome), CharKey(13), ExtKey(15),
                           CharKey('x')};

bool Printable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

std::u32string Characters(const std::string& bytes) {
  std::u32string characters;
  for (char byte : bytes) {
    const auto b = static_cast<uint8_t>(byte);
    characters += b < 0xA0 ? char32_t{b} : orvanel::pc::Cp437Glyph(b);
  }
  return characters;
}

// Parses a copy of the characters in a block of exactly their size, so that
// the address sanitizer sees a read past their end, and checks what was
// used: everything, unless more may follow and the rest begins with the Esc
// of a sequence cut short.
size_t Parse(const KeyParser& parser, std::u32string_view input, Arrival arrival, std::vector<Key>* keys) {
  const std::unique_ptr<char32_t[]> exact(new char32_t[input.size()]);
  std::copy(input.begin(), input.end(), exact.get());
  const size_t used = parser.Parse(std::u32string_view(exact.get(), input.size()), arrival, keys);
  FUZZ_CHECK(used <= input.size());
  if (!arrival.more_may_follow) FUZZ_CHECK(used == input.size());
  if (used < input.size()) FUZZ_CHECK(input[used] == kEscCharacter);
  return used;
}

// The keys of characters that all came, the rest given up on at the end.
std::vector<Key> Together(const KeyParser& parser, std::u32string_view input, bool typed_ahead) {
  std::vector<Key> keys;
  Parse(parser, input, {typed_ahead, false}, &keys);
  return keys;
}

// The characters handed in piece by piece as the terminal keyboard does:
// each time with what was left unused before it, the rest given up on after
// the last. Each group is the characters one call used and the keys it gave.
struct Group {
  std::u32string characters;
  std::vector<Key> keys;
};
std::vector<Group> InPieces(const KeyParser& parser, std::u32string_view input, bool typed_ahead,
                            const std::vector<size_t>& sizes) {
  std::vector<Group> groups;
  std::u32string waiting;
  size_t at = 0;
  for (size_t piece = 0; at < input.size(); ++piece) {
    const size_t size = std::min(sizes[piece % sizes.size()], input.size() - at);
    waiting += input.substr(at, size);
    at += size;
    Group group;
    const size_t used = Parse(parser, waiting, {typed_ahead, true}, &group.keys);
    group.characters = waiting.substr(0, used);
    waiting.erase(0, used);
    groups.push_back(std::move(group));
  }
  if (!waiting.empty()) {
    Group group;
    Parse(parser, waiting, {typed_ahead, false}, &group.keys);
    group.characters = waiting;
    groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<Key> KeysOf(const std::vector<Group>& groups) {
  std::vector<Key> keys;
  for (const Group& group : groups) keys.insert(keys.end(), group.keys.begin(), group.keys.end());
  return keys;
}

bool StartsWith(std::u32string_view input, std::string_view sequence) {
  if (sequence.size() > input.size()) return false;
  for (size_t at = 0; at < sequence.size(); ++at)
    if (input[at] != static_cast<unsigned char>(sequence[at])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanel::fuzz::FuzzInput in(data, size);
  const uint8_t choices = in.Byte();
  const bool typed_ahead = (choices & 1) != 0;
  std::vector<size_t> sizes(in.Byte() % 8 + 1, 1);
  for (size_t& piece : sizes) piece = in.Byte() % 16 + 1;

  std::vector<std::string> listed_characters;
  std::vector<KeySequence> listed;
  switch ((choices >> 1) & 3) {
    case 1:
      listed.assign(std::begin(kConsoleListed), std::end(kConsoleListed));
      break;
    case 2:
      listed.assign(std::begin(kVt52Listed), std::end(kVt52Listed));
      break;
    case 3:
      // As the terminal keyboard takes them: an Esc and at least one more.
      for (uint8_t count = in.Byte() % 4; count > 0; --count) {
        std::string characters = "\033" + in.UpTo('\n');
        if (characters.size() >= 2) listed_characters.push_back(std::move(characters));
      }
      for (size_t at = 0; at < listed_characters.size(); ++at)
        listed.push_back({listed_characters[at], kListedKeys[at % std::size(kListedKeys)]});
      break;
    default:
      break;
  }
  const KeyParser parser(listed);
  const std::u32string input = Characters(in.Rest());

  // All together, and handed in once with more to follow and the rest given
  // up on, are the same keys; so are the characters in pieces, and one at
  // a time.
  const std::vector<Key> together = Together(parser, input, typed_ahead);
  FUZZ_CHECK(KeysOf(InPieces(parser, input, typed_ahead, {input.size() + 1})) == together);
  FUZZ_CHECK(KeysOf(InPieces(parser, input, typed_ahead, sizes)) == together);
  const std::vector<Group> one_by_one = InPieces(parser, input, typed_ahead, {1});
  FUZZ_CHECK(KeysOf(one_by_one) == together);

  // An Esc key comes only from an Esc standing alone: at the end, before a
  // character that is not printable, or typed ahead. Each group is what the
  // parser took for its keys at once, mostly a single key.
  size_t group_start = 0;
  for (const Group& group : one_by_one) {
    const size_t start = group_start;
    group_start += group.characters.size();
    const size_t esc_keys = std::count(group.keys.begin(), group.keys.end(), kEscKey);
    if (esc_keys == 0) continue;
    size_t alone = 0;
    for (size_t at = start; at < group_start; ++at)
      if (input[at] == kEscCharacter && (typed_ahead || at + 1 == input.size() || !Printable(input[at + 1])))
        ++alone;
    FUZZ_CHECK(esc_keys <= alone);
  }
  FUZZ_CHECK(group_start == input.size());

  // Typed ahead, each Esc begins a key of its own: the characters taken
  // apart before each Esc are the same keys. An Esc is the Esc key, and
  // what follows it the keys it is alone, unless a sequence begins with it;
  // a sequence is the same key while the program waits. A sequence the
  // terminal lists with a second Esc in it is one key across that Esc.
  const bool inner_esc = std::any_of(listed.begin(), listed.end(), [](const KeySequence& entry) {
    return entry.characters.find('\033', 1) != std::string_view::npos;
  });
  if (typed_ahead && !inner_esc) {
    std::vector<Key> in_parts;
    for (size_t start = 0; start < input.size();) {
      size_t end = input.find(kEscCharacter, start + 1);
      if (end == std::u32string::npos) end = input.size();
      const std::u32string_view part = std::u32string_view(input).substr(start, end - start);
      const std::vector<Key> keys = Together(parser, part, true);
      in_parts.insert(in_parts.end(), keys.begin(), keys.end());
      start = end;
      if (part[0] != kEscCharacter) continue;
      std::vector<Key> esc_then_rest{kEscKey};
      const std::vector<Key> rest = Together(parser, part.substr(1), true);
      esc_then_rest.insert(esc_then_rest.end(), rest.begin(), rest.end());
      if (keys == esc_then_rest) continue;
      const bool listed_here = std::any_of(listed.begin(), listed.end(), [&](const KeySequence& entry) {
        return StartsWith(part, entry.characters);
      });
      FUZZ_CHECK(listed_here || (part.size() > 1 && (part[1] == '[' || part[1] == 'O')));
      FUZZ_CHECK(Together(parser, part, false) == keys);
    }
    FUZZ_CHECK(in_parts == together);
  }
  return 0;
}
