#include "pc/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>

namespace orvanel::pc {
namespace {

// The system's own IBM437 converter as the reference for every printable
// byte; nothing to compare with where the C library lacks it.
TEST(Cp437Test, PrintableBytesMatchTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no IBM437";
  for (int byte = 0x20; byte < 0x100; ++byte) {
    if (byte == 0x7F) continue;  // a control code to the converter, the house glyph on screen
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1;
    size_t out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1)) << "byte " << byte;
    char32_t expected = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(byte)), expected) << "byte 0x" << std::hex << byte;
  }
  iconv_close(cd);
}

TEST(Cp437Test, ScreenGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  static constexpr Case kCases[] = {
      // The box and shading characters the screens are drawn with.
      {179, U'│'},
      {180, U'┤'},
      {191, U'┐'},
      {192, U'└'},
      {193, U'┴'},
      {194, U'┬'},
      {195, U'├'},
      {196, U'─'},
      {197, U'┼'},
      {217, U'┘'},
      {218, U'┌'},
      {177, U'▒'},
      {186, U'║'},
      {219, U'█'},
      // Control bytes show pictures; byte 0 a blank.
      {0x00, U' '},
      {0x01, U'☺'},
      {0x03, U'♥'},
      {0x0D, U'♪'},
      {0x10, U'►'},
      {0x1F, U'▼'},
      {0x7F, U'⌂'},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

TEST(Cp437Test, EveryGlyphLeadsBackToItsByte) {
  for (int byte = 1; byte < 0x100; ++byte) {
    EXPECT_EQ(Cp437Byte(Cp437Glyph(static_cast<uint8_t>(byte))), byte) << "byte " << byte;
  }
  EXPECT_EQ(Cp437Byte(U' '), 0x20);
  EXPECT_EQ(Cp437Byte(U'中'), std::nullopt);
  EXPECT_EQ(Cp437Byte(U'€'), std::nullopt);
}

// A glyph that took two cells (or none) would shift the rest of its row.
TEST(Cp437Test, EveryGlyphTakesOneCell) {
  std::string old_locale = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int byte = 0; byte < 0x100; ++byte) {
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(Cp437Glyph(static_cast<uint8_t>(byte)))), 1) << "byte " << byte;
  }
  std::setlocale(LC_CTYPE, old_locale.c_str());
}

TEST(Cp437Test, TextToUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB Ab\x81\x9C"), "╔═╗ Abü£");
  EXPECT_EQ(Cp437ToUtf8(std::string("\0\x01", 2)), " ☺");
  EXPECT_EQ(Cp437ToUtf8(""), "");
  std::string four;
  AppendUtf8(U'\U0001F600', &four);
  EXPECT_EQ(four, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace orvanel::pc
