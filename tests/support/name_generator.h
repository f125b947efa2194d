#pragma once

// People made up from a seeded random source, the same for the same count
// and seed on every machine: the data of the benchmarks and of the tests
// that hold whole files against them. Nothing here needs a test framework.

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_record.h"
#include "namefile/keys.h"
#include "namefile/record_layout.h"

namespace orvanel::testing {

constexpr uint32_t kNameSeed = 4538;

// One person: NAME, ADD1, ADD3 (city, state and a five-digit ZIP), DEAR,
// PHONE and CODE, ADD2 on about one in five, both keys derived as the
// editor derives them. Surnames repeat (about 60 kinds), so that equal
// AlphaKeys are common, as in a real list; ZIPs are drawn from 1000.
inline std::vector<NameRecord> GeneratedNames(int count, uint32_t seed = kNameSeed) {
  static constexpr std::array<std::string_view, 24> kFirst = {
      "Ann",  "Bob", "Carla", "Dan",  "Edith", "Frank", "Grace", "Hugo", "Ida", "Jack", "Kim",  "Leo",
      "Mary", "Ned", "Olga",  "Paul", "Quinn", "Rosa",  "Sam",   "Tina", "Ugo", "Vera", "Walt", "Zoe"};
  static constexpr std::array<std::string_view, 60> kLast = {
      "Adams", "Baker", "Clark",  "Davis",  "Evans",  "Fisher", "Garcia", "Harris",  "Irwin", "Jones",
      "King",  "Lopez", "Miller", "Nelson", "Owens",  "Parker", "Quincy", "Roberts", "Smith", "Taylor",
      "Upton", "Vance", "Walker", "Young",  "Zimmer", "Allen",  "Brooks", "Carter",  "Dunn",  "Ellis",
      "Ford",  "Gray",  "Hayes",  "Jensen", "Keller", "Lane",   "Moore",  "Norris",  "Olsen", "Price",
      "Reed",  "Stone", "Turner", "Vogel",  "Webb",   "Abbott", "Bishop", "Cole",    "Doyle", "Ennis",
      "Fox",   "Gibbs", "Hale",   "Ivers",  "Jacobs", "Knight", "Lamb",   "Mason",   "Nash",  "Van Buren"};
  static constexpr std::array<std::string_view, 8> kStreets = {"Main Street", "Oak Avenue", "Elm Road",
                                                               "Pine Lane",   "Lake Drive", "Hill Court",
                                                               "Park Place",  "Mill Way"};
  static constexpr std::array<std::string_view, 6> kCities = {
      "Springfield IL", "Shelbyville KY", "Ogdenville OR", "Capital City WA", "Brockway NY", "Haverbrook MA"};
  static constexpr std::array<std::string_view, 5> kCodes = {"A", "B", "C1", "VIP", ""};

  std::mt19937 random(seed);
  // The remainder of the raw numbers, so that the same seed gives the same
  // people whatever the standard library.
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  std::vector<NameRecord> people;
  people.reserve(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) {
    NameRecord record;
    record.Clear();
    const std::string first(kFirst[pick(kFirst.size())]);
    const std::string last(kLast[pick(kLast.size())]);
    record.Line(1) = first + " " + last;
    record.Line(2) = std::to_string(1 + pick(9999)) + " " + std::string(kStreets[pick(kStreets.size())]);
    if (pick(5) == 0) record.Line(3) = "Apt " + std::to_string(1 + pick(40));
    record.Line(4) =
        std::string(kCities[pick(kCities.size())]) + " " + std::to_string(10000 + pick(1000) * 89);
    record.Line(5) = first;
    record.Line(6) = "555-" + std::to_string(1000 + pick(9000));
    record.Line(9) = std::string(kCodes[pick(kCodes.size())]);
    record.Line(10) = " ";
    record.Line(11) = " ";
    record.Line(kAlphaKeySlot) = MakeAlphaKey(record);
    record.Line(kZipKeySlot) = MakeZipKey(record);
    people.push_back(std::move(record));
  }
  return people;
}

// The bytes of a name file holding the people, pointers 1, 2, ... in the
// order given: with `stored`, the index of a store (lines in ascending
// AlphaKey order, equal keys by pointer), otherwise record 1 carrying the
// bad-index mark, as a file that was never stored.
inline std::string GeneratedNameFile(const std::vector<NameRecord>& people, bool stored) {
  const int count = static_cast<int>(people.size());
  const int records = count == 0 ? 1 : FileRecordOf(count);
  std::string bytes(static_cast<size_t>(records) * kRecordSize, ' ');
  auto put = [&bytes](int record_no, const RecordBytes& record) {
    bytes.replace(static_cast<size_t>(record_no - 1) * kRecordSize, kRecordSize,
                  reinterpret_cast<const char*>(record.data()), record.size());
  };
  for (int p = 1; p <= count; ++p) put(FileRecordOf(p), EncodeNameRecord(people[static_cast<size_t>(p - 1)]));
  if (!stored) {
    put(1, BadIndexRecord());
    return bytes;
  }
  std::vector<std::string> lines;
  for (int p = 1; p <= count; ++p) {
    const NameRecord& person = people[static_cast<size_t>(p - 1)];
    auto bits = static_cast<uint16_t>(p);
    lines.push_back(person.Line(kAlphaKeySlot) + static_cast<char>(bits & 0xFF) +
                    static_cast<char>(bits >> 8) + person.Line(kZipKeySlot));
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return a.compare(0, 5, b, 0, 5) < 0; });
  // Block k holds lines 19k + 1 ... 19k + 19, and one block follows the
  // last whole one for the filler.
  for (int k = 0; k * kLinesPerBlock <= count; ++k) {
    auto from = lines.begin() + k * kLinesPerBlock;
    auto to = lines.begin() + std::min(count, (k + 1) * kLinesPerBlock);
    const int record_no = k * kGroupSize + 1;
    if (record_no > records) bytes.resize(static_cast<size_t>(record_no) * kRecordSize, ' ');
    put(record_no, EncodeIndexBlock(std::vector<std::string>(from, to)));
  }
  return bytes;
}

}  // namespace orvanel::testing
