#include "namefile/name_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "namefile/record_layout.h"
#include "pc/error_numbers.h"

namespace orvanel {
namespace {

constexpr size_t kAlphaOffset = 0;
constexpr size_t kAlphaWidth = 5;
constexpr size_t kPointerOffset = 5;
constexpr size_t kZipOffset = 7;
constexpr size_t kZipWidth = 6;

// The lines a sort works on, in place: line n (from 1) of `size` bytes, its
// key the `width` bytes at `offset`, compared as unsigned bytes.
struct SortedLines {
  uint8_t* first;
  size_t size, offset, width;

  uint8_t* Line(size_t n) const { return first + (n - 1) * size; }
  const uint8_t* Key(size_t n) const { return Line(n) + offset; }
  bool Less(const uint8_t* a, const uint8_t* b) const { return std::memcmp(a, b, width) < 0; }
  // nullptr stands for a bound not known.
  bool Same(const uint8_t* bound, const uint8_t* key) const {
    return bound != nullptr && std::memcmp(bound, key, width) == 0;
  }
  void Exchange(size_t a, size_t b) const { std::swap_ranges(Line(a), Line(a) + size, Line(b)); }
};

// The same for the index's own lines, whose size and key width are known
// here: a key is compared as one number, its bytes most significant first,
// and a line exchanged in whole copies, instead of a library call for each
// comparison.
template <size_t kSize, size_t kWidth>
struct IndexLines {
  static_assert(kWidth >= sizeof(uint32_t) && kWidth <= sizeof(uint64_t));
  uint8_t* first;
  size_t offset;

  uint8_t* Line(size_t n) const { return first + (n - 1) * kSize; }
  const uint8_t* Key(size_t n) const { return Line(n) + offset; }
  // Its first four bytes in one load, the rest one by one.
  static uint64_t Number(const uint8_t* key) {
    uint32_t head;
    std::memcpy(&head, key, sizeof head);
    if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap32(head);
    uint64_t number = head;
    for (size_t i = sizeof head; i < kWidth; ++i) number = number << 8 | key[i];
    return number;
  }
  bool Less(const uint8_t* a, const uint8_t* b) const { return Number(a) < Number(b); }
  bool Same(const uint8_t* bound, const uint8_t* key) const {
    return bound != nullptr && Number(bound) == Number(key);
  }
  void Exchange(size_t a, size_t b) const {
    std::array<uint8_t, kSize> held;
    std::memcpy(held.data(), Line(a), kSize);
    std::memcpy(Line(a), Line(b), kSize);
    std::memcpy(Line(b), held.data(), kSize);
  }
};

// Splits lines lo ... hi - 1 at the key of line m: a scan up from lo passes
// keys not above it, a scan down from hi - 1 keys not below it, the lines
// they stop at are exchanged, and so on until the scans meet; gives where
// they meet. Neither stops at a key equal to the pivot's, so line m stays
// put. No key of the range is below `low` or above `high`: a pivot equal to
// one of them tells where the scans meet without the comparisons whose
// outcome is known (at hi when it is the highest key, at the first key
// above it when it is the lowest). Without this, many equal keys make the
// sort quadratic.
template <class Lines>
size_t Split(const Lines& lines, size_t lo, size_t hi, size_t m, const uint8_t* low,
             const uint8_t* high) {
  const uint8_t* pivot = lines.Key(m);
  if (lines.Same(high, pivot)) return hi;
  const bool lowest = lines.Same(low, pivot);
  size_t i = lo - 1;
  size_t j = hi;
  for (;;) {
    while (++i != j && !lines.Less(pivot, lines.Key(i))) {
    }
    if (i == j || lowest) return i;  // the down-scan would pass every line down to i
    while (--j != i && !lines.Less(lines.Key(j), pivot)) {
    }
    if (j == i) return i;
    lines.Exchange(i, j);
  }
}

// Sorts lines lo ... hi - 1, whose keys lie within low ... high. A range of
// three lines or more is split at its middle line, which then moves to the
// end of the left part, or the start of the right one, where the scans met,
// and is in place; the parts are sorted the same way, and as they share no
// line the order in which they are taken changes nothing: the smaller one
// first, so that the calls nest at most once per halving. Two lines are
// exchanged when the first's key is not below the second's (equal keys
// too).
template <class Lines>
void SortRange(const Lines& lines, size_t lo, size_t hi, const uint8_t* low, const uint8_t* high) {
  while (hi - lo >= 3) {
    const size_t m = ((lo - 1) + hi) / 2;
    const size_t met = Split(lines, lo, hi, m, low, high);
    const size_t k = met > m ? met - 1 : met;
    if (k != m) lines.Exchange(m, k);
    const uint8_t* placed = lines.Key(k);  // the line at k moves no more
    if (k - lo < hi - (k + 1)) {
      SortRange(lines, lo, k, low, placed);
      lo = k + 1;
      low = placed;
    } else {
      SortRange(lines, k + 1, hi, placed, high);
      hi = k;
      high = placed;
    }
  }
  if (hi - lo == 2 && !lines.Less(lines.Key(lo), lines.Key(lo + 1))) lines.Exchange(lo, lo + 1);
}

}  // namespace

int SortLines(std::span<uint8_t> lines, size_t record_size, size_t count, size_t key_offset,
              size_t key_width) {
  if (record_size == 0 || key_width == 0 || key_offset > record_size ||
      key_width > record_size - key_offset || count > lines.size() / record_size)
    return pc::err::kBadArgument;
  constexpr size_t kLine = NameIndex::kLineSize;
  if (record_size == kLine && key_width == kAlphaWidth) {
    SortRange(IndexLines<kLine, kAlphaWidth>{lines.data(), key_offset}, 1, count + 1, nullptr, nullptr);
  } else if (record_size == kLine && key_width == kZipWidth) {
    SortRange(IndexLines<kLine, kZipWidth>{lines.data(), key_offset}, 1, count + 1, nullptr, nullptr);
  } else {
    SortRange(SortedLines{lines.data(), record_size, key_offset, key_width}, 1, count + 1, nullptr, nullptr);
  }
  return 0;
}

NameIndex::NameIndex(int capacity, ErrorState& errors) : IndexCapacity(capacity), errors_(errors) {
  // n + 1 four-byte units, n = round((capacity * 13 + 1000) / 4): room for
  // every line the capacity promises and a little over.
  double units = std::nearbyint((std::max(capacity, 0) * 13.0 + 1000.0) / 4.0);
  block_.assign((static_cast<size_t>(units) + 1) * 4, ' ');
}

void NameIndex::Mark(int checkpoint) const { errors_.Checkpoint(checkpoint); }

int NameIndex::Fail(int error) const { return errors_.Check(error); }

const uint8_t* NameIndex::LineBytes(int n) const {
  static constexpr uint8_t kBlankLine[kLineSize] = {' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                    ' ', ' ', ' ', ' ', ' ', ' '};
  if (!LineInBlock(n)) {
    Fail(pc::err::kSubscript);
    return kBlankLine;
  }
  return block_.data() + static_cast<size_t>(n - 1) * kLineSize;
}

std::string NameIndex::IndxReadLin(int n) const { return std::string(LineText(n)); }

std::string_view NameIndex::LineText(int n) const {
  return {reinterpret_cast<const char*>(LineBytes(n)), kLineSize};
}

void NameIndex::IndxWriteLin(int n, std::string_view text) {
  Mark(4042);
  if (text.empty()) {
    Fail(pc::err::kBadArgument);
    return;
  }
  if (!LineInBlock(n)) {
    Fail(pc::err::kSubscript);
    return;
  }
  text = text.substr(0, kLineSize);
  std::copy(text.begin(), text.end(), block_.begin() + static_cast<std::ptrdiff_t>((n - 1) * kLineSize));
}

size_t NameIndex::LinesAt(int first, int count) const {
  if (count < 0 || !LineInBlock(first) || count > LineRoom() - first + 1) {
    Fail(pc::err::kSubscript);
    return kNoLines;
  }
  return static_cast<size_t>(first - 1) * kLineSize;
}

std::span<const uint8_t> NameIndex::LinesInPlace(int first, int count) const {
  const size_t at = LinesAt(first, count);
  if (at == kNoLines) return {};
  return std::span(block_).subspan(at, static_cast<size_t>(count) * kLineSize);
}

std::span<uint8_t> NameIndex::LinesInPlace(int first, int count) {
  const size_t at = LinesAt(first, count);
  if (at == kNoLines) return {};
  return std::span(block_).subspan(at, static_cast<size_t>(count) * kLineSize);
}

std::string NameIndex::ReadLineAlpha(int n) const { return std::string(LineAlpha(n)); }

std::string_view NameIndex::LineAlpha(int n) const {
  return {reinterpret_cast<const char*>(LineBytes(n)) + kAlphaOffset, kAlphaWidth};
}

int NameIndex::ReadLinePointer(int n) const {
  const uint8_t* line = LineBytes(n);
  return static_cast<int16_t>(static_cast<uint16_t>(line[kPointerOffset] | (line[kPointerOffset + 1] << 8)));
}

std::string NameIndex::ReadLineZip(int n) const { return std::string(LineZip(n)); }

std::string_view NameIndex::LineZip(int n) const {
  return {reinterpret_cast<const char*>(LineBytes(n)) + kZipOffset, kZipWidth};
}

template <size_t kOffset, size_t kWidth>
void NameIndex::PutKey(int n, std::string_view key) {
  Mark(4042);  // the line is written, as by IndxWriteLin
  uint8_t* field = block_.data() + static_cast<size_t>(n - 1) * kLineSize + kOffset;
  // A key made for a name fills its width: one copy of a size known here.
  if (key.size() >= kWidth) {
    std::memcpy(field, key.data(), kWidth);
    return;
  }
  std::memcpy(field, key.data(), key.size());
  std::memset(field + key.size(), ' ', kWidth - key.size());
}

void NameIndex::WriteLineAlpha(int n, std::string_view key) {
  Mark(4041);
  if (!LineInBlock(n)) {
    Fail(pc::err::kSubscript);
    return;
  }
  PutKey<kAlphaOffset, kAlphaWidth>(n, key);
  if (IndexOrder == IndexOrder::kAlpha) IndexOrder = IndexOrder::kNone;
}

void NameIndex::WriteLinePointer(int n, int value) {
  Mark(4043);
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    Fail(pc::err::kOverflow);
    return;
  }
  if (!LineInBlock(n)) {
    Fail(pc::err::kSubscript);
    return;
  }
  Mark(4042);  // the line is written, as by IndxWriteLin
  uint8_t* line = block_.data() + static_cast<size_t>(n - 1) * kLineSize;
  auto bits = static_cast<uint16_t>(value);
  line[kPointerOffset] = static_cast<uint8_t>(bits & 0xFF);
  line[kPointerOffset + 1] = static_cast<uint8_t>(bits >> 8);
}

void NameIndex::WriteLineZip(int n, std::string_view key) {
  Mark(4044);
  if (!LineInBlock(n)) {
    Fail(pc::err::kSubscript);
    return;
  }
  PutKey<kZipOffset, kZipWidth>(n, key);
  if (IndexOrder == IndexOrder::kZip) IndexOrder = IndexOrder::kNone;
}

void NameIndex::SortIndex(const SortNotice& notice) {
  Mark(4037);
  if (WantedOrder == IndexOrder) return;
  if (WantedOrder != IndexOrder::kAlpha && WantedOrder != IndexOrder::kZip) {
    Fail(pc::err::kBadArgument);
    return;
  }
  if (LineCount < 0 || LineCount > LineRoom()) {
    Fail(pc::err::kSubscript);
    return;
  }
  if (notice) notice(WantedOrder);
  bool alphabetical = WantedOrder == IndexOrder::kAlpha;
  SortLines(block_, kLineSize, static_cast<size_t>(LineCount), alphabetical ? kAlphaOffset : kZipOffset,
            alphabetical ? kAlphaWidth : kZipWidth);
  DeletedLast();
  IndexOrder = WantedOrder;
  if (notice) notice(IndexOrder::kNone);
}

void NameIndex::DeletedLast() {
  const auto count = static_cast<size_t>(LineCount);
  auto line_at = [this](size_t i) { return block_.begin() + static_cast<std::ptrdiff_t>(i * kLineSize); };
  auto deleted = [this](size_t i) { return IsDeletedKey(block_.data() + i * kLineSize + kAlphaOffset); };
  size_t first_deleted = 0;
  while (first_deleted < count && !deleted(first_deleted)) ++first_deleted;
  size_t after = first_deleted;
  while (after < count && deleted(after)) ++after;
  if (after >= count) return;  // no live line behind a deleted one: the usual case
  // Live keys above "|DEL|" (bytes from "}" up) sort behind the deleted
  // lines; they move in front of them, each group keeping its order.
  std::vector<uint8_t> live;
  std::vector<uint8_t> gone;
  for (size_t i = first_deleted; i < count; ++i) {
    std::vector<uint8_t>& to = deleted(i) ? gone : live;
    to.insert(to.end(), line_at(i), line_at(i + 1));
  }
  std::copy(live.begin(), live.end(), line_at(first_deleted));
  std::copy(gone.begin(), gone.end(), line_at(first_deleted) + static_cast<std::ptrdiff_t>(live.size()));
}

void NameIndex::CountLive() {
  Mark(4001);
  NameCount = LineCount;
  while (NameCount > 0 && IsDeletedKey(LineAlpha(NameCount))) --NameCount;
}

void NameIndex::NextSelected() {
  Mark(4005);
  for (;;) {
    // A CurrentLine at or past NameCount ends the walk.
    if (CurrentLine >= NameCount) {
      CurrentLine = 0;
      return;
    }
    ++CurrentLine;
    if (ReadLinePointer(CurrentLine) <= 0) return;
  }
}

int NameIndex::CompareAlpha(std::string_view key, int n) const {
  const uint8_t* alpha = LineBytes(n) + kAlphaOffset;
  if (key.empty()) return 0;
  return std::memcmp(key.data(), alpha, key.size());
}

int NameIndex::LocateKey(std::string_view key, LocateMode mode, int line_count) const {
  key = key.substr(0, kAlphaWidth);
  // The first line whose key does not start below the search key: lines lo
  // ... hi - 1 are the ones left that may be it.
  int lo = 1;
  int hi = std::max(line_count, 0) + 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareAlpha(key, mid) > 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const bool nearest = mode == LocateMode::kNearest;
  if (line_count <= 0) return nearest ? 1 : 0;
  if (lo > line_count) return 0;
  return nearest || CompareAlpha(key, lo) == 0 ? lo : 0;
}

void NameIndex::BlankLines(int count) {
  count = std::clamp(count, 0, LineRoom());
  std::fill_n(block_.begin(), static_cast<size_t>(count) * kLineSize, ' ');
}

}  // namespace orvanel
