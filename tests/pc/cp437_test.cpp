#include "pc/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace orvanel::pc {
namespace {

// The C library's own code page 437 converter, one character at a time.
class SystemCp437 {
 public:
  SystemCp437()
      : to_unicode_(iconv_open("UTF-32LE", "CP437")), from_unicode_(iconv_open("CP437", "UTF-32LE")) {}
  ~SystemCp437() {
    if (to_unicode_ != kNone) iconv_close(to_unicode_);
    if (from_unicode_ != kNone) iconv_close(from_unicode_);
  }
  SystemCp437(const SystemCp437&) = delete;
  SystemCp437& operator=(const SystemCp437&) = delete;

  bool Usable() const { return to_unicode_ != kNone && from_unicode_ != kNone; }

  std::optional<char32_t> Glyph(uint8_t byte) {
    unsigned char out[4] = {};
    if (!Convert(to_unicode_, std::string(1, static_cast<char>(byte)), out, sizeof out)) return std::nullopt;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }

  std::optional<uint8_t> Byte(char32_t glyph) {
    std::string in(4, '\0');
    for (int i = 0; i < 4; ++i) in[static_cast<size_t>(i)] = static_cast<char>((glyph >> (8 * i)) & 0xFF);
    unsigned char out[2] = {};
    if (!Convert(from_unicode_, in, out, 1)) return std::nullopt;
    return out[0];
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  static bool Convert(iconv_t cd, std::string in, unsigned char* out, size_t out_size) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in_at = in.data();
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = in.size();
    size_t out_left = out_size;
    return iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<size_t>(-1) && in_left == 0 &&
           out_left == 0;
  }

  iconv_t to_unicode_;
  iconv_t from_unicode_;
};

bool ShownAsPicture(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The one table, both ways, against the system's converter for every
// printable byte; nothing to compare with where the C library lacks it. The
// control bytes are pictures on screen and controls to the converter.
TEST(Cp437Test, PrintableBytesMatchTheSystemConverter) {
  SystemCp437 system;
  if (!system.Usable()) GTEST_SKIP() << "iconv has no CP437";
  for (int byte = 0x20; byte < 0x100; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    if (ShownAsPicture(b)) continue;
    SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << byte);
    EXPECT_EQ(std::optional<char32_t>(Cp437Glyph(b)), system.Glyph(b));
    EXPECT_EQ(system.Byte(Cp437Glyph(b)), std::optional<uint8_t>(b));
  }
}

// Going back: every character of the first Unicode planes' common blocks
// that the system puts into code page 437 gives the same byte here, and
// every other one (apart from the control pictures) none.
TEST(Cp437Test, CharactersWithoutAByteMatchTheSystemConverter) {
  SystemCp437 system;
  if (!system.Usable()) GTEST_SKIP() << "iconv has no CP437";
  int kept = 0;
  for (char32_t glyph = 0x20; glyph < 0x3000; ++glyph) {
    if (glyph == 0x7F) continue;  // a control character to both
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<uint32_t>(glyph));
    std::optional<uint8_t> ours = Cp437Byte(glyph);
    if (ours && ShownAsPicture(*ours)) {
      EXPECT_EQ(system.Byte(glyph), std::nullopt);
      continue;
    }
    EXPECT_EQ(ours, system.Byte(glyph));
    if (ours) ++kept;
  }
  // 0x20 to 0x7E and 0x80 to 0xFF.
  EXPECT_EQ(kept, 95 + 128);
  for (char32_t glyph : {U'\u00F8', U'\u0153', U'\U0001F600'}) EXPECT_EQ(Cp437Byte(glyph), std::nullopt);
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

// Every pair of a small letter and its capital the code page holds; every
// other byte is its own capital.
TEST(Cp437Test, CapitalsOfEveryByte) {
  struct Pair {
    uint8_t small;
    uint8_t capital;
  };
  std::vector<Pair> pairs = {
      {0x87, 0x80},  // ç Ç
      {0x81, 0x9A},  // ü Ü
      {0x82, 0x90},  // é É
      {0x84, 0x8E},  // ä Ä
      {0x86, 0x8F},  // å Å
      {0x91, 0x92},  // æ Æ
      {0x94, 0x99},  // ö Ö
      {0xA4, 0xA5},  // ñ Ñ
  };
  for (int c = 'a'; c <= 'z'; ++c) pairs.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(c - 32)});
  std::array<int, 256> expected{};
  for (int byte = 0; byte < 256; ++byte) expected[byte] = byte;
  for (const Pair& pair : pairs) expected[pair.small] = pair.capital;
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(Cp437Upper(static_cast<uint8_t>(byte)), expected[byte]) << "byte " << byte;
  }
}

}  // namespace
}  // namespace orvanel::pc
