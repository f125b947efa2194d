/*
 * Trims, raises, pads and reads short typed texts; TrimUpper builds on the first two routines,
 * NormalizeZip on TrimUpper, and WholeValue rounds what ReadNumber reads.
 */
#include "core/text.h"

#include <cmath>

namespace orvanel {

std::string_view TrimTrailingBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string UpperLetters(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

std::string TrimUpper(std::string_view text) {
  std::string upper = UpperLetters(TrimTrailingBlanks(text));
  if (upper.empty()) upper = " ";
  return upper;
}

std::string NormalizeZip(std::string_view text) {
  std::string zip = TrimUpper(text);
  // The length test keeps index 3 and the second substr in range; "V6B 4Y", with 6 characters,
  // keeps its blank.
  if (zip.size() >= 7 && zip[3] == ' ') zip = zip.substr(0, 3) + zip.substr(4, 3);
  return zip;
}

std::string PadTo(std::string_view text, size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

double ReadNumber(std::string_view text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0.0;
  double sign = 1.0;
  if (text[at] == '+' || text[at] == '-') {
    if (text[at] == '-') sign = -1.0;
    ++at;
  }
  double value = 0.0;
  // " -12.5X" gives 12 here, the fraction adds 0.5, X stops the reading and the sign makes it
  // -12.5.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + (text[at] - '0');
  if (at < text.size() && text[at] == '.') {
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
      value += (text[at] - '0') * scale;
  }
  return sign * value;
}

std::string NumberText(long value) { return (value < 0 ? "" : " ") + std::to_string(value); }

// nearbyint follows the floating-point rounding mode, by default halves to even: 3.5 gives 4.
double WholeValue(std::string_view text) { return std::nearbyint(ReadNumber(text)); }

}  // namespace orvanel
