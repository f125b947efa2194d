#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::pc {

// Code page 437, the character set of the PC's text screen: the glyph every
// byte shows as a Unicode code point. The control bytes 0x01-0x1F and 0x7F
// show their classic pictures (smiling face, card suits, arrows, house);
// byte 0 shows as a blank.
char32_t Cp437Glyph(uint8_t byte);

// The byte that shows the glyph, or nothing. Where two bytes show the same
// glyph (the blank of 0x00 and 0x20) the printable one answers.
std::optional<uint8_t> Cp437Byte(char32_t glyph);

// The capital of a letter: a-z and the accented letters the code page has
// in both cases (ç ü é ä å æ ö ñ); every other byte, the letters
// with no capital here (á, ß, ÿ …) among them, as it is.
uint8_t Cp437Upper(uint8_t byte);

// The glyphs of a byte string as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// One code point as UTF-8 (1 to 4 bytes).
void AppendUtf8(char32_t code_point, std::string* out);

}  // namespace orvanel::pc
