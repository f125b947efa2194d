#include "pc/key_parser.h"

#include <optional>

#include "pc/cp437.h"

namespace orvanel::pc {

namespace {

constexpr char32_t kEsc = 27;
constexpr Key kUnknownKey = ExtKey(scan::kUnknown);
constexpr Key kNoKey{};  // a combination the PC does not have

// A key and the PC's codes for it with Shift, Ctrl and Alt.
struct BaseKey {
  Key plain = kNoKey;
  Key shift = kNoKey;
  Key ctrl = kNoKey;
  Key alt = kNoKey;
};

constexpr BaseKey Cursor(uint8_t plain, uint8_t ctrl, uint8_t alt) {
  return {ExtKey(plain), kNoKey, ExtKey(ctrl), ExtKey(alt)};
}
// F1 to F10 with Shift are 84 to 93, with Ctrl 94 to 103, with Alt 104 to
// 113; F11 and F12 are 133 and 134, then 135/136, 137/138, 139/140.
constexpr BaseKey Function(int n) {
  if (n <= 10) {
    const auto at = static_cast<uint8_t>(n - 1);
    return {FKey(n), ExtKey(84 + at), ExtKey(94 + at), ExtKey(104 + at)};
  }
  const auto at = static_cast<uint8_t>(n - 11);
  return {ExtKey(133 + at), ExtKey(135 + at), ExtKey(137 + at), ExtKey(139 + at)};
}
constexpr BaseKey Character(uint8_t c) { return {CharKey(c)}; }

constexpr BaseKey kHome = Cursor(scan::kHome, 119, 151);
constexpr BaseKey kUp = Cursor(scan::kUp, 141, 152);
constexpr BaseKey kPgUp = Cursor(scan::kPgUp, 132, 153);
constexpr BaseKey kLeft = Cursor(scan::kLeft, 115, 155);
constexpr BaseKey kCentre = {ExtKey(76), kNoKey, ExtKey(143), kNoKey};  // the keypad's 5
constexpr BaseKey kRight = Cursor(scan::kRight, 116, 157);
constexpr BaseKey kEnd = Cursor(scan::kEnd, 117, 159);
constexpr BaseKey kDown = Cursor(scan::kDown, 145, 160);
constexpr BaseKey kPgDn = Cursor(scan::kPgDn, 118, 161);
constexpr BaseKey kIns = Cursor(scan::kIns, 146, 162);
constexpr BaseKey kDel = Cursor(scan::kDel, 147, 163);

struct Final {
  char32_t final;
  BaseKey key;
};

// Esc [ or Esc O, an optional modifier, and a letter (xterm, VT100).
constexpr Final kLetterKeys[] = {
    {'A', kUp},         {'B', kDown},       {'C', kRight},       {'D', kLeft},       {'E', kCentre},
    {'F', kEnd},        {'G', kCentre},     {'H', kHome},        {'P', Function(1)}, {'Q', Function(2)},
    {'R', Function(3)}, {'S', Function(4)}, {'Z', {ExtKey(15)}},  // Shift-Tab
};

// Esc O only: the keypad in application mode, and rxvt's Ctrl with the
// arrows.
constexpr Final kKeypadKeys[] = {
    {'M', Character(13)},  {'X', Character('=')}, {'j', Character('*')}, {'k', Character('+')},
    {'l', Character(',')}, {'m', Character('-')}, {'n', Character('.')}, {'o', Character('/')},
    {'p', Character('0')}, {'q', Character('1')}, {'r', Character('2')}, {'s', Character('3')},
    {'t', Character('4')}, {'u', Character('5')}, {'v', Character('6')}, {'w', Character('7')},
    {'x', Character('8')}, {'y', Character('9')}, {'a', {kUp.ctrl}},     {'b', {kDown.ctrl}},
    {'c', {kRight.ctrl}},  {'d', {kLeft.ctrl}},
};

// Esc [ n ~ (VT220; 7 and 8 are rxvt's Home and End), and rxvt's n ^, n $
// and n @ for Ctrl, Shift and both.
struct Numbered {
  int number;
  BaseKey key;
};
constexpr Numbered kNumberedKeys[] = {
    {1, kHome},        {2, kIns},         {3, kDel},          {4, kEnd},          {5, kPgUp},
    {6, kPgDn},        {7, kHome},        {8, kEnd},          {11, Function(1)},  {12, Function(2)},
    {13, Function(3)}, {14, Function(4)}, {15, Function(5)},  {17, Function(6)},  {18, Function(7)},
    {19, Function(8)}, {20, Function(9)}, {21, Function(10)}, {23, Function(11)}, {24, Function(12)},
};

// Linux console: Esc [ [ A to E are F1 to F5.
constexpr Key kLinuxKeys[] = {FKey(1), FKey(2), FKey(3), FKey(4), FKey(5)};

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4 (Meta 8).
Key WithModifier(const BaseKey& key, int modifier) {
  Key pressed = kNoKey;
  if (modifier == 1) pressed = key.plain;
  if (modifier == 2) pressed = key.shift;
  if (modifier == 3) pressed = key.alt;
  if (modifier == 5) pressed = key.ctrl;
  return pressed == kNoKey ? kUnknownKey : pressed;
}

// Alt with a letter or digit as the PC numbers them; other Alt keys have no
// code of their own.
Key AltKey(char32_t c) {
  constexpr std::u32string_view kRows[] = {U"qwertyuiop", U"asdfghjkl", U"zxcvbnm"};
  constexpr uint8_t kFirst[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  for (size_t row = 0; row < 3; ++row)
    if (size_t at = kRows[row].find(c); at != std::u32string_view::npos)
      return ExtKey(static_cast<uint8_t>(kFirst[row] + at));
  if (c >= '1' && c <= '9') return ExtKey(static_cast<uint8_t>(120 + (c - '1')));
  if (c == '0') return ExtKey(129);
  if (c == '-') return ExtKey(130);
  if (c == '=') return ExtKey(131);
  return kUnknownKey;
}

std::optional<Key> CharacterKey(char32_t code) {
  if (code == 127) return CharKey(8);
  if (code == 10) return CharKey(13);
  if (code < 0x80) return CharKey(static_cast<uint8_t>(code));
  std::optional<uint8_t> byte = Cp437Byte(code);
  if (byte && *byte >= 0x80) return CharKey(*byte);
  return std::nullopt;
}

bool Printable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

enum class Cut { kComplete, kShort, kBroken };
struct SequenceEnd {
  Cut cut;
  size_t length;  // the characters of the sequence (up to a break)
};

// Where the control sequence at the start of s (Esc, then [ or O) ends.
// Esc [ takes parameter and intermediate characters and ends with a final
// one (rxvt's $ included); Esc O takes digits before its final character.
SequenceEnd FindEnd(std::u32string_view s) {
  // Longer than any key's sequence: taken as broken off.
  constexpr size_t kLongest = 32;
  const bool csi = s[1] == '[';
  if (csi && s.size() > 2 && s[2] == '[') {
    if (s.size() < 4) return {Cut::kShort, s.size()};
    return s[3] >= 0x40 && s[3] <= 0x7E ? SequenceEnd{Cut::kComplete, 4} : SequenceEnd{Cut::kBroken, 3};
  }
  for (size_t at = 2; at < s.size(); ++at) {
    if (at >= kLongest) return {Cut::kBroken, at};
    const char32_t c = s[at];
    if ((c >= 0x30 && c <= 0x3F) || (csi && c >= 0x20 && c <= 0x2F && c != '$')) continue;
    if ((c >= 0x40 && c <= 0x7E) || (csi && c == '$')) return {Cut::kComplete, at + 1};
    return {Cut::kBroken, at};
  }
  return {Cut::kShort, s.size()};
}

// The numbers of a parameter string (digits and ';' only; an empty number
// is 1); nothing for any other parameter (private marks, intermediates).
std::optional<std::vector<int>> Numbers(std::u32string_view parameters) {
  std::vector<int> numbers(1, 0);
  bool empty = true;
  for (char32_t c : parameters) {
    if (c == ';') {
      if (empty) numbers.back() = 1;
      numbers.push_back(0);
      empty = true;
    } else if (c >= '0' && c <= '9') {
      if (numbers.back() < 1000) numbers.back() = numbers.back() * 10 + static_cast<int>(c - '0');
      empty = false;
    } else {
      return std::nullopt;
    }
  }
  if (empty) numbers.back() = 1;
  return numbers;
}

const BaseKey* FindFinal(std::span<const Final> table, char32_t final) {
  for (const Final& entry : table)
    if (entry.final == final) return &entry.key;
  return nullptr;
}

// Linux console: Esc [ [ and a letter.
Key LinuxKey(char32_t final) { return final >= 'A' && final <= 'E' ? kLinuxKeys[final - 'A'] : kUnknownKey; }

// Esc O, an optional modifier and a final character.
Key Ss3Key(const std::vector<int>& n, char32_t final) {
  // Esc O m X is an old form of Esc [ 1 ; m X.
  if (n.size() > 1) return kUnknownKey;
  const BaseKey* key = FindFinal(kKeypadKeys, final);
  if (key == nullptr) key = FindFinal(kLetterKeys, final);
  return key == nullptr ? kUnknownKey : WithModifier(*key, n[0]);
}

bool NumberedFinal(char32_t final) { return final == '~' || final == '^' || final == '$' || final == '@'; }

// Esc [ n ~ with an optional modifier, or rxvt's n ^, n $ and n @, whose
// final character is the modifier.
Key NumberedKey(const std::vector<int>& n, char32_t final) {
  if (n.size() > (final == '~' ? 2u : 1u)) return kUnknownKey;
  int modifier = n.size() > 1 ? n[1] : 1;
  if (final == '^') modifier = 5;
  if (final == '$') modifier = 2;
  if (final == '@') modifier = 6;
  for (const Numbered& entry : kNumberedKeys)
    if (entry.number == n[0]) return WithModifier(entry.key, modifier);
  return kUnknownKey;
}

// Esc [ and a letter, with the modifier alone or after a 1.
Key CsiLetterKey(const std::vector<int>& n, char32_t final) {
  const BaseKey* key = FindFinal(kLetterKeys, final);
  if (key == nullptr || n.size() > 2 || (n.size() == 2 && n[0] != 1)) return kUnknownKey;
  return WithModifier(*key, n.size() == 2 ? n[1] : n[0]);
}

// The key of a complete control sequence, by the rules of the common
// terminals.
Key KnownKey(std::u32string_view s) {
  const char32_t final = s.back();
  if (s[1] == '[' && s.size() == 4 && s[2] == '[') return LinuxKey(final);
  const std::optional<std::vector<int>> numbers = Numbers(s.substr(2, s.size() - 3));
  if (!numbers) return kUnknownKey;
  if (s[1] == 'O') return Ss3Key(*numbers, final);
  if (NumberedFinal(final)) return NumberedKey(*numbers, final);
  return CsiLetterKey(*numbers, final);
}

bool StartsWith(std::u32string_view input, std::string_view sequence) {
  if (sequence.size() > input.size()) return false;
  for (size_t at = 0; at < sequence.size(); ++at)
    if (input[at] != static_cast<unsigned char>(sequence[at])) return false;
  return true;
}

// A listed sequence of the forms the rules read (Esc [ or Esc O and more).
bool ControlSequenceForm(std::string_view characters) {
  return characters.size() > 2 && (characters[1] == '[' || characters[1] == 'O');
}

// The terminal's own sequences: those of the forms the rules read count
// only where the rules do not know the key. A control sequence is matched
// whole; any other listed one where the input begins with it.
std::optional<KeySequence> Listed(std::span<const KeySequence> listed, std::u32string_view sequence,
                                  bool control_sequence) {
  for (const KeySequence& entry : listed) {
    if (ControlSequenceForm(entry.characters) != control_sequence || entry.characters.size() < 2) continue;
    if (control_sequence && sequence.size() != entry.characters.size()) continue;
    if (StartsWith(sequence, entry.characters)) return entry;
  }
  return std::nullopt;
}

// The characters at the end begin a listed sequence of the other forms and
// stop short of its end.
bool ListedCutShort(std::span<const KeySequence> listed, std::u32string_view rest) {
  for (const KeySequence& entry : listed)
    if (entry.characters.size() > rest.size() && StartsWith(rest, entry.characters.substr(0, rest.size())) &&
        !ControlSequenceForm(entry.characters))
      return true;
  return false;
}

// What the parser makes of the characters at the start of the input: how
// many it uses (0: a sequence cut short, to wait for) and the key they are,
// if any.
struct Step {
  size_t used;
  std::optional<Key> key;
};
constexpr Step kWait{0, std::nullopt};

// Esc [ or Esc O: a known key, a listed one, or one the PC does not have;
// nothing when no sequence follows the two characters.
std::optional<Step> ControlSequenceStep(std::span<const KeySequence> listed, std::u32string_view rest,
                                        Arrival arrival) {
  const SequenceEnd end = FindEnd(rest);
  if (end.cut == Cut::kShort && arrival.more_may_follow) return kWait;
  if (end.cut == Cut::kComplete) {
    const std::u32string_view sequence = rest.substr(0, end.length);
    Key key = KnownKey(sequence);
    if (key == kUnknownKey)
      if (std::optional<KeySequence> entry = Listed(listed, sequence, true)) key = entry->key;
    return Step{end.length, key};
  }
  if (end.length > 2) return Step{end.length, kUnknownKey};
  return std::nullopt;
}

// Esc and what follows it where that is no sequence: rxvt's Alt with a
// cursor or function key, Alt with a character, or the Esc key.
Step AltOrEscStep(std::u32string_view rest, Arrival arrival) {
  if (rest[1] == kEsc && !arrival.typed_ahead) {
    if (rest.size() == 2 && arrival.more_may_follow) return kWait;
    if (rest.size() > 2 && (rest[2] == '[' || rest[2] == 'O')) {
      // rxvt sends Alt with a cursor or function key as Esc and its sequence.
      const SequenceEnd end = FindEnd(rest.substr(1));
      if (end.cut == Cut::kShort && arrival.more_may_follow) return kWait;
      if (end.cut == Cut::kComplete) return {1 + end.length, kUnknownKey};
    }
  }
  if (Printable(rest[1]) && !arrival.typed_ahead) return {2, AltKey(rest[1])};
  return {1, CharKey(27)};
}

// The input from an Esc on.
Step EscStep(std::span<const KeySequence> listed, std::u32string_view rest, Arrival arrival) {
  if (rest.size() == 1) return arrival.more_may_follow ? kWait : Step{1, CharKey(27)};
  if (arrival.more_may_follow && ListedCutShort(listed, rest)) return kWait;
  if (std::optional<KeySequence> entry = Listed(listed, rest, false))
    return {entry->characters.size(), entry->key};
  if (rest[1] == '[' || rest[1] == 'O') {
    if (std::optional<Step> step = ControlSequenceStep(listed, rest, arrival)) return *step;
    // Esc [ or Esc O with nothing of a sequence after it: Alt-[ or Alt-O,
    // or Esc typed ahead.
  }
  return AltOrEscStep(rest, arrival);
}

}  // namespace

size_t KeyParser::Parse(std::u32string_view input, Arrival arrival, std::vector<Key>* keys) const {
  size_t at = 0;
  while (at < input.size()) {
    const Step step =
        input[at] == kEsc ? EscStep(listed_, input.substr(at), arrival) : Step{1, CharacterKey(input[at])};
    if (step.used == 0) return at;
    if (step.key) keys->push_back(*step.key);
    at += step.used;
  }
  return at;
}

}  // namespace orvanel::pc
