/*
 * Feeds terminal characters to a KeyParser and compares the PC keys that come out with tables of
 * expected ones. Parse takes the input, an Arrival that tells how it came and a list to fill, and
 * returns how many characters it used. Keys wraps it for inputs that must be used up whole, while
 * the tests of cut-short sequences call Parse directly and check the count too. Parsers built from
 * nothing show the built-in rules; parsers built from listed sequences show what a terminal
 * description adds and how it ranks against those rules.
 */
#include "pc/key_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace orvanel::pc {

// Keys read as the program names them in failure messages.
void PrintTo(const Key& key, std::ostream* os) {
  // GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
  // namespace, so this function has to stay above the one that opens below. The int{} makes a code
  // print as a number, where a character type would be streamed as a glyph.
  if (key.Extended())
    *os << "ext " << int{key.scan};
  else
    *os << "char " << int{key.character};
}

namespace {

constexpr Key kEsc = CharKey(27);
// Expected wherever a sequence is taken as one key press that the PC has no code for; the press
// still yields a key instead of its loose characters.
constexpr Key kUnknown = ExtKey(scan::kUnknown);
// The first flag says that the characters were typed ahead, the second that more may follow. Both
// constants leave the second false, so the parser has to decide about an unfinished end at once.
constexpr Arrival kWhileWaiting{false, false};
constexpr Arrival kTypedAhead{true, false};

// Widens byte by byte without decoding. The cast matters where char is signed: byte 0x80 would
// otherwise become 0xFFFFFF80 instead of 0x80.
std::u32string Wide(std::string_view characters) {
  std::u32string wide;
  for (char c : characters) wide += static_cast<unsigned char>(c);
  return wide;
}

// Meant for arrivals with nothing more to follow, because a parser that may wait can rightly leave
// the end of the input unused. The count is checked with EXPECT, so the keys are still returned
// and compared after a mismatch.
std::vector<Key> Keys(const KeyParser& parser, std::u32string_view input, Arrival arrival) {
  std::vector<Key> keys;
  EXPECT_EQ(parser.Parse(input, arrival, &keys), input.size());
  return keys;
}

// The input size and the number of keys may differ: in "€x" both characters count as used although
// just the x gives a key, and "\x1b[B" uses three characters for one.
TEST(KeyParserTest, CharactersBecomePcKeys) {
  struct Case {
    const char* what;
    std::u32string input;
    std::vector<Key> keys;
  };
  // The two pictures, ☺ and ⌂, stand at 1 and 0x7F in code page 437. Looking them up like £ (0x9C)
  // would turn them into control codes, so the expected list is empty.
  const Case cases[] = {
      {"DEL is Backspace", U"\x7F", {CharKey(8)}},
      {"Ctrl-H is Backspace too", U"\b", {CharKey(8)}},
      {"line feed is Enter", U"\n", {CharKey(13)}},
      {"carriage return is Enter", U"\r", {CharKey(13)}},
      {"control characters are themselves", U"\x03\t", {CharKey(3), CharKey(9)}},
      {"characters with a code page 437 form", U"£─ß", {CharKey(0x9C), CharKey(0xC4), CharKey(0xE1)}},
      {"a character without a form is dropped", U"€x", {CharKey('x')}},
      {"pictures of control bytes are not typed", U"☺⌂", {}},
      {"keys and sequences in one go",
       U"ab\x1b[Bc",
       {CharKey('a'), CharKey('b'), ExtKey(scan::kDown), CharKey('c')}},
  };
  const KeyParser parser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys(parser, c.input, kWhileWaiting), c.keys);
  }
}

// What each terminal sends for its keys (cursor keys in both of their
// modes), read with no terminal description at all.
TEST(KeyParserTest, TheKeysOfEachCommonTerminal) {
  // The characters start with Esc in every row, which the trace message below relies on when it
  // skips the first one.
  struct Sends {
    const char* characters;
    Key key;
  };
  const Key home = ExtKey(scan::kHome), end = ExtKey(scan::kEnd), up = ExtKey(scan::kUp),
            down = ExtKey(scan::kDown), left = ExtKey(scan::kLeft), right = ExtKey(scan::kRight),
            pgup = ExtKey(scan::kPgUp), pgdn = ExtKey(scan::kPgDn), ins = ExtKey(scan::kIns),
            del = ExtKey(scan::kDel);
  // Cursor keys come as Esc [ A in normal mode and as Esc O A in application mode, and both must
  // give Up. The last row holds the keypad in application mode, where a letter stands for a
  // character: p is '0', y is '9', m is '-' and M is Enter.
  const std::vector<Sends> vt100 = {
      {"\033[A", up},          {"\033[B", down},         {"\033[C", right},        {"\033[D", left},
      {"\033OA", up},          {"\033OB", down},         {"\033OC", right},        {"\033OD", left},
      {"\033OP", FKey(1)},     {"\033OQ", FKey(2)},      {"\033OR", FKey(3)},      {"\033OS", FKey(4)},
      {"\033OM", CharKey(13)}, {"\033Op", CharKey('0')}, {"\033Oy", CharKey('9')}, {"\033Om", CharKey('-')},
  };
  // The numbers before the tilde have gaps: 21 is F10 and 23 is F11, with no 22 between them. F11
  // and F12 are the extended codes 133 and 134, which do not continue the run of F1 to F10.
  const std::vector<Sends> vt220 = {
      {"\033[1~", home},         {"\033[2~", ins},      {"\033[3~", del},       {"\033[4~", end},
      {"\033[5~", pgup},         {"\033[6~", pgdn},     {"\033[17~", FKey(6)},  {"\033[18~", FKey(7)},
      {"\033[19~", FKey(8)},     {"\033[20~", FKey(9)}, {"\033[21~", FKey(10)}, {"\033[23~", ExtKey(133)},
      {"\033[24~", ExtKey(134)}, {"\033[A", up},        {"\033OP", FKey(1)},
  };
  // The number after the semicolon is 1 plus the modifiers, with Shift as 1, Alt as 2 and Ctrl as
  // 4. So "1;5A" is 1 + 4, Ctrl-Up, code 141, and "1;3H" is 1 + 2, Alt-Home, code 151. "1;6C" is
  // Ctrl and Shift with Right, which has no PC code and gives kUnknown.
  const std::vector<Sends> xterm = {
      {"\033[H", home},
      {"\033[F", end},
      {"\033OH", home},
      {"\033OF", end},
      {"\033[A", up},
      {"\033OD", left},
      {"\033[2~", ins},
      {"\033[3~", del},
      {"\033[5~", pgup},
      {"\033[6~", pgdn},
      {"\033OP", FKey(1)},
      {"\033OS", FKey(4)},
      {"\033[15~", FKey(5)},
      {"\033[21~", FKey(10)},
      {"\033[Z", ExtKey(15)},
      {"\033[E", ExtKey(76)},
      // With Shift, Ctrl and Alt: the PC's combinations (ignored by the
      // program), or none at all.
      {"\033[1;5A", ExtKey(141)},
      {"\033[1;5D", ExtKey(115)},
      {"\033[1;3H", ExtKey(151)},
      {"\033[3;5~", ExtKey(147)},
      {"\033[5;5~", ExtKey(132)},
      {"\033[1;2P", ExtKey(84)},
      {"\033[15;5~", ExtKey(98)},
      {"\033[24;3~", ExtKey(140)},
      {"\033[1;2A", kUnknown},
      {"\033[1;6C", kUnknown},
      {"\033O2P", ExtKey(84)},
  };
  // F1 to F5 have a second bracket, so the '[' after Esc [ must not be taken as the final
  // character: "\033[[A" is F1, not an unknown key followed by an 'A'.
  const std::vector<Sends> linux_console = {
      {"\033[[A", FKey(1)}, {"\033[[B", FKey(2)},   {"\033[[C", FKey(3)}, {"\033[[D", FKey(4)},
      {"\033[[E", FKey(5)}, {"\033[17~", FKey(6)},  {"\033[1~", home},    {"\033[4~", end},
      {"\033[2~", ins},     {"\033[3~", del},       {"\033[5~", pgup},    {"\033[6~", pgdn},
      {"\033[A", up},       {"\033[G", ExtKey(76)},
  };
  // screen and tmux, whatever TERM the program is given inside them.
  const std::vector<Sends> multiplexer = {
      {"\033[1~", home},      {"\033[4~", end},          {"\033[5~", pgup},
      {"\033[6~", pgdn},      {"\033[2~", ins},          {"\033[3~", del},
      {"\033OA", up},         {"\033[B", down},          {"\033OP", FKey(1)},
      {"\033[15~", FKey(5)},  {"\033[24~", ExtKey(134)}, {"\033[1;5C", ExtKey(116)},
      {"\033[Z", ExtKey(15)},
  };
  // Here the modifier is in the final character instead of a parameter: '~' is the plain key, '^'
  // Ctrl, '$' Shift and '@' both. So 7~ is Home and 7^ is Ctrl-Home, code 119. For the cursor keys
  // a small letter does it, after Esc O for Ctrl and after Esc [ for Shift.
  const std::vector<Sends> rxvt = {
      {"\033[7~", home},        {"\033[8~", end},          {"\033[11~", FKey(1)},   {"\033[14~", FKey(4)},
      {"\033[15~", FKey(5)},    {"\033[2~", ins},          {"\033[3~", del},        {"\033[5~", pgup},
      {"\033[A", up},           {"\033Oa", ExtKey(141)},   {"\033Od", ExtKey(115)}, {"\033[a", kUnknown},
      {"\033[7^", ExtKey(119)}, {"\033[3^", ExtKey(147)},  {"\033[2$", kUnknown},   {"\033[8@", kUnknown},
      {"\033[11^", ExtKey(94)}, {"\033[23$", ExtKey(135)},
  };
  // Pointers let several names share one table. The names serve the trace messages; the parser is
  // never told which terminal it reads.
  const std::map<std::string, const std::vector<Sends>*> terminals = {
      {"vt100", &vt100},
      {"vt220", &vt220},
      {"xterm", &xterm},
      {"xterm-256color", &xterm},
      {"linux", &linux_console},
      {"screen-256color", &multiplexer},
      {"tmux-256color", &multiplexer},
      {"rxvt-unicode-256color", &rxvt},
  };
  const KeyParser parser;
  for (const auto& [terminal, sends] : terminals) {
    for (const Sends& row : *sends) {
      SCOPED_TRACE(terminal + " " + std::string(row.characters + 1));
      // A key's sequence is that key however it came.
      EXPECT_EQ(Keys(parser, Wide(row.characters), kWhileWaiting), std::vector<Key>{row.key});
      // With typed-ahead input an Esc before a letter is a key of its own, so this guards against
      // splitting a real sequence into Esc and characters.
      EXPECT_EQ(Keys(parser, Wide(row.characters), kTypedAhead), std::vector<Key>{row.key});
    }
  }
}

// The terminal's description as infocmp prints it: each string capability
// with its characters (\E, ^X, \NNN and the other escapes undone).
std::map<std::string, std::string> Description(const std::string& terminal) {
  // Stays empty when infocmp cannot be run or does not know the terminal, which the caller takes
  // as "not installed".
  std::map<std::string, std::string> found;
  std::FILE* pipe = popen(("infocmp -1 '" + terminal + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return found;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    const size_t equals = line.find('=');
    // With -1 each capability has its own line that begins with a tab. The line with the
    // terminal's names has no tab, and flags and numbers (cols#80) have no '=', so both are passed
    // over.
    if (line.empty() || line[0] != '\t' || equals == std::string::npos) continue;
    const std::string name = line.substr(1, equals - 1);
    std::string value;
    // An unescaped comma ends the value. An escaped one is consumed in the backslash branch below
    // and never reaches this condition.
    for (size_t at = equals + 1; at < line.size() && line[at] != ','; ++at) {
      char c = line[at];
      if (c == '^' && at + 1 < line.size()) {
        // Keeps the low five bits, so ^H, with H as 0x48, becomes 8.
        value += static_cast<char>(line[++at] & 0x1F);
      } else if (c == '\\' && at + 1 < line.size()) {
        c = line[++at];
        if (c == 'E' || c == 'e') {
          value += '\033';
        } else if (c >= '0' && c <= '7') {
          int code = 0;
          // Reads up to three octal digits, so \033 gives 0, 3, then 27. The loop stops one past
          // the last digit, and the step back afterwards makes up for the outer loop's own
          // increment; without it the next character would be lost.
          for (int digits = 0; digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7'; ++digits)
            code = code * 8 + (line[at++] - '0');
          --at;
          // A terminfo string ends at NUL and cannot hold one, so a zero code is written as 0x80.
          value += static_cast<char>(code == 0 ? 0x80 : code);
        } else {
          // The two strings are read in parallel: 's' is at index 5 and gives the blank at index
          // 5. A character not listed, such as a comma or a backslash, stands for itself.
          const std::string from = "nrtbfs", to = "\n\r\t\b\f ";
          const size_t which = from.find(c);
          value += which == std::string::npos ? c : to[which];
        }
      } else {
        value += c;
      }
    }
    found[name] = value;
  }
  pclose(pipe);
  return found;
}

// Every key the installed descriptions list is known without them; a
// description adds only what the rules lack (the Linux console's Shift-Tab,
// Esc Tab).
TEST(KeyParserTest, TheDescriptionsKeysAreKnownWithoutThem) {
  // Maps terminfo capability names to the keys expected for them. Both passes below go through it
  // in the map's sorted order.
  const std::map<std::string, Key> capabilities = {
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
      {"khome", ExtKey(scan::kHome)},
      {"kend", ExtKey(scan::kEnd)},
      {"kpp", ExtKey(scan::kPgUp)},
      {"knp", ExtKey(scan::kPgDn)},
      {"kich1", ExtKey(scan::kIns)},
      {"kdch1", ExtKey(scan::kDel)},
      {"kcuu1", ExtKey(scan::kUp)},
      {"kcud1", ExtKey(scan::kDown)},
      {"kcub1", ExtKey(scan::kLeft)},
      {"kcuf1", ExtKey(scan::kRight)},
      {"kcbt", ExtKey(15)},
      {"kent", CharKey(13)},
  };
  const KeyParser parser;
  // Counts the descriptions found, so that a machine without any reports a skip and not a pass
  // that checked nothing.
  int described = 0;
  for (const char* terminal : {"xterm", "xterm-256color", "vt100", "vt220", "linux", "screen-256color",
                               "tmux-256color", "rxvt-unicode-256color"}) {
    const std::map<std::string, std::string> description = Description(terminal);
    if (description.empty()) continue;  // not installed here
    ++described;
    // All strings are collected before the first KeySequence is made from one, since a growing
    // vector may move its strings and an entry that refers to their characters would be left
    // dangling.
    std::vector<std::string> characters;
    std::vector<KeySequence> listed;
    for (const auto& [name, key] : capabilities)
      if (auto found = description.find(name); found != description.end())
        characters.push_back(found->second);
    // This pass repeats the order and the presence test of the one above, so the index stays in
    // step with the names. Changing one loop without the other would pair strings with the wrong
    // keys.
    size_t at = 0;
    for (const auto& [name, key] : capabilities)
      if (description.count(name) != 0) listed.push_back({characters[at++], key});
    const KeyParser with_description(listed);
    for (const KeySequence& entry : listed) {
      const std::string shown = std::string(entry.characters).substr(1);
      SCOPED_TRACE(std::string(terminal) + " " + shown);
      const std::u32string input = Wide(entry.characters);
      // vt100 names keys of its keypad (Esc O and a small letter) F5 to
      // F10; the keypad is not in application mode here, and they are read
      // as the keypad's characters.
      const bool keypad = entry.characters.size() == 3 && entry.characters[1] == 'O' &&
                          entry.characters[2] >= 'a' && entry.characters[2] <= 'z';
      if (keypad) continue;
      EXPECT_EQ(Keys(with_description, input, kWhileWaiting), std::vector<Key>{entry.key});
      // The parser without a description is held to sequences that begin with Esc [ or Esc O;
      // others, such as Esc Tab, are expected from the description alone.
      if (entry.characters[1] == '[' || entry.characters[1] == 'O') {
        EXPECT_EQ(Keys(parser, input, kWhileWaiting), std::vector<Key>{entry.key});
      }
    }
  }
  if (described == 0) GTEST_SKIP() << "no terminal description is installed";
}

// The same characters can mean different keys depending on how they arrived: Esc q sent together
// is Alt-Q, code 16, but typed ahead it is Esc and then q. A complete sequence is one key either
// way.
TEST(KeyParserTest, EscAltAndSequencesThePcDoesNotHave) {
  struct Case {
    const char* what;
    std::u32string input;
    Arrival arrival;
    std::vector<Key> keys;
  };
  // A hex escape takes in every hex digit that follows, so "\x1b" and "1" have to be separate
  // literals: "\x1b1" would be the single character 0x1B1. The control character that breaks off
  // "\x1b[12" is not swallowed with it but still gives Enter.
  const Case cases[] = {
      {"a lone Esc", U"\x1b", kWhileWaiting, {kEsc}},
      {"Esc and a letter sent together: Alt-Q", U"\x1bq", kWhileWaiting, {ExtKey(16)}},
      {"Alt with a capital", U"\x1bX", kWhileWaiting, {ExtKey(scan::kAltX)}},
      {"Alt with a digit",
       U"\x1b"
       U"1",
       kWhileWaiting,
       {ExtKey(120)}},
      {"Alt with a sign the PC has no code for", U"\x1b!", kWhileWaiting, {kUnknown}},
      {"Esc and a letter typed ahead keep the Esc", U"\x1bq", kTypedAhead, {kEsc, CharKey('q')}},
      {"Esc and a letter with a code page 437 form, typed ahead",
       U"\x1bé",
       kTypedAhead,
       {kEsc, CharKey(0x82)}},
      {"Esc before a control character stays Esc", U"\x1b\r", kWhileWaiting, {kEsc, CharKey(13)}},
      {"Esc and Esc", U"\x1b\x1b", kWhileWaiting, {kEsc, kEsc}},
      {"Esc and Backspace", U"\x1b\x7f", kWhileWaiting, {kEsc, CharKey(8)}},
      {"Esc [ and nothing more: Alt-[", U"\x1b[", kWhileWaiting, {kUnknown}},
      {"Esc [ typed ahead", U"\x1b[", kTypedAhead, {kEsc, CharKey('[')}},
      {"Esc O typed ahead", U"\x1bO", kTypedAhead, {kEsc, CharKey('O')}},
      {"Esc [ then a control character", U"\x1b[\r", kTypedAhead, {kEsc, CharKey('['), CharKey(13)}},
      {"rxvt's Alt-Up", U"\x1b\x1b[A", kWhileWaiting, {kUnknown}},
      {"rxvt's Alt-Up typed ahead is Esc and Up", U"\x1b\x1bOA", kTypedAhead, {kEsc, ExtKey(scan::kUp)}},
      // Whatever the program does not know is one key, never Esc and the
      // sequence typed.
      {"a numbered key no terminal has", U"\x1b[99~", kWhileWaiting, {kUnknown}},
      {"bracketed paste marks",
       U"\x1b[200~ab\x1b[201~",
       kWhileWaiting,
       {kUnknown, CharKey('a'), CharKey('b'), kUnknown}},
      {"a private sequence", U"\x1b[?1;2c", kWhileWaiting, {kUnknown}},
      {"an intermediate character", U"\x1b[1 q", kWhileWaiting, {kUnknown}},
      {"Meta", U"\x1b[1;9A", kWhileWaiting, {kUnknown}},
      {"an SS3 final the program does not know", U"\x1bOz", kTypedAhead, {kUnknown}},
      {"a Linux console final it does not know", U"\x1b[[Z", kWhileWaiting, {kUnknown}},
      {"a sequence broken by a control character", U"\x1b[12\r", kWhileWaiting, {kUnknown, CharKey(13)}},
      {"a sequence cut short for good", U"\x1b[1;5", kWhileWaiting, {kUnknown}},
  };
  const KeyParser parser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys(parser, c.input, c.arrival), c.keys);
  }
}

// While more may follow, an Esc or a sequence at the end is kept for the
// characters that finish it.
TEST(KeyParserTest, ASequenceCutShortWaitsForItsRest) {
  // The count tells the caller where the unread rest begins, which must be handed in again in
  // front of later characters.
  struct Case {
    std::u32string input;
    size_t used;
    std::vector<Key> keys;
  };
  // In "\x1b[A\x1b[2" the first three characters are Up and are used, and the last three wait. Two
  // Escs followed by "[1" use nothing, as the first Esc may belong to the same key. Esc q is
  // complete and does not wait.
  const Case cases[] = {
      {U"\x1b", 0, {}},
      {U"x\x1b", 1, {CharKey('x')}},
      {U"\x1b[", 0, {}},
      {U"\x1b[1;5", 0, {}},
      {U"\x1bO", 0, {}},
      {U"\x1b[[", 0, {}},
      {U"\x1b\x1b[1", 0, {}},
      {U"\x1b\x1b", 0, {}},  // rxvt's Alt with a key, or Esc twice
      {U"\x1b[A\x1b[2", 3, {ExtKey(scan::kUp)}},
      {U"\x1bq", 2, {ExtKey(16)}},
  };
  const KeyParser parser;
  for (const Case& c : cases) {
    // Leaves a leading Esc out of the label. The inputs are ASCII, so narrowing them to char loses
    // nothing.
    SCOPED_TRACE(std::string(c.input.begin() + (c.input[0] == 27 ? 1 : 0), c.input.end()));
    std::vector<Key> keys;
    EXPECT_EQ(parser.Parse(c.input, {false, true}, &keys), c.used);
    EXPECT_EQ(keys, c.keys);
  }
  // The rest, handed in again with what followed it.
  std::vector<Key> keys;
  EXPECT_EQ(parser.Parse(U"\x1b[2~", {false, true}, &keys), 4u);
  EXPECT_EQ(keys, std::vector<Key>{ExtKey(scan::kIns)});
}

// A listed sequence can replace an Alt reading, as Esc A does here, but not a sequence the rules
// already know: Esc [ H stays Home although it is listed as F9. Its unlisted neighbours, 26~ and
// Esc B, keep their usual meaning.
TEST(KeyParserTest, ADescriptionAddsWhatTheRulesLack) {
  const KeySequence listed[] = {
      {"\033[25~", ExtKey(84)},      // F13 as Shift-F1
      {"\033A", ExtKey(scan::kUp)},  // VT52
      {"\033\t", ExtKey(15)},        // Shift-Tab
      {"\033[H", FKey(9)},           // the rules know it already
  };
  const KeyParser parser(listed);
  struct Case {
    std::u32string input;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {U"\x1b[25~", {ExtKey(84)}},
      {U"\x1b"
       U"A",
       {ExtKey(scan::kUp)}},
      {U"\x1b\t", {ExtKey(15)}},
      {U"\x1b[H", {ExtKey(scan::kHome)}},
      {U"\x1b[26~", {kUnknown}},
      {U"\x1b"
       U"B",
       {ExtKey(48)}},  // Alt-B
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input.begin() + 1, c.input.end()));
    EXPECT_EQ(Keys(parser, c.input, kWhileWaiting), c.keys);
  }
}

// A listed sequence of more than Esc and one character, begun at the end
// while more may follow, waits for its rest as the rules' sequences do;
// without it, it is what the rules make of it.
TEST(KeyParserTest, AListedSequenceCutShortWaitsForItsRest) {
  // Both entries begin with something that is complete under the rules, Alt-A and a pair of Escs,
  // so the parser has to choose between waiting and answering.
  const KeySequence listed[] = {
      {"\033AB", FKey(9)},
      {"\033\033A", ExtKey(152)},
  };
  const KeyParser parser(listed);
  struct Case {
    std::u32string input;
    Arrival arrival;
    size_t used;
    std::vector<Key> keys;
  };
  // Esc A uses 0 characters while a B may still come, and all 2 as Alt-A, code 30, once nothing
  // can follow. Esc Esc A is the listed key even when typed ahead, where the rules would split off
  // an Esc.
  const Case cases[] = {
      {U"\x1b"
       U"A",
       {false, true},
       0,
       {}},
      {U"x\x1b\x1b", {false, true}, 1, {CharKey('x')}},
      {U"\x1b"
       U"AB",
       {false, true},
       3,
       {FKey(9)}},
      {U"\x1b\x1b"
       U"A",
       {true, true},
       3,
       {ExtKey(152)}},
      {U"\x1b"
       U"A",
       {false, false},
       2,
       {ExtKey(30)}},  // Alt-A
      {U"\x1b\x1b", {true, false}, 2, {kEsc, kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input.begin() + 1, c.input.end()));
    std::vector<Key> keys;
    EXPECT_EQ(parser.Parse(c.input, c.arrival, &keys), c.used);
    EXPECT_EQ(keys, c.keys);
  }
}

}  // namespace
}  // namespace orvanel::pc
