#pragma once

// What the program makes of the characters code page 437 lacks, and of the
// page's accented letters in keys: tables made from the Unicode Character
// Database by scripts/near_characters.py (near_characters_table.inc).

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvanel::pc {

// The code page 437 text that comes nearest to a character the page lacks:
// curly quotes and primes as ' and ", dashes as -, the ellipsis as ...,
// every blank (the no-break one among them, which the page has as a byte
// of its own but no text should hold) as a blank, a letter the page lacks
// as its base letter, or as the page's letter with the accent nearest
// (o with double acute as ö); "" for a combining mark left over, which is
// dropped. Nothing for a character that comes near none.
std::optional<std::string_view> NearForm(char32_t c);

// The character a letter and a combining mark after it make (e and U+0301
// make é), where the page has it or it comes near one; 0 for any other
// pair.
char32_t Composed(char32_t base, char32_t mark);

// The capitals an accented letter of the page is in a key (é and É are E,
// ß is SS, æ is AE); "" for every other byte.
std::string_view KeyFold(uint8_t byte);

}  // namespace orvanel::pc
