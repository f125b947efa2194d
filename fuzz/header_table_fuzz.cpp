// The headed-table reader over any bytes, in whatever encoding they seem
// to be: the header row and every row are read to the end, no line is
// longer than its field or holds a control character; and every name
// read, written out as a table and read back, comes back as written.

#include <algorithm>
#include <memory>
#include <string>

#include "core/text.h"
#include "files/exchange_types.h"
#include "files/header_table.h"
#include "fuzz_input.h"
#include "pc/utf8.h"

namespace {

using orvanel::ExchangeReader;
using orvanel::NameRecord;

orvanel::PieceAt PiecesOf(const std::string& file, size_t piece_size) {
  return [&file, piece_size](uint64_t offset, std::string* piece) {
    *piece = offset < file.size() ? file.substr(static_cast<size_t>(offset), piece_size) : "";
    return 0;
  };
}

std::unique_ptr<ExchangeReader> TableReader(const std::string& file, size_t piece_size, bool windows_1252) {
  static const orvanel::LinesMap kLines(orvanel::kAllLines);
  auto reader = orvanel::ReadType("H")->reader(PiecesOf(file, piece_size), {kLines, windows_1252});
  bool not_names = false;
  FUZZ_CHECK(reader->Begin(&not_names) == 0);
  if (not_names) return nullptr;
  return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanel::fuzz::FuzzInput input(data, size);
  const size_t piece_size = 1 + input.Byte() % 64;
  const bool windows_1252 = input.Byte() % 2 == 0;
  const std::string file = input.Rest();

  const std::unique_ptr<ExchangeReader> reader = TableReader(file, piece_size, windows_1252);
  if (reader == nullptr) return 0;
  NameRecord record;
  // Each row takes at least a byte of the file.
  for (size_t rows = 0; !reader->AtEnd(); ++rows) {
    FUZZ_CHECK(rows <= file.size());
    ExchangeReader::Found found = ExchangeReader::Found::kEnd;
    FUZZ_CHECK(reader->Next(&record, &found) == 0);
    if (found != ExchangeReader::Found::kName) break;
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      FUZZ_CHECK(record.Line(line).size() <= static_cast<size_t>(NameRecord::kWidths[line - 1]));
      FUZZ_CHECK(std::none_of(record.Line(line).begin(), record.Line(line).end(),
                              orvanel::IsControlCharacter<char>));
    }

    // A name with no line holds no cell: written, it is no row.
    bool any = false;
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line)
      any = any || !orvanel::TrimTrailingBlanks(record.Line(line)).empty();
    if (!any) continue;
    const std::string written = orvanel::EncodeHeaderTableHead(true) +
                                orvanel::pc::Cp437TextToUtf8(orvanel::EncodeHeaderTableName(record));
    const std::unique_ptr<ExchangeReader> back = TableReader(written, 64, false);
    FUZZ_CHECK(back != nullptr);
    NameRecord again;
    FUZZ_CHECK(back->Next(&again, &found) == 0);
    FUZZ_CHECK(found == ExchangeReader::Found::kName);
    // The no-break blank (byte 255) is written as itself and reads back as
    // a blank, as every other blank does.
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      std::string sent = record.Line(line);
      std::replace(sent.begin(), sent.end(), '\xFF', ' ');
      FUZZ_CHECK(orvanel::TrimTrailingBlanks(again.Line(line)) == orvanel::TrimTrailingBlanks(sent));
    }
  }
  return 0;
}
