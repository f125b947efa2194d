#pragma once

// The headed table: names exchanged with spreadsheets and address books as
// a table whose first row names its columns, one row a name.
//
// Rows. The separator is found from the first row: the comma, the
// semicolon or the tab, whichever stands there most often outside quotes
// (the comma when none does). Cells are parted by it; a cell that begins
// with '"' runs to the closing '"', a doubled quote "" standing for one
// '"', and holds separators and line ends as they are (bytes after the
// closing quote up to the next separator belong to the cell too, but for
// blanks before the separator). Other
// cells lose their leading and trailing blanks and tabs. A row ends at a
// line end outside quotes: CR LF, LF, CR, CR CR LF. A row of empty cells
// is no name. A UTF-8 byte-order mark as the first three bytes is skipped;
// the file ends at its physical end or at its first byte 26 (Ctrl-Z).
//
// Columns are known by their names, with case, blanks, dashes and
// underscores not counted ("E-mail Address" is "emailaddress"): those the
// address books write (given, middle, family and full names, name prefix
// and suffix; companies and job titles; home, business, other and numbered
// addresses in street lines, city, state or region, postal code, country,
// PO box; phones; e-mail addresses; notes; groups), a plain sheet's (Name,
// Address, Address 2, City, State, ZIP, Postcode, Phone, Email, Company,
// Notes) and the program's own (NAME, ADD1, ADD2, ADD3, DEAR, PHONE, MISC 1,
// MISC 2, CODE), which give their lines as they are.
//
// A row's lines, where the program's own columns give none:
//   NAME   the given, middle and family names after the name prefix, with
//          the sort mark '*' before the family name where it is not the
//          last word (a suffix after it, or a family name of two words);
//          else the full name; else the company, marked to sort by its
//          first word;
//   ADD1-3 the address as a post office reads it: the company first where
//          the business address is the one used, then the street lines,
//          then the city, the state or region and the postal code, the
//          postal code last; street lines are joined by commas where they
//          would need more than three lines. The home address is used
//          before any other, the business one only where the row has no
//          other;
//   DEAR   the given name;
//   PHONE  the first phone: home, mobile, any other, business;
//   MISC 1 the first e-mail address;
//   MISC 2 the notes, else the company where the address does not hold it,
//          else the job title;
//   CODE   the first group.
// What has no line (a second phone or e-mail address, a country, another
// address, a cell beyond the named columns) is counted by kind. A cell of
// a column whose name is not known is not read: the columns left out are
// listed before reading starts.
//
// Writing: a row of the program's own column names, then one row a name of
// its nine lines (trailing blanks removed, NAME with its sort mark), each
// cell quoted where it holds a comma, a quote, a line end or blanks at an
// end, separated by commas and ended by CR LF. Read back, every line comes
// back as written.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_record.h"
#include "files/byte_source.h"
#include "files/read_losses.h"
#include "pc/utf8.h"

namespace orvanel {

class HeaderTableReader {
 public:
  // The cells are in `encoding` (UTF-16 is read as UTF-8).
  HeaderTableReader(ByteSource source, pc::TextEncoding encoding);
  ~HeaderTableReader();
  HeaderTableReader(const HeaderTableReader&) = delete;
  HeaderTableReader& operator=(const HeaderTableReader&) = delete;

  // Reads the first row and knows the columns by it. 0 or the error of a
  // read; *empty when the file holds no row at all.
  int ReadHeader(bool* empty);
  // The separator the first row showed.
  char Separator() const { return separator_; }
  // The column names, in code page 437, that give lines and those left out.
  const std::vector<std::string>& UsedColumns() const { return used_; }
  const std::vector<std::string>& LeftOutColumns() const { return left_out_; }

  // No row begins after the position (rows of empty cells may still stand
  // there).
  bool AtEnd();
  // The next row that holds a cell: slots 1 to 10 of *record emptied, lines
  // 1 to 9 set from it. 0, or the error of a read; *got false when no such
  // row was left.
  int ReadName(NameRecord* record, bool* got);
  // What the last name did not bring in as it stood.
  const ReadLosses& Losses() const { return losses_; }

  struct Plan;

 private:
  // The cells of the next row; false at the end of the file.
  bool ReadRow(std::vector<std::string>* cells);
  void ReadCell(std::string* cell, bool* row_ended);
  void ReadQuoted(std::string* cell);
  bool ReadToCellEnd(std::string* cell);
  void SkipLineEnd();
  char FindSeparator();
  void Begin();
  void Place(int line, std::string text, NameRecord* record);

  ByteWindow bytes_;
  pc::TextEncoding encoding_;
  char separator_ = ',';
  bool begun_ = false;
  std::vector<std::string> used_;
  std::vector<std::string> left_out_;
  std::unique_ptr<Plan> plan_;
  std::vector<std::string> cells_;
  ReadLosses losses_;
};

// The normal form of a column name: lower case, blanks, dashes and
// underscores left out.
std::string ColumnKey(std::string_view name);

// The first row of a headed table written out, a UTF-8 byte-order mark
// before it (what spreadsheets take to show accented letters) where
// `byte_order_mark`.
std::string EncodeHeaderTableHead(bool byte_order_mark);
// One name's row, in code page 437.
std::string EncodeHeaderTableName(const NameRecord& record);

}  // namespace orvanel
