#pragma once

// The lines of the index and record dumps, as pure functions of what they
// show. An entry line places its items at fixed print columns (counted from
// 1, the line padded with blanks up to each); a number is written as a
// blank or a minus sign, its digits and one blank (" 21 ", "-5 ").

#include <string>
#include <string_view>

#include "pc/clock.h"

namespace orvanel::dump {

// Entries a block shows on the screen and prints on a page.
constexpr int kScreenBlock = 20;
constexpr int kPrintBlock = 51;

// A position the dump has nothing for: below 1, past the index in memory,
// or past the end of the file.
constexpr std::string_view kNoSuchEntry = "no such entry";
// A stored pointer whose name record lies past the end of the file.
constexpr std::string_view kNoSuchRecord = "no such record";

// A number as the dumps write it.
std::string NumberField(long value);

// Builds a line item by item, each from its column on.
class EntryLine {
 public:
  EntryLine& At(int column, std::string_view text);
  EntryLine& At(int column, long number) { return At(column, NumberField(number)); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The date and time of a printed header: "mm-dd-yyyy hh:mm:ss".
std::string DateAndTime(const pc::Date& date, double seconds_since_midnight);

// --- index from memory ---------------------------------------------------------
std::string MemoryScreenHeader(int name_count, int line_count);
// The first line of a printed page; the rest of the header follows it.
std::string MemoryPrintTitle(std::string_view file_name, std::string_view date_and_time);
inline constexpr std::string_view kMemoryPrintColumns = "POS#   ALPHA  ZIP       POINT TO";
// The pointer is signed: a selected name shows a minus sign.
std::string MemoryEntry(int position, std::string_view alpha_key, int pointer, std::string_view zip_key);

// --- stored index and name records from disk -----------------------------------
inline constexpr std::string_view kFromDisk = " --- FROM DISK ----------------- FROM DISK ---";
inline constexpr std::string_view kDiskIndexScreenColumns = "POS#   ALPHA  ZIP       POINT    WHICH CONTAINS";
inline constexpr std::string_view kDiskIndexPrintColumns = "POS#   ALPHA  ZIP       POINT TO";
inline constexpr std::string_view kDiskNamesColumns = "LREC#  PREC#  A-SORT  NAME";
std::string DiskIndexPrintTitle(std::string_view file_name, std::string_view date_and_time);
std::string DiskNamesPrintTitle(std::string_view file_name, std::string_view date_and_time);
// `contains` is the NAME of the record the pointer leads to, written from
// column 34 when the pointer is not 0.
std::string DiskIndexEntry(int position, std::string_view alpha_key, std::string_view zip_key, int pointer,
                           std::string_view contains);
std::string DiskNameEntry(int pointer, int record_no, std::string_view alpha_key, std::string_view name);

// The position followed by kNoSuchEntry.
std::string NoSuchEntry(int position);

}  // namespace orvanel::dump
