// The vCard reader over any bytes, whole and in pieces of any size: the
// same names either way, every line within its field and without a control
// character; and every name read, written as a card and read back, comes
// back as written (its sort mark and the commas of ADD1 aside), with the
// same key.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "files/vcard.h"
#include "fuzz_input.h"
#include "namefile/keys.h"
#include "pc/error_numbers.h"

using orvanel::NameRecord;
using orvanel::VCardReader;

namespace {

struct Read {
  std::vector<NameRecord> names;
  int error = 0;
};

// ADD1 and ADD2 as a card gives them back. A comma in ADD1 ends a line of
// the street the card is written with: ADD1 comes back as the first part of
// it that a comma ends (its trailing blanks removed; a part that is empty
// or all blanks is no part), and ADD2 as the parts after that, each without
// its blanks at either end, then ADD2, joined by ", " and cut to the width
// of ADD2. ADD1 without a comma comes back as it is, and so does ADD2.
std::pair<std::string, std::string> StreetReadBack(std::string_view add1, std::string_view add2) {
  add1 = orvanel::TrimTrailingBlanks(add1);
  add2 = orvanel::TrimTrailingBlanks(add2);
  if (add1.find(',') == std::string_view::npos) return {std::string(add1), std::string(add2)};
  std::vector<std::string> parts;
  for (size_t at = 0; at <= add1.size();) {
    const size_t comma = std::min(add1.find(',', at), add1.size());
    std::string_view part = orvanel::TrimTrailingBlanks(add1.substr(at, comma - at));
    if (at > 0) part.remove_prefix(std::min(part.find_first_not_of(' '), part.size()));
    if (!part.empty()) parts.emplace_back(part);
    at = comma + 1;
  }
  if (parts.empty()) return {"", std::string(add2)};
  if (!add2.empty()) parts.emplace_back(add2);
  std::string second;
  for (size_t i = 1; i < parts.size(); ++i) second += (i > 1 ? ", " : "") + parts[i];
  second.resize(std::min(second.size(), static_cast<size_t>(NameRecord::kWidths[2])));
  return {parts[0], std::string(orvanel::TrimTrailingBlanks(second))};
}

Read ReadAll(VCardReader& reader) {
  Read read;
  NameRecord record;
  while (!reader.AtEnd() && read.names.size() < 10000) {
    read.error = reader.ReadCard(&record);
    if (read.error != 0) break;
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      FUZZ_CHECK(record.Line(line).size() <= static_cast<size_t>(NameRecord::kWidths[line - 1]));
      FUZZ_CHECK(std::none_of(record.Line(line).begin(), record.Line(line).end(),
                              orvanel::IsControlCharacter<char>));
    }
    read.names.push_back(record);
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanel::fuzz::FuzzInput input(data, size);
  const size_t piece = 1 + input.Byte() % 64;
  const std::string file = input.Rest();

  VCardReader whole(file);
  const Read all = ReadAll(whole);
  FUZZ_CHECK(all.error == 0 || all.error == orvanel::pc::err::kPastEnd);

  size_t given = 0;
  VCardReader pieces([&](std::string* next) {
    *next = file.substr(std::min(given, file.size()), piece);
    given += next->size();
    return 0;
  });
  const Read in_pieces = ReadAll(pieces);
  FUZZ_CHECK(in_pieces.error == all.error);
  FUZZ_CHECK(in_pieces.names == all.names);

  for (const NameRecord& name : all.names) {
    VCardReader back(orvanel::EncodeVCard(name));
    NameRecord again;
    FUZZ_CHECK(back.ReadCard(&again) == 0);
    const auto [add1, add2] = StreetReadBack(name.Line(2), name.Line(3));
    FUZZ_CHECK(orvanel::TrimTrailingBlanks(again.Line(2)) == add1);
    FUZZ_CHECK(orvanel::TrimTrailingBlanks(again.Line(3)) == add2);
    for (int line = 4; line <= NameRecord::kVisibleLines; ++line)
      FUZZ_CHECK(again.Line(line) == orvanel::TrimTrailingBlanks(name.Line(line)));
    // A sort mark may come back moved; the name sorts as before, except
    // where the mark sorts by nothing ("ACME SUPPLY*" comes back without
    // it) or by blanks first ("*  Doe"), is followed by more marks
    // ("**Doe"), or is glued to the word before it with several words after
    // it ("Mary Ann*Lee Jones", printed "Mary AnnLee Jones"): no card gives
    // such a mark back.
    const std::string_view line_1 = orvanel::TrimTrailingBlanks(name.Line(1));
    const size_t mark = line_1.find('*');
    if (mark == std::string_view::npos) FUZZ_CHECK(again.Line(1) == line_1);
    const bool odd_mark =
        mark != std::string_view::npos &&
        (mark + 1 == line_1.size() || line_1[mark + 1] == ' ' ||
         line_1.find('*', mark + 1) != std::string_view::npos ||
         (mark > 0 && line_1[mark - 1] != ' ' && line_1.find(' ', mark) != std::string_view::npos));
    if (!odd_mark) FUZZ_CHECK(orvanel::MakeAlphaKey(again) == orvanel::MakeAlphaKey(name));
  }
  return 0;
}
