#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvanel {

// The text without its trailing blanks.
std::string_view TrimTrailingBlanks(std::string_view text);
// a-z raised to A-Z; every other byte unchanged.
std::string UpperLetters(std::string_view text);
// A typed answer as the menus and file names take it: without its trailing
// blanks, a-z raised to A-Z. An empty answer becomes one blank, which
// matches no menu letter.
std::string TrimUpper(std::string_view text);
// A postal code as typed, taken as TrimUpper takes it; then one of 7 or
// more characters whose 4th is a blank loses that blank and everything after
// its 7th ("v6b 4y8" gives "V6B4Y8").
std::string NormalizeZip(std::string_view text);
// text padded with blanks, or cut, to exactly width bytes.
std::string PadTo(std::string_view text, size_t width);
// The leading decimal number of a text, as the old BASIC read numbers:
// leading blanks skipped, an optional sign, digits, an optional decimal point
// and fraction; reading stops at the first character that cannot continue
// the number; no number at all is 0.
double ReadNumber(std::string_view text);

// A number entry read as the program reads numbers: the leading decimal
// number of the text, rounded to the nearest whole number, halves to the
// even one (2.5 gives 2).
double WholeValue(std::string_view text);

// Decimal text with a leading blank for a number that is not negative, as the
// old BASIC printed numbers (" 5", "-3").
std::string NumberText(long value);

// A byte that no line of a name may hold: below 32, or 127.
template <typename Char>
constexpr bool IsControlCharacter(Char c) {
  const auto code = static_cast<std::make_unsigned_t<Char>>(c);
  return code < 32 || code == 127;
}

// Makes a text fit to be a line of a name: a line end in it (CR LF, LF CR, a
// lone CR or LF) becomes one blank, every other control character is
// dropped. Returns how many control characters were replaced or dropped, so
// that whoever reads text in can say so. For code page 437 bytes and for
// the characters of a text still to be put into code page 437.
template <typename Text>
int ReplaceControlCharacters(Text& text) {
  using Char = typename Text::value_type;
  auto first = std::find_if(text.begin(), text.end(), IsControlCharacter<Char>);
  if (first == text.end()) return 0;
  int replaced = 0;
  auto out = first;
  for (auto in = first; in != text.end(); ++in) {
    const Char c = *in;
    if (!IsControlCharacter(c)) {
      *out++ = c;
      continue;
    }
    ++replaced;
    if (c != Char('\r') && c != Char('\n')) continue;
    const auto next = in + 1;
    if (next != text.end() && (*next == Char('\r') || *next == Char('\n')) && *next != c) {
      ++replaced;
      ++in;
    }
    *out++ = Char(' ');
  }
  text.erase(out, text.end());
  return replaced;
}

}  // namespace orvanel
