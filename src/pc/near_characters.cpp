#include "pc/near_characters.h"

#include <algorithm>

namespace orvanel::pc {

namespace {

// The texts are offsets into one string, kNearTexts, and no pointers: a
// table of pointers would be relocated, and its pages written, at every
// start of the program.
struct NearEntry {
  char32_t character;
  uint16_t offset;
  uint8_t length;
};

struct CompositionEntry {
  char32_t base;
  char32_t mark;
  char32_t character;
};

struct FoldEntry {
  uint8_t byte;
  uint16_t offset;
  uint8_t length;
};

#include "pc/near_characters_table.inc"

// Every entry's text lies within the string (its closing NUL apart).
template <typename Entry, size_t N>
constexpr bool WithinTexts(const Entry (&entries)[N]) {
  for (const Entry& entry : entries) {
    if (entry.offset + entry.length > sizeof kNearTexts - 1) return false;
  }
  return true;
}
static_assert(WithinTexts(kNearForms) && WithinTexts(kKeyFolds), "a near text lies outside kNearTexts");

constexpr std::string_view TextAt(uint16_t offset, uint8_t length) {
  return std::string_view(kNearTexts + offset, length);
}

static_assert(kKeyFolds[0].byte >= 0x80, "KeyFold passes ASCII over unsearched");

}  // namespace

std::optional<std::string_view> NearForm(char32_t c) {
  const auto* form = std::lower_bound(std::begin(kNearForms), std::end(kNearForms), c,
                                      [](const NearEntry& f, char32_t wanted) { return f.character < wanted; });
  if (form == std::end(kNearForms) || form->character != c) return std::nullopt;
  return TextAt(form->offset, form->length);
}

char32_t Composed(char32_t base, char32_t mark) {
  const auto* pair = std::lower_bound(std::begin(kCompositions), std::end(kCompositions), std::pair(base, mark),
                                      [](const CompositionEntry& c, std::pair<char32_t, char32_t> wanted) {
                                        return std::pair(c.base, c.mark) < wanted;
                                      });
  return pair != std::end(kCompositions) && pair->base == base && pair->mark == mark ? pair->character : 0;
}

std::string_view KeyFold(uint8_t byte) {
  // The page's accented letters all lie above ASCII, where most bytes of a
  // key are: those need no search.
  if (byte < 0x80) return {};
  const auto* fold = std::lower_bound(std::begin(kKeyFolds), std::end(kKeyFolds), byte,
                                      [](const FoldEntry& f, uint8_t wanted) { return f.byte < wanted; });
  return fold != std::end(kKeyFolds) && fold->byte == byte ? TextAt(fold->offset, fold->length) : std::string_view();
}

}  // namespace orvanel::pc
