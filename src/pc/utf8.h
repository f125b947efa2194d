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
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::pc {

// How a text file exchanged with other programs is encoded. Files are
// written in UTF-8, code page 437 or Windows-1252; UTF-16 is only read.
enum class TextEncoding { kUtf8, kCp437, kWindows1252, kUtf16Le, kUtf16Be };

// The encoding's name as the completion of reading in tells it ("UTF-8",
// "WINDOWS-1252" ...).
std::string_view TextEncodingName(TextEncoding encoding);

// The code points of a UTF-8 text; nothing when it is not well-formed (a
// stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point beyond U+10FFFF).
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

// The continuation bytes a UTF-8 lead byte calls for (0 for ASCII), with
// the range the first of them must fall in; -1 for a byte that cannot
// begin a sequence.
int Utf8Continuations(unsigned char lead, unsigned char* low, unsigned char* high);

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

// The character of a Windows-1252 byte; U+FFFD for the five bytes the page
// leaves out (81, 8D, 8F, 90, 9D).
char32_t Windows1252CodePoint(uint8_t byte);
// The byte of the five the page leaves out.
bool IsWindows1252Gap(uint8_t byte);

// Windows-1252 text to code page 437 as ToCp437.
Cp437Text Windows1252ToCp437(std::string_view text, size_t max_bytes = std::string::npos);

// Code page 437 text as Windows-1252; a character the page lacks (the box
// lines, the Greek letters) is written "?".
std::string Cp437TextToWindows1252(std::string_view cp437);

// Turns UTF-16 into UTF-8 a piece at a time: a character may be split
// between pieces. A surrogate without its partner is U+FFFD, a character
// with no code page 437 form.
class Utf16ToUtf8 {
 public:
  explicit Utf16ToUtf8(bool big_endian) : big_endian_(big_endian) {}
  // Appends the UTF-8 of the piece's whole characters to *out.
  void Add(std::string_view piece, std::string* out);
  // The end of the text: what is left unfinished is U+FFFD.
  void Finish(std::string* out);

 private:
  void Unit(char16_t unit, std::string* out);

  bool big_endian_;
  int odd_byte_ = -1;  // the first byte of a unit split between pieces
  char16_t high_ = 0;  // a high surrogate waiting for its low one
};

// A text file's content in code page 437: a file that is well-formed UTF-8
// and holds anything beyond ASCII is converted (a byte-order mark at its
// start dropped); any other is taken to be code page 437 already, byte for
// byte.
Cp437Text FileTextToCp437(std::string_view bytes);

}  // namespace orvanel::pc
