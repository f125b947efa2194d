/*
 * Formats the dump listings as text and keeps no state between calls. Entry functions chain
 * EntryLine::At calls from left to right, so a caller has to pass its items in rising column
 * order. The titles are plain joins of what, file name and time.
 */
#include "diagnostics/dump_lines.h"

#include <cmath>
#include <cstdio>

#include "core/text.h"

namespace orvanel::dump {

namespace {

// These columns line up with the heading texts: in "POS#   ALPHA  ZIP       POINT TO" the words
// start at 1, 8, 15 and 25. Change a heading and its column together.
constexpr int kKeyColumn = 8;
constexpr int kZipColumn = 15;
constexpr int kPointerColumn = 25;
constexpr int kContainsColumn = 34;
constexpr int kRecordColumn = 8;
constexpr int kSortKeyColumn = 15;
constexpr int kNameColumn = 23;

constexpr size_t kAlphaWidth = 5;
constexpr size_t kZipWidth = 6;
constexpr size_t kNameWidth = 30;

std::string PrintTitle(std::string_view what, std::string_view file_name, std::string_view date_and_time) {
  return std::string(what) + " - " + std::string(file_name) + " " + std::string(date_and_time);
}

}  // namespace

std::string NumberField(long value) { return NumberText(value) + " "; }

// Pads but never cuts: text already past the column stays and the new item follows it directly. A
// five-digit position such as " 32767 " fills columns 1 to 7, so the item at 8 still lines up.
EntryLine& EntryLine::At(int column, std::string_view text) {
  // The column must be at least 1, as the difference becomes an unsigned size.
  const auto before = static_cast<size_t>(column - 1);
  if (text_.size() < before) text_.resize(before, ' ');
  text_ += text;
  return *this;
}

std::string DateAndTime(const pc::Date& date, double seconds_since_midnight) {
  // Rounding down keeps 86399.9 at 23:59:59 instead of 24:00:00; 3725.9 gives 01:02:05.
  const auto seconds = static_cast<long>(std::floor(seconds_since_midnight));
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02ld:%02ld:%02ld", date.month, date.day, date.year,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::string MemoryScreenHeader(int name_count, int line_count) {
  return "POS#   ALPHA  ZIP       POINT TO        IF3=" + NumberField(name_count) +
         "   IF5=" + NumberField(line_count);
}

std::string MemoryPrintTitle(std::string_view file_name, std::string_view date_and_time) {
  return PrintTitle("INDEX DUMP (FROM MEMORY)", file_name, date_and_time);
}

std::string MemoryEntry(int position, std::string_view alpha_key, int pointer, std::string_view zip_key) {
  return EntryLine()
      .At(1, position)
      .At(kKeyColumn, PadTo(alpha_key, kAlphaWidth))
      .At(kZipColumn, PadTo(zip_key, kZipWidth))
      .At(kPointerColumn, pointer)
      .text();
}

std::string DiskIndexPrintTitle(std::string_view file_name, std::string_view date_and_time) {
  return PrintTitle("INDEX DUMP (FROM DISK)", file_name, date_and_time);
}

std::string DiskNamesPrintTitle(std::string_view file_name, std::string_view date_and_time) {
  return PrintTitle("NAME DUMP (FROM DISK)", file_name, date_and_time);
}

std::string DiskIndexEntry(int position, std::string_view alpha_key, std::string_view zip_key, int pointer,
                           std::string_view contains) {
  EntryLine line;
  line.At(1, position)
      .At(kKeyColumn, PadTo(alpha_key, kAlphaWidth))
      .At(kZipColumn, PadTo(zip_key, kZipWidth))
      .At(kPointerColumn, pointer);
  // With pointer 0 the line ends after " 0 " and `contains` is ignored.
  if (pointer != 0) line.At(kContainsColumn, contains);
  return line.text();
}

std::string DiskNameEntry(int pointer, int record_no, std::string_view alpha_key, std::string_view name) {
  return EntryLine()
      .At(1, pointer)
      .At(kRecordColumn, record_no)
      .At(kSortKeyColumn, PadTo(alpha_key, kAlphaWidth))
      .At(kNameColumn, PadTo(name, kNameWidth))
      .text();
}

std::string NoSuchEntry(int position) {
  // Column 8 is also kRecordColumn, so the text fits both the index and the name listings.
  return EntryLine().At(1, position).At(kKeyColumn, kNoSuchEntry).text();
}

}  // namespace orvanel::dump
