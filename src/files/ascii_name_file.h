#pragma once

// The plain-text name file: names exchanged with other programs as
// comma-separated items, one byte per character (code page 437), or in
// UTF-8. The items are found the same way in both: every byte that parts
// them is ASCII, and no byte of a UTF-8 sequence is.
//
// Stream. The file is a stream of items, not of lines: a name takes as many
// items as its lines map has digits, and the next name begins with the next
// item wherever it stands. The file ends at its physical end or at its first
// byte 26 (Ctrl-Z); a UTF-8 byte-order mark (EF BB BF) as its first three
// bytes is skipped. A line end is CR LF, LF CR, CR CR LF, a lone CR or a lone
// LF.
//
// Reading one item:
//   - at the end of the file the read fails with error 62 (input past end);
//   - spaces before the item are skipped;
//   - quoted item (first character '"'): every byte up to the closing '"',
//     taken unchanged (commas, spaces and line ends included), except that
//     a doubled quote "" stands for one '"'. With no closing quote the item
//     runs to the end of the file. After the closing quote spaces are
//     skipped, then a comma or a line end ends the item and is consumed;
//     the end of the file ends it too; any other byte is left to begin the
//     next item;
//   - unquoted item: the bytes up to the next comma or line end, which is
//     consumed (or the end of the file); then leading spaces and tabs and
//     trailing spaces removed. Quotes inside it are ordinary bytes.
// An item has no length limit. As it is placed into a name it becomes a
// line: a line end inside it (a spreadsheet cell of two lines) becomes one
// blank and every other control character (below 32, and 127; NUL among
// them) is dropped, then it is cut to its field width (30 for lines 1-4, 25
// for 5-8, 4 for 9); an item of a UTF-8 file is converted to code page 437
// before the cut, so that the width counts characters (see pc/utf8.h). What
// was replaced, dropped or cut off is counted. Every successful read
// consumes at least one byte, so a reading loop always ends.
//
// Lines map (LOAD INTO LINES, LINES TO WRITE): a string of digits, one per
// item of a name in order. Digit d from 1 to 9 is line d of the name (1 NAME,
// 2 ADD1, 3 ADD2, 4 ADD3, 5 DEAR, 6 PHONE, 7 MISC 1, 8 MISC 2, 9 CODE); 0 is
// no line: on reading the item is read and dropped, on writing an empty item
// is written. Reading, a line named twice takes the later item; lines named
// by no digit stay empty.
//
// Writing one name: one text line of the map's items, each between double
// quotes, separated by commas, ended by CR LF. Digit d writes line d with
// trailing spaces removed, NAME with its sort mark stripped as for printing;
// a '"' inside the text is written doubled. Example, map 1204, NAME
// "JOHN *DOE SR", ADD1 "12 MAIN ST", ADD3 "SPRINGFIELD":
//   "JOHN DOE SR","12 MAIN ST","","SPRINGFIELD"<CR><LF>
// Read back with the same map, every line comes back as written (NAME
// without its sort mark) unless it holds a byte 26, which ends the file, or
// another control character, which no line read in keeps.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/name_record.h"
#include "files/byte_source.h"
#include "pc/utf8.h"

namespace orvanel {

// The digits of LOAD INTO LINES or LINES TO WRITE. The entry is checked with
// IsLinesMapEntry first; a map built from anything else takes every byte that
// is not 1-9 as 0 (no line).
class LinesMap {
 public:
  explicit LinesMap(std::string_view digits);

  // The number of items that make up one name.
  size_t Items() const { return digits_.size(); }
  // The line (1-9) of item i (counted from 0), 0 for none.
  int LineOf(size_t item) const;
  // A later item of a name goes to the line of item i too.
  bool NamedAgain(size_t item) const;
  std::string_view Digits() const { return digits_; }

 private:
  std::string digits_;
  // Of each line (0 for none), the last item that goes to it.
  std::array<size_t, NameRecord::kVisibleLines + 1> last_item_{};
};

// An accepted entry (upper-cased, trailing blanks removed): one or more
// digits 0-9 and nothing else.
bool IsLinesMapEntry(std::string_view entry);

// Reads names, item by item, from a plain-text name file. The bytes come
// from a source piece by piece, so a file of any length is read in a
// window of a few pieces; where the pieces end makes no difference.
class AsciiNameReader {
 public:
  using ByteSource = orvanel::ByteSource;
  using ByteSet = std::array<bool, 256>;

  // The whole content of a file.
  explicit AsciiNameReader(std::string bytes);
  explicit AsciiNameReader(ByteSource source);

  // The file is at its end: no name begins here. False while a failed read
  // is still to be told by ReadItem.
  bool AtEnd();
  // The next item into *item. 0; error 62 at the end of the file; or the
  // source's error when a read failed (*item empty then, and from then on
  // every call gives that error).
  int ReadItem(std::string* item);
  // The next name: slots 1 to 10 of *record emptied (11 to 13 left as they
  // are), then one item read per digit of the map and placed as a line, its
  // control characters replaced and cut to its width. 0, or the error of
  // the item that could not be read (62 when the file ends inside the
  // name); the record then holds the items placed before it.
  int ReadName(const LinesMap& lines, NameRecord* record);

  // The items are in `encoding` from here on (the caller has found the
  // whole file to be): each item placed is converted to code page 437.
  // UTF-16 is read as UTF-8 (Utf16AsUtf8).
  void ReadAs(pc::TextEncoding encoding) { encoding_ = encoding; }
  // The characters of the last name read that had no code page 437 form
  // and were placed as "?"; those cut off by a line's width are not counted.
  int Unkept() const { return unkept_; }
  // The control characters of the last name's lines that were replaced by
  // a blank or dropped.
  int Replaced() const { return replaced_; }
  // The lines of the last name that lost more than blanks to their width.
  int Cut() const { return cut_; }
  // The characters of the last name's lines placed as the nearest the page
  // has ("'" for a curly quote, "L" for "Ł").
  int Changed() const { return changed_; }

  // Bytes consumed so far, counted from the start of the file.
  size_t Position() const { return bytes_.Position(); }

 private:
  // Skips the byte-order mark once, before anything else is read.
  void Begin();
  int Peek(size_t ahead = 0) { return bytes_.Peek(ahead); }
  void Advance(size_t count = 1) { bytes_.Advance(count); }
  void SkipSpaces();
  // Consumes the line end at the position: CR or LF and the other one of the
  // pair directly after it.
  void SkipLineEnd();
  // Appends the bytes from the position up to the first of `stops` or the
  // end of the window to *item and moves past them.
  void TakeRun(const ByteSet& stops, std::string* item);
  // The same for a quoted item: up to the next quote.
  void TakeQuotedRun(std::string* item);
  void ReadQuoted(std::string* item);
  // The next item where the window holds it whole, between quotes with none
  // doubled, and the comma or line end after it, as most items of a file
  // are: *text is its bytes in the window (good until the window moves on),
  // *printable whether they are all printable ASCII, and the position is
  // past it. False, with nothing consumed, for any other item: ReadItem
  // reads that one.
  bool TakeHeldQuoted(std::string_view* text, bool* printable);
  void ReadUnquoted(std::string* item);

  ByteWindow bytes_;
  bool begun_ = false;
  pc::TextEncoding encoding_ = pc::TextEncoding::kCp437;
  int unkept_ = 0;
  int replaced_ = 0;
  int cut_ = 0;
  int changed_ = 0;
  // The item being read into a name; kept for its room.
  std::string item_;
};

// What the bytes of a plain-text file tell of its encoding.
struct TextFound {
  pc::TextEncoding encoding = pc::TextEncoding::kCp437;
  // It holds more than ASCII, or a byte-order mark names its encoding.
  bool beyond_ascii = false;
};

// Looks through the whole of a plain-text file (up to its end mark) for the
// encoding it is read in: UTF-16 when it begins with its byte-order mark
// (FF FE little-endian, FE FF big-endian); UTF-8 when it begins with its
// byte-order mark, or when its well-formed sequences beyond ASCII
// outnumber its bytes that are no part of one (a stray byte in a UTF-8
// file is then one character without a form); Windows-1252 when its bytes
// beyond ASCII fit that page better than code page 437 (more letters at
// C0-FF next to a letter than code page 437 letters, 80-A5, next to one)
// and it holds none of the five bytes that page leaves out; else code page
// 437, byte for byte. `named`, where the user named the encoding of
// plain-text files as Windows-1252, is taken unless a byte-order mark says
// otherwise. 0 or the error of a read.
int FindTextEncoding(const ByteSource& source, bool windows_1252_named, TextFound* found);

// The first item of a UTF-16 file's content as UTF-8: the source read
// through the conversion, its byte-order mark (of two bytes) dropped.
ByteSource Utf16AsUtf8(ByteSource source, bool big_endian);

// What became of an item as it was placed as a line.
struct PlacedCounts {
  int unkept = 0;    // characters written "?"
  int changed = 0;   // characters written as the nearest the page has
  int replaced = 0;  // control characters replaced or dropped
  bool cut = false;  // more than blanks cut off by the width
};

// Places an item of a file in `encoding` as a line of `width`: its control
// characters replaced (a line end becomes one blank, any other is dropped),
// converted to code page 437, cut to the width. *item is left as room for
// the next one.
PlacedCounts PlaceItem(std::string* item, size_t width, pc::TextEncoding encoding, std::string* line);

// The bytes of one name's line in the file, CR LF included, in code page
// 437 (pc::Cp437TextToUtf8 makes the UTF-8 line of it).
std::string EncodeAsciiName(const NameRecord& record, const LinesMap& lines);

}  // namespace orvanel
