// Writes every text the near-characters lookups give, in the form of
// scripts/near_characters.py --listing, for the test that compares the two:
// every character the page lacks through NearForm, every byte through
// KeyFold.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "pc/near_characters.h"

namespace {

void PrintHex(std::string_view text) {
  for (const char c : text) std::printf("%02x", static_cast<unsigned char>(c));
  std::printf("\n");
}

}  // namespace

int main() {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (const std::optional<std::string_view> form = orvanel::pc::NearForm(c)) {
      std::printf("near %04X ", static_cast<unsigned>(c));
      PrintHex(*form);
    }
  }
  for (unsigned byte = 0; byte < 0x100; ++byte) {
    if (const std::string_view capitals = orvanel::pc::KeyFold(static_cast<uint8_t>(byte)); !capitals.empty()) {
      std::printf("fold %02X ", byte);
      PrintHex(capitals);
    }
  }
  return 0;
}
