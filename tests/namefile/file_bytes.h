#pragma once

// Name files built byte by byte from the layout rules, without the code that
// reads and writes them, so that tests can hold that code against them.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanel::testing {

// The lines of a name a test needs; its keys are given, not derived.
struct TestName {
  TestName(std::string name_line, std::string add3_line, std::string alpha_key, std::string zip_key,
           std::string phone_line = "")
      : name(std::move(name_line)),
        add3(std::move(add3_line)),
        alpha(std::move(alpha_key)),
        zip(std::move(zip_key)),
        phone(std::move(phone_line)) {}

  std::string name;
  std::string add3;
  std::string alpha;  // AlphaKey as stored
  std::string zip;    // ZipKey as stored
  std::string phone;
};

inline std::string Field(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// NAME, ADD1, ADD2, ADD3 (30 each), DEAR, PHONE, MISC 1, MISC 2 (25 each),
// CODE (4), two reserved bytes, AlphaKey (5), ZipKey (6), 19 unused bytes
// (written as spaces).
inline std::string NameRecordBytes(const TestName& n) {
  return Field(n.name, 30) + Field("", 30) + Field("", 30) + Field(n.add3, 30) + Field("", 25) +
         Field(n.phone, 25) + Field("", 25) + Field("", 25) + Field("", 4) + "  " + Field(n.alpha, 5) +
         Field(n.zip, 6) + std::string(19, ' ');
}

// The record of a deleted name: NAME and the keys replaced, the rest kept.
inline std::string DeletedRecordBytes(const TestName& n) {
  TestName deleted = n;
  deleted.name = "|DEL|";
  deleted.alpha = "|DEL|";
  deleted.zip = "|DEL| ";
  return NameRecordBytes(deleted);
}

inline std::string PointerBytes(int p) {
  auto bits = static_cast<unsigned>(p) & 0xFFFFu;
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

// A stored index line: pointer (low byte first), AlphaKey, ZipKey.
inline std::string StoredLine(int p, std::string_view alpha, std::string_view zip) {
  return PointerBytes(p) + Field(alpha, 5) + Field(zip, 6);
}
inline const std::string kStoredFiller = "00" + std::string(11, '|');

// Up to 19 stored lines, filler lines after them, the marker, two spaces.
inline std::string IndexBlockBytes(const std::vector<std::string>& lines) {
  std::string block;
  for (size_t i = 0; i < 19; ++i) block += i < lines.size() ? lines[i] : kStoredFiller;
  return block + "NAME1.1" + "  ";
}

inline std::string BadIndexBytes() { return "*BAD*" + std::string(242, ' ') + "NAME1.1" + "  "; }

// Pointer p lives in record p + (p - 1) / 19 + 1.
inline int RecordOf(int p) { return p + (p - 1) / 19 + 1; }

// A whole file: records[p - 1] is the record of pointer p; the stored index
// lines in their order, or none for a file whose record 1 carries the bad
// mark. Index blocks of groups not stored read as spaces.
inline std::string NameFileBytes(const std::vector<std::string>& records,
                                 const std::optional<std::vector<std::string>>& stored_lines) {
  std::map<int, std::string> by_number;
  for (size_t i = 0; i < records.size(); ++i) by_number[RecordOf(static_cast<int>(i) + 1)] = records[i];
  if (stored_lines) {
    const size_t blocks = stored_lines->size() / 19 + 1;
    for (size_t k = 0; k < blocks; ++k) {
      std::vector<std::string> part;
      for (size_t n = 19 * k; n < std::min(stored_lines->size(), 19 * k + 19); ++n)
        part.push_back((*stored_lines)[n]);
      by_number[static_cast<int>(20 * k + 1)] = IndexBlockBytes(part);
    }
  } else {
    by_number[1] = BadIndexBytes();
  }
  std::string bytes;
  const int last = by_number.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    auto record = by_number.find(n);
    bytes += record == by_number.end() ? std::string(256, ' ') : record->second;
  }
  return bytes;
}

// Names whose surnames sort the other way round from their pointers: the
// name of pointer p (from 1) of `count` has the AlphaKey "KEY" and two
// letters counting down, and ZIP 10000 + p.
inline TestName NumberedName(int p, int count) {
  int down = count - p;
  std::string surname = std::string("KEY") + static_cast<char>('A' + down / 26) + static_cast<char>('A' + down % 26);
  std::string zip = std::to_string(10000 + p);
  return {"Person " + surname, "Town ST " + zip, surname, zip + " "};
}

}  // namespace orvanel::testing
