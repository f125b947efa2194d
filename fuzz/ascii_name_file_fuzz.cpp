// The comma-separated item reader over any bytes: every read consumes, the
// reading ends, no line is longer than its field or holds a control
// character; and every name read, written out and read back, comes back as
// written.

#include <algorithm>
#include <string>

#include "core/text.h"
#include "files/ascii_name_file.h"
#include "fuzz_input.h"
#include "namefile/keys.h"

using orvanel::AsciiNameReader;
using orvanel::LinesMap;
using orvanel::NameRecord;

// Splits the input into a string of digits and a file image, then walks the image with two
// separate readers. The first pass takes single items until ReadItem returns non-zero. The second
// takes whole names through the LinesMap and passes each complete one through EncodeAsciiName and
// a fresh reader. Position must grow at each successful item and each name read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanel::fuzz::FuzzInput input(data, size);
  std::string digits;
  // The count is drawn once, giving 0 to 12 digits; a digit byte of 57 becomes '7', as 57 % 10 is
  // 7.
  for (size_t i = 0, items = input.Byte() % 13; i < items; ++i)
    digits.push_back(static_cast<char>('0' + input.Byte() % 10));
  const LinesMap lines(digits);
  const std::string file = input.Rest();

  AsciiNameReader items(file);
  std::string item;
  for (size_t before = 0; items.ReadItem(&item) == 0; before = items.Position()) {
    FUZZ_CHECK(items.Position() > before);
    FUZZ_CHECK(items.Position() <= file.size());
  }
  FUZZ_CHECK(items.AtEnd());
  FUZZ_CHECK(item.empty());
  if (lines.Items() == 0) return 0;

  AsciiNameReader reader(file);
  NameRecord record;
  while (!reader.AtEnd()) {
    const size_t before = reader.Position();
    const int error = reader.ReadName(lines, &record);
    FUZZ_CHECK(reader.Position() > before);
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      FUZZ_CHECK(record.Line(line).size() <= static_cast<size_t>(NameRecord::kWidths[line - 1]));
      FUZZ_CHECK(std::none_of(record.Line(line).begin(), record.Line(line).end(),
                              orvanel::IsControlCharacter<char>));
    }
    // A name cut off by the end still has its lines checked above, but is not written back.
    if (error != 0) {
      FUZZ_CHECK(error == orvanel::pc::err::kPastEnd);
      break;
    }

    const std::string written = orvanel::EncodeAsciiName(record, lines);
    AsciiNameReader back(written);
    NameRecord again;
    FUZZ_CHECK(back.ReadName(lines, &again) == 0);
    FUZZ_CHECK(back.AtEnd());
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      const bool named = digits.find(static_cast<char>('0' + line)) != std::string::npos;
      std::string expected;
      if (named && line == 1) expected = orvanel::StripSortMark(record.Line(1));
      if (named && line > 1) expected = std::string(orvanel::TrimTrailingBlanks(record.Line(line)));
      FUZZ_CHECK(again.Line(line) == expected);
    }
  }
  return 0;
}
