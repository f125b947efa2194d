#include "pc/utf8.h"

#include <cstdint>

#include "pc/cp437.h"
#include "pc/near_characters.h"

namespace orvanel::pc {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kNoForm = '?';
constexpr char32_t kReplacement = 0xFFFD;  // has no code page 437 form

// The continuation bytes a lead byte calls for, with the range the first of
// them must fall in (narrower after E0, ED, F0 and F4, which is what keeps
// out overlong forms, surrogates and code points beyond U+10FFFF); -1 for a
// byte that cannot begin a sequence.
int Continuations(unsigned char lead, unsigned char* low, unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead == 0xE0) {
    *low = 0xA0;
    return 2;
  }
  if (lead == 0xED) {
    *high = 0x9F;
    return 2;
  }
  if (lead >= 0xE1 && lead <= 0xEF) return 2;
  if (lead == 0xF0) {
    *low = 0x90;
    return 3;
  }
  if (lead >= 0xF1 && lead <= 0xF3) return 3;
  if (lead == 0xF4) {
    *high = 0x8F;
    return 3;
  }
  return -1;
}

// The code point at *at, moving past it; nothing for an ill-formed
// sequence, moving past its first byte only.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t* at) {
  const auto lead = static_cast<unsigned char>(text[*at]);
  ++*at;
  unsigned char low = 0;
  unsigned char high = 0;
  const int more = Continuations(lead, &low, &high);
  if (more < 0) return std::nullopt;
  char32_t code_point = more == 0 ? lead : lead & (0x3Fu >> more);
  size_t p = *at;
  for (int i = 0; i < more; ++i, ++p) {
    if (p >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[p]);
    if (next < low || next > high) return std::nullopt;
    code_point = code_point << 6 | (next & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  *at = p;
  return code_point;
}

bool IsCombiningMark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// Characters to code page 437 (ToCp437); a character the page lacks comes
// as its near form when `near`, else as "?".
Cp437Text Convert(std::u32string_view text, size_t max_bytes, bool near) {
  Cp437Text out;
  for (size_t i = 0; i < text.size() && out.bytes.size() < max_bytes; ++i) {
    char32_t c = text[i];
    if (i + 1 < text.size() && IsCombiningMark(text[i + 1])) {
      // Names from the host take only what gives a letter of the page.
      if (char32_t letter = Composed(c, text[i + 1]); letter != 0 && (near || Cp437Byte(letter))) {
        c = letter;
        ++i;
      }
    }
    if (c < 0x80) {
      out.bytes.push_back(static_cast<char>(c));
      continue;
    }
    if (const std::optional<std::string_view> form = near ? NearForm(c) : std::nullopt) {
      out.bytes += form->substr(0, max_bytes - out.bytes.size());
      ++out.changed;
      continue;
    }
    // The table's control pictures (0x01-0x1F, 0x7F) are glyphs of the
    // screen, not characters of a text.
    const std::optional<uint8_t> byte = Cp437Byte(c);
    if (byte && *byte >= 0x80) {
      out.bytes.push_back(static_cast<char>(*byte));
    } else {
      out.bytes.push_back(kNoForm);
      ++out.unkept;
    }
  }
  return out;
}

// UTF-8 as characters, a byte that is no part of a well-formed sequence as
// a character without a form.
std::u32string CharactersOf(std::string_view utf8) {
  std::u32string text;
  text.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    // Most characters even of an accented name are ASCII, a byte each.
    if (const auto byte = static_cast<unsigned char>(utf8[at]); byte < 0x80) {
      text.push_back(byte);
      ++at;
      continue;
    }
    text.push_back(NextCodePoint(utf8, &at).value_or(kReplacement));
  }
  return text;
}

// Windows-1252 at 80-9F; the rest of the page is Latin-1, the code points
// of its bytes.
constexpr char32_t kWindows1252High[] = {
    0x20AC,       kReplacement, 0x201A, 0x0192, 0x201E, 0x2026,       0x2020, 0x2021,
    0x02C6,       0x2030,       0x0160, 0x2039, 0x0152, kReplacement, 0x017D, kReplacement,
    kReplacement, 0x2018,       0x2019, 0x201C, 0x201D, 0x2022,       0x2013, 0x2014,
    0x02DC,       0x2122,       0x0161, 0x203A, 0x0153, kReplacement, 0x017E, 0x0178};

}  // namespace

std::string_view TextEncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kCp437:
      return "CODE PAGE 437";
    case TextEncoding::kWindows1252:
      return "WINDOWS-1252";
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return "UTF-16";
  }
  return "";
}

char32_t Windows1252CodePoint(uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  return kWindows1252High[byte - 0x80];
}

bool IsWindows1252Gap(uint8_t byte) { return Windows1252CodePoint(byte) == kReplacement; }

Cp437Text Windows1252ToCp437(std::string_view text, size_t max_bytes) {
  std::u32string points;
  points.reserve(text.size());
  for (char c : text) points.push_back(Windows1252CodePoint(static_cast<uint8_t>(c)));
  return ToCp437(points, max_bytes);
}

std::string Cp437TextToWindows1252(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
      continue;
    }
    const char32_t glyph = Cp437Glyph(byte);
    char written = kNoForm;
    if (glyph >= 0xA0 && glyph <= 0xFF) {
      written = static_cast<char>(glyph);
    } else {
      for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == glyph) written = static_cast<char>(0x80 + i);
      }
    }
    out.push_back(written);
  }
  return out;
}

void Utf16ToUtf8::Add(std::string_view piece, std::string* out) {
  for (char c : piece) {
    const auto byte = static_cast<uint8_t>(c);
    if (odd_byte_ < 0) {
      odd_byte_ = byte;
      continue;
    }
    const auto first = static_cast<char16_t>(odd_byte_);
    odd_byte_ = -1;
    Unit(big_endian_ ? static_cast<char16_t>(first << 8 | byte) : static_cast<char16_t>(byte << 8 | first),
         out);
  }
}

void Utf16ToUtf8::Unit(char16_t unit, std::string* out) {
  if (high_ != 0) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00u), out);
      high_ = 0;
      return;
    }
    AppendUtf8(kReplacement, out);
    high_ = 0;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    AppendUtf8(kReplacement, out);
  } else {
    AppendUtf8(unit, out);
  }
}

void Utf16ToUtf8::Finish(std::string* out) {
  if (high_ != 0 || odd_byte_ >= 0) AppendUtf8(kReplacement, out);
  high_ = 0;
  odd_byte_ = -1;
}

int Utf8Continuations(unsigned char lead, unsigned char* low, unsigned char* high) {
  return Continuations(lead, low, high);
}

std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    std::optional<char32_t> code_point = NextCodePoint(bytes, &at);
    if (!code_point) return std::nullopt;
    text.push_back(*code_point);
  }
  return text;
}

void Utf8Scan::Add(std::string_view piece) {
  for (char c : piece) {
    if (bad_) return;
    const auto byte = static_cast<unsigned char>(c);
    if (pending_ > 0) {
      if (byte < low_ || byte > high_) {
        bad_ = true;
        return;
      }
      --pending_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    if (byte < 0x80) continue;
    beyond_ascii_ = true;
    pending_ = Continuations(byte, &low_, &high_);
    if (pending_ < 0) bad_ = true;
  }
}

Cp437Text ToCp437(std::u32string_view text, size_t max_bytes) { return Convert(text, max_bytes, true); }

Cp437Text Utf8ToCp437(std::string_view utf8, size_t max_bytes) { return ToCp437(CharactersOf(utf8), max_bytes); }

Cp437Text Utf8NameToCp437(std::string_view utf8) {
  // A near form would answer to a name the host does not hold.
  Cp437Text name = Convert(CharactersOf(utf8), std::string::npos, false);
  // The C1 controls have no byte in the table: they are "?" already.
  for (char& c : name.bytes) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      c = kNoForm;
      ++name.unkept;
    }
  }
  return name;
}

std::string Cp437TextToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      AppendUtf8(Cp437Glyph(byte), &out);
    }
  }
  return out;
}

Cp437Text FileTextToCp437(std::string_view bytes) {
  Utf8Scan scan;
  scan.Add(bytes);
  if (!scan.WellFormed() || !scan.BeyondAscii()) return {std::string(bytes), 0};
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return Utf8ToCp437(bytes);
}

}  // namespace orvanel::pc
