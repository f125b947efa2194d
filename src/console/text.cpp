/*
 * Trims, raises, pads and numbers short texts for the console, each routine working on its
 * argument alone.
 */
#include "console/text.h"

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

std::string PadTo(std::string_view text, size_t width) {
  // substr cuts first, so the resize only adds blanks: AB at width 4 gets two.
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

std::string NumberText(long value) { return (value < 0 ? "" : " ") + std::to_string(value); }

}  // namespace orvanel
