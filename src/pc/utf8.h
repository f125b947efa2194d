#pragma once

// Text exchanged with today's programs: code page 437 inside the program,
// UTF-8 outside it. As text (not as screen glyphs) the bytes 0x00-0x7F are
// ASCII, control codes included, and the bytes 0x80-0xFF are the characters
// the code page table gives them (Cp437Glyph). A character is kept when it
// is ASCII or the table has a byte 0x80-0xFF for it; one the page lacks
// comes as near as it can (pc/near_characters.h) and is counted as changed;
// any other is written "?" and counted, so that nothing is lost without a
// word.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::pc {

// How a text file written for other programs is encoded.
enum class TextEncoding { kUtf8, kCp437 };

// The code points of a UTF-8 text; nothing when it is not well-formed (a
// stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point beyond U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

// Tells, a piece at a time, whether a text is well-formed UTF-8 and whether
// it holds anything beyond ASCII. A sequence may be split between pieces.
class Utf8Scan {
 public:
  void Add(std::string_view piece);
  // Every byte seen so far is part of a well-formed sequence, and none is
  // left unfinished.
  bool WellFormed() const { return !bad_ && pending_ == 0; }
  bool BeyondAscii() const { return beyond_ascii_; }

 private:
  bool bad_ = false;
  bool beyond_ascii_ = false;
  int pending_ = 0;  // continuation bytes still to come
  // The range the next continuation byte must fall in.
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

// A text in code page 437 and the characters that had no place in it.
struct Cp437Text {
  std::string bytes;
  int unkept = 0;   // characters written "?" for want of a code page 437 form
  int changed = 0;  // characters written as the nearest the page has

  friend bool operator==(const Cp437Text&, const Cp437Text&) = default;
};

// Characters to code page 437. A letter followed by a combining accent is
// the letter they make together (e and U+0301 as é, the way some systems
// store accented names), an accent left over is dropped (counted as
// changed). At most max_bytes bytes are made; the characters after them
// are neither converted nor counted.
Cp437Text ToCp437(std::u32string_view text, size_t max_bytes = std::string::npos);

// UTF-8 to code page 437 as ToCp437; a byte that is no part of a
// well-formed sequence is a character without a form.
Cp437Text Utf8ToCp437(std::string_view utf8, size_t max_bytes = std::string::npos);

// A name from the host, UTF-8 as a rule, as the screen can show it: as
// Utf8ToCp437 but with no near forms (a character the page lacks is "?",
// so that no name answers for another), and a control character (below 32, 127, and the C1 controls
// U+0080-U+009F) is a character without a form too, so that a name never
// moves the cursor or breaks a line.
Cp437Text Utf8NameToCp437(std::string_view utf8);

// Code page 437 text as UTF-8.
std::string Cp437TextToUtf8(std::string_view cp437);

// A text file's content in code page 437: a file that is well-formed UTF-8
// and holds anything beyond ASCII is converted (a byte-order mark at its
// start dropped); any other is taken to be code page 437 already, byte for
// byte.
Cp437Text FileTextToCp437(std::string_view bytes);

}  // namespace orvanel::pc
