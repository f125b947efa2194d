#include "namefile/keys.h"

#include "core/text.h"
#include "namefile/record_layout.h"
#include "pc/near_characters.h"

namespace orvanel {
namespace {

constexpr size_t kAlphaWidth = 5;
constexpr size_t kZipWidth = 6;
// The longest candidate: two three-character parts and the space between.
constexpr size_t kZipCandidate = 7;

// The up to seven characters after position p (counted from 1; 0 = from
// the start), without trailing spaces.
std::string_view ZipCandidate(std::string_view line, size_t p) {
  return TrimTrailingBlanks(line.substr(p, kZipCandidate));
}

// The position (from 1) of the last space before position `before`, 0 if
// there is none.
size_t LastSpaceBefore(std::string_view line, size_t before) {
  if (before <= 1) return 0;
  size_t at = line.rfind(' ', before - 2);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

std::string KeyLetters(std::string_view text) {
  std::string letters;
  letters.reserve(text.size());
  for (char c : text) {
    if (c >= 'a' && c <= 'z') {
      letters.push_back(static_cast<char>(c - 32));
    } else if (std::string_view capitals = pc::KeyFold(static_cast<uint8_t>(c)); !capitals.empty()) {
      letters += capitals;
    } else {
      letters.push_back(c);
    }
  }
  return letters;
}

std::string MakeAlphaKey(const NameRecord& record) {
  std::string_view name = TrimTrailingBlanks(record.Line(1));
  if (name.empty()) return "AAAAA";
  size_t start = 0;
  if (size_t star = name.find('*'); star != std::string_view::npos) {
    start = star + 1;
  } else if (size_t space = name.rfind(' '); space != std::string_view::npos) {
    start = space + 1;
  }
  // The first five characters of the word as KeyLetters gives them (a
  // letter may become two), cut to the key's width, padded with spaces;
  // made in place, as every name read in or typed asks for one.
  std::string key(kAlphaWidth, ' ');
  size_t to = 0;
  for (char c : name.substr(start, kAlphaWidth)) {
    if (c >= 'a' && c <= 'z') {
      key[to++] = static_cast<char>(c - 32);
    } else if (std::string_view capitals = pc::KeyFold(static_cast<uint8_t>(c)); !capitals.empty()) {
      for (size_t i = 0; i < capitals.size() && to < kAlphaWidth; ++i) key[to++] = capitals[i];
    } else {
      key[to++] = c;
    }
    if (to == kAlphaWidth) break;
  }
  // A name typed to read "|DEL|" or "|||||" is still a live name (both
  // begin with '|', as hardly any name does).
  if (key[0] == '|' && (key.starts_with(kDeletedKey) || key.starts_with(kFillerAlphaKey)))
    key[kAlphaWidth - 1] = ' ';
  return key;
}

std::string MakeZipKey(const NameRecord& record) {
  std::string_view line = TrimTrailingBlanks(record.Line(4));
  if (line.empty()) line = TrimTrailingBlanks(record.Line(3));
  if (line.empty()) return "000000";
  size_t p = LastSpaceBefore(line, line.size() + 1);
  std::string_view candidate = ZipCandidate(line, p);
  // A three-character last word may be the second part of a postal code:
  // take in the word before it too.
  while (candidate.size() == 3 && p > 3) {
    p = LastSpaceBefore(line, p);
    candidate = ZipCandidate(line, p);
  }
  // Raised, a space between two three-character parts left out, cut or
  // padded to the key's width.
  std::string key(kZipWidth, ' ');
  const bool two_parts = candidate.size() == kZipCandidate && candidate[3] == ' ';
  for (size_t from = 0, to = 0; from < candidate.size() && to < kZipWidth; ++from) {
    if (two_parts && from == 3) continue;
    const char c = candidate[from];
    key[to++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return key;
}

std::string StripSortMark(std::string_view text) {
  std::string_view trimmed = TrimTrailingBlanks(text);
  size_t mark = trimmed.find('*');
  if (mark == std::string_view::npos) return std::string(trimmed);
  if (trimmed.find(' ', mark + 1) != std::string_view::npos) {
    std::string result(trimmed);
    result.erase(mark, 1);
    return result;
  }
  return std::string(trimmed.substr(0, mark));
}

}  // namespace orvanel
