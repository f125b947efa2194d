#pragma once

#include <string>
#include <string_view>

namespace orvanel {

// The text without its trailing blanks.
std::string_view TrimTrailingBlanks(std::string_view text);
// a-z raised to A-Z; every other byte unchanged.
std::string UpperLetters(std::string_view text);
// text padded with blanks, or cut, to exactly width bytes.
std::string PadTo(std::string_view text, size_t width);
// The leading decimal number of a text, as the old BASIC read numbers:
// leading blanks skipped, an optional sign, digits, an optional decimal point
// and fraction; reading stops at the first character that cannot continue
// the number; no number at all is 0.
double ReadNumber(std::string_view text);
// Decimal text with a leading blank for a number that is not negative, as the
// old BASIC printed numbers (" 5", "-3").
std::string NumberText(long value);

}  // namespace orvanel
