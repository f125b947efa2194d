#include "pc/utf8.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "pc/cp437.h"

namespace orvanel::pc {
namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

TEST(Utf8Test, TextIntoCodePage437) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp437;
    int unkept;
    int changed = 0;
  };
  const Case cases[] = {
      {"ASCII as it is", "Ann Lee, 1 Elm St", "Ann Lee, 1 Elm St", 0},
      {"control codes stay control codes", "a\tb\r\nc\x7F", "a\tb\r\nc\x7F", 0},
      {"é", "Ren\xC3\xA9", "Ren\x82", 0},
      {"ß",
       "Stra\xC3\x9F"
       "e",
       "Stra\xE1"
       "e",
       0},
      {"Zoë Ångström", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", "Zo\x89 \x8Fngstr\x94m", 0},
      {"£ and a box line", "\xC2\xA3\xE2\x94\x80", "\x9C\xC4", 0},
      {"ø comes as o", "S\xC3\xB8ren", "Soren", 0, 1},
      {"curly quotes and primes", "\xE2\x80\x9C" "O\xE2\x80\x99" "Brien\xE2\x80\x9D 5\xE2\x80\xB2 6\xE2\x80\xB3",
       "\"O'Brien\" 5' 6\"", 0, 5},
      {"dashes and the minus sign", "1\xE2\x80\x93" "2 \xE2\x80\x94 \xE2\x88\x92" "3", "1-2 - -3", 0, 3},
      {"the ellipsis", "and so on\xE2\x80\xA6", "and so on...", 0, 1},
      {"no-break and thin blanks", "1\xC2\xA0" "2\xE2\x80\x89" "3\xE3\x80\x80" "4", "1 2 3 4", 0, 3},
      {"Ł and ł", "\xC5\x81\xC3\xB3" "d\xC5\xBA, Wa\xC5\x82\xC4\x99" "sa", "L\xA2" "dz, Walesa", 0, 4},
      {"ő and Ő as ö and Ö, which the page has", "Erd\xC5\x91s \xC5\x90z", "Erd\x94s \x99z", 0, 2},
      {"ș and ţ, precomposed", "Bra\xC8\x99ov Timi\xC5\xA3", "Brasov Timit", 0, 2},
      {"s and a combining comma below", "s\xCC\xA6" "a", "sa", 0, 1},
      {"a capital the page has only as a small letter", "\xC3\x81lvaro", "Alvaro", 0, 1},
      {"ß and ligatures", "\xEF\xAC\x81" "ne \xC5\x93uvre", "fine oeuvre", 0, 2},
      {"a four-byte emoji is one character", "Hi \xF0\x9F\x98\x80!", "Hi ?!", 1},
      {"€ and 中", "5\xE2\x82\xAC \xE4\xB8\xAD", "5? ?", 2},
      {"the screen's pictures of control codes are no text", "\xE2\x98\xBA\xE2\x8C\x82", "??", 2},
      {"e and a combining acute make é", "Rene\xCC\x81", "Ren\x82", 0},
      {"N and a combining tilde make Ñ",
       "N\xCC\x83"
       "a",
       "\xA5"
       "a",
       0},
      {"an accent the page has on no letter", "e\xCC\x84", "e", 0, 1},
      {"an accent on nothing is dropped", "\xCC\x81" "a", "a", 0, 1},
      {"a byte that begins nothing",
       "a\x80"
       "b",
       "a?b", 1},
      {"a sequence cut short, then ASCII",
       "a\xC3"
       "b",
       "a?b", 1},
      {"an overlong slash", "\xC0\xAF", "??", 2},
      {"a surrogate", "\xED\xA0\x80", "???", 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToCp437(c.utf8), (Cp437Text{c.cp437, c.unkept, c.changed}));
  }
}

// A host's file name answers only to its own spelling: a character the page
// lacks is "?", never a near form that another name may have.
TEST(Utf8Test, NamesFromTheHostTakeNoNearForms) {
  EXPECT_EQ(Utf8NameToCp437("\xC5\x81odz \xE2\x80\x9Cx\xE2\x80\x9D"), (Cp437Text{"?odz ?x?", 3}));
  EXPECT_EQ(Utf8NameToCp437("Rene\xCC\x81 s\xCC\xA6"), (Cp437Text{"Ren\x82 s?", 1}));
  EXPECT_EQ(Utf8NameToCp437("a\xC2\xA0" "b"), (Cp437Text{"a\xFF" "b", 0}));
}

// A field takes so many characters: those after them are not counted.
TEST(Utf8Test, OnlyTheCharactersMadeAreCounted) {
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC", 2), (Cp437Text{"?\x82", 1}));
  EXPECT_EQ(Utf8ToCp437("\xC3\xB8\xC3\xA9\xC3\xB8\xC3\xB8", 2), (Cp437Text{"o\x82", 0, 1}));
  // A near form of several characters is cut with the field.
  EXPECT_EQ(Utf8ToCp437("ab\xE2\x80\xA6", 4), (Cp437Text{"ab..", 0, 1}));
  EXPECT_EQ(Utf8ToCp437("abc\xF0\x9F\x98\x80", 3), (Cp437Text{"abc", 0}));
  EXPECT_EQ(Utf8ToCp437("ab", 0), (Cp437Text{"", 0}));
}

TEST(Utf8Test, AFileIsConvertedOnlyWhenItIsUtf8BeyondAscii) {
  struct Case {
    const char* what;
    std::string file;
    std::string cp437;
    int unkept;
  };
  const Case cases[] = {
      {"UTF-8 with accents", "Jos\xC3\xA9,M\xC3\xBCller\r\n", "Jos\x82,M\x81ller\r\n", 0},
      {"its byte-order mark is dropped", "\xEF\xBB\xBFJos\xC3\xA9", "Jos\x82", 0},
      {"a byte-order mark and ASCII",
       "\xEF\xBB\xBF"
       "Ann",
       "Ann", 0},
      {"code page 437 bytes stay", "Jos\x82,M\x81ller", "Jos\x82,M\x81ller", 0},
      {"one bad sequence makes the whole file code page 437", "Jos\xC3\xA9 \x82", "Jos\xC3\xA9 \x82", 0},
      {"cut short at the end", "Jos\xC3", "Jos\xC3", 0},
      {"plain ASCII", "Ann Lee\r\n", "Ann Lee\r\n", 0},
      {"empty", "", "", 0},
      {"an emoji counted", "\xF0\x9F\x98\x80 Bo", "? Bo", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileTextToCp437(c.file), (Cp437Text{c.cp437, c.unkept}));
  }
}

// The scan of a file in pieces gives what the scan of it whole gives,
// wherever the pieces end.
TEST(Utf8Test, ScanInPiecesAgreesWithTheWholeText) {
  const std::string texts[] = {
      "Jos\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC",  // well-formed
      "Jos\xC3\xA9 \xF0\x9F\x98",                   // cut short
      "ab\xE0\x80\x80",                             // overlong
      "plain",
  };
  for (const std::string& text : texts) {
    Utf8Scan whole;
    whole.Add(text);
    EXPECT_EQ(whole.WellFormed(), DecodeUtf8(text).has_value()) << text;
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      for (size_t cut2 = cut; cut2 <= text.size(); ++cut2) {
        Utf8Scan pieces;
        pieces.Add(std::string_view(text).substr(0, cut));
        pieces.Add(std::string_view(text).substr(cut, cut2 - cut));
        pieces.Add(std::string_view(text).substr(cut2));
        EXPECT_EQ(pieces.WellFormed(), whole.WellFormed()) << text << " cut at " << cut << ", " << cut2;
        EXPECT_EQ(pieces.BeyondAscii(), whole.BeyondAscii());
      }
    }
  }
}

TEST(Utf8Test, DecodesEveryLength) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), std::u32string(U"aé€😀"));
  EXPECT_EQ(DecodeUtf8(""), std::u32string());
  EXPECT_EQ(DecodeUtf8("\xFF"), std::nullopt);
}

// Every byte of the page leaves as its character and comes back as itself,
// but the no-break blank, which comes back as a blank.
TEST(Utf8Test, EveryByteRoundTrips) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one = Bytes({byte});
    const std::string utf8 = Cp437TextToUtf8(one);
    const Cp437Text back = byte == 0xFF ? Cp437Text{" ", 0, 1} : Cp437Text{one, 0};
    EXPECT_EQ(Utf8ToCp437(utf8), back) << "byte " << byte;
  }
  EXPECT_EQ(Cp437TextToUtf8("Zo\x89 \x8Fngstr\x94m"), "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m");
}

// What a text file holds is what the system's CP437 converter makes of it,
// control codes included (the screen shows those as pictures; a file keeps
// them as they are).
TEST(Utf8Test, TextBytesMatchTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no CP437";
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    char out[8] = {};
    char* in_at = &in;
    char* out_at = out;
    size_t in_left = 1;
    size_t out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1)) << "byte " << byte;
    EXPECT_EQ(Cp437TextToUtf8(std::string(1, in)), std::string(out, sizeof out - out_left))
        << "byte " << byte;
  }
  iconv_close(cd);
}

}  // namespace
}  // namespace orvanel::pc

namespace orvanel::pc {
namespace {

// Every byte of Windows-1252 against the C library's converter: the same
// character, and U+FFFD where the converter has none.
TEST(Windows1252Test, EveryByteMatchesTheSystemConverter) {
  const iconv_t to_unicode = iconv_open("UTF-32LE", "CP1252");
  if (to_unicode == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no CP1252";
  for (int byte = 0; byte < 0x100; ++byte) {
    SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << byte);
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* in_at = in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    iconv(to_unicode, nullptr, nullptr, nullptr, nullptr);
    const bool converted = iconv(to_unicode, &in_at, &in_left, &out_at, &out_left) != static_cast<size_t>(-1);
    const char32_t expected =
        converted ? static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24) : U'\uFFFD';
    EXPECT_EQ(Windows1252CodePoint(static_cast<uint8_t>(byte)), expected);
    EXPECT_EQ(IsWindows1252Gap(static_cast<uint8_t>(byte)), !converted);
  }
  iconv_close(to_unicode);
}

// Code page 437 text written as Windows-1252 reads back as it was, but for
// the characters the page lacks, which are "?", and the no-break blank,
// which reads back as a blank, as every other blank does.
TEST(Windows1252Test, WrittenAndReadBack) {
  for (int byte = 0x20; byte < 0x100; ++byte) {
    if (byte == 0x7F) continue;
    SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << byte);
    const std::string cp437(1, static_cast<char>(byte));
    const std::string written = Cp437TextToWindows1252(cp437);
    ASSERT_EQ(written.size(), 1u);
    const Cp437Text back = Windows1252ToCp437(written);
    if (written == "?" && byte != '?') {
      EXPECT_EQ(back.bytes, "?");
    } else if (byte == 0xFF) {
      EXPECT_EQ(back.bytes, " ");
    } else {
      EXPECT_EQ(back.bytes, cp437);
      EXPECT_EQ(back.unkept, 0);
    }
  }
  EXPECT_EQ(Cp437TextToWindows1252("Zo\x89 \x8Fngstr\x94m \xC4"), "Zo\xEB \xC5ngstr\xF6m ?");
}

// UTF-16 in either byte order, in pieces split anywhere, surrogate pairs
// joined, a surrogate alone U+FFFD.
TEST(Utf16Test, PiecesOfAnySize) {
  struct Case {
    const char* what;
    std::string bytes;
    bool big_endian;
    std::string utf8;
  };
  const Case cases[] = {
      {"little-endian", std::string("Z\0\xEB\0", 4), false, "Z\xC3\xAB"},
      {"big-endian", std::string("\0Z\0\xEB", 4), true, "Z\xC3\xAB"},
      {"a pair", std::string("=\xD8\0\xDE", 4), false, "\xF0\x9F\x98\x80"},
      {"a high surrogate alone",
       std::string("=\xD8"
                   "A\0",
                   4),
       false,
       "\xEF\xBF\xBD"
       "A"},
      {"a low surrogate alone",
       std::string("\0\xDE"
                   "A\0",
                   4),
       false,
       "\xEF\xBF\xBD"
       "A"},
      {"an odd byte at the end", std::string("A\0B", 3), false, "A\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    for (size_t piece = 1; piece <= c.bytes.size(); ++piece) {
      SCOPED_TRACE(::testing::Message() << c.what << ", pieces of " << piece);
      Utf16ToUtf8 convert(c.big_endian);
      std::string out;
      for (size_t at = 0; at < c.bytes.size(); at += piece) convert.Add(c.bytes.substr(at, piece), &out);
      convert.Finish(&out);
      EXPECT_EQ(out, c.utf8);
    }
  }
}

}  // namespace
}  // namespace orvanel::pc
