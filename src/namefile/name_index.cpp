#include "namefile/name_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/text.h"
#include "namefile/record_layout.h"
#include "pc/error_numbers.h"

namespace orvanel {
namespace {

constexpr size_t kAlphaOffset = 0;
constexpr size_t kAlphaWidth = 5;
constexpr size_t kPointerOffset = 5;
constexpr size_t kZipOffset = 7;
constexpr size_t kZipWidth = 6;

// The sort over lines counted from 1. key(n) gives line n's key as a value
// that orders as its bytes do (unsigned, the first difference decides);
// exchange(a, b) swaps two lines.
//
// The stack holds exclusive upper bounds of ranges still to sort. Each
// bound pushed lies inside the range below it (lo <= k < hi), so the
// entries strictly decrease from the bottom and all lie in 1 ... count + 1:
// count + 1 entries always suffice, whatever the keys.
//
// Each entry also holds what is known of its range's keys: none is below
// `low` or above `high` (the pivots that split the range off). A pivot
// equal to one of them tells where the scans meet without their running
// over the range: at its end when the pivot's is the highest key there, at
// the first key above it when it is the lowest. The moves are the same;
// only comparisons whose outcome is known are left out. Without this, many
// equal keys make the sort quadratic.
template <typename KeyOf, typename Exchange>
int SortLinesWith(size_t count, KeyOf key, Exchange exchange) {
  using Key = decltype(key(size_t{1}));
  struct Entry {
    size_t hi;
    std::optional<Key> low, high;
  };
  auto compare = [](const Key& a, const Key& b) { return a < b ? -1 : b < a ? 1 : 0; };
  std::vector<Entry> stack(count + 1);
  size_t depth = 0;
  stack[depth++] = {count + 1, std::nullopt, std::nullopt};
  size_t lo = 1;
  while (depth > 0) {
    Entry& top = stack[depth - 1];
    const size_t hi = top.hi;
    if (hi - lo < 3) {
      if (hi - lo == 2 && compare(key(lo), key(lo + 1)) >= 0) exchange(lo, lo + 1);
      lo = stack[--depth].hi + 1;
      continue;
    }
    const size_t m = ((lo - 1) + hi) / 2;
    // Neither scan stops at a key equal to the pivot's, so line m stays in
    // place until the scans meet.
    const Key pivot = key(m);
    size_t i = lo - 1;
    size_t j = hi;
    if (top.high && compare(*top.high, pivot) == 0) {
      i = hi;  // the first scan passes every line
    } else {
      const bool lowest = top.low && compare(*top.low, pivot) == 0;
      for (;;) {
        bool met = false;
        do {
          if (++i == j) met = true;
        } while (!met && compare(key(i), pivot) <= 0);
        // The second scan would pass every line down to i.
        if (met || lowest) break;
        do {
          if (--j == i) met = true;
        } while (!met && compare(key(j), pivot) >= 0);
        if (met) break;
        exchange(i, j);
      }
    }
    const size_t meet = i;
    const size_t k = meet > m ? meet - 1 : meet;
    if (m != meet) exchange(m, k);
    if (depth == stack.size()) return pc::err::kSubscript;  // cannot happen, see above
    // The left part lo ... k - 1 (no key above the pivot's) is sorted
    // first; line k is in place; the part after it has none below.
    Entry left{k, top.low, pivot};
    top.low = pivot;
    stack[depth++] = std::move(left);
  }
  return 0;
}

// A key of up to eight bytes as a number that orders as the bytes do.
template <size_t kWidth>
uint64_t KeyNumber(const uint8_t* key) {
  uint64_t number = 0;
  for (size_t b = 0; b < kWidth; ++b) number = number << 8 | key[b];
  return number;
}

// SortLinesWith on index lines with a key of kWidth bytes at kOffset.
template <size_t kOffset, size_t kWidth>
int SortIndexLines(std::span<uint8_t> lines, size_t count) {
  constexpr size_t kSize = NameIndex::kLineSize;
  uint8_t* first = lines.data();
  auto at = [first](size_t n) { return first + (n - 1) * kSize; };
  auto key = [at](size_t n) { return KeyNumber<kWidth>(at(n) + kOffset); };
  auto exchange = [at](size_t a, size_t b) {
    if (a == b) return;
    uint8_t held[kSize];
    std::memcpy(held, at(a), kSize);
    std::memcpy(at(a), at(b), kSize);
    std::memcpy(at(b), held, kSize);
  };
  return SortLinesWith(count, key, exchange);
}

}  // namespace

int SortLines(std::span<uint8_t> lines, size_t record_size, size_t count, size_t key_offset,
              size_t key_width) {
  if (record_size == 0 || key_width == 0 || key_offset > record_size ||
      key_width > record_size - key_offset || count > lines.size() / record_size)
    return pc::err::kBadArgument;

  // The index's two keys, at the speed of numbers.
  if (record_size == NameIndex::kLineSize && key_offset == kAlphaOffset && key_width == kAlphaWidth)
    return SortIndexLines<kAlphaOffset, kAlphaWidth>(lines, count);
  if (record_size == NameIndex::kLineSize && key_offset == kZipOffset && key_width == kZipWidth)
    return SortIndexLines<kZipOffset, kZipWidth>(lines, count);

  // Any other shape: the keys as byte strings.
  auto line = [&](size_t n) { return lines.data() + (n - 1) * record_size; };
  auto key = [&](size_t n) { return std::basic_string<uint8_t>(line(n) + key_offset, key_width); };
  auto exchange = [&](size_t a, size_t b) {
    if (a != b) std::swap_ranges(line(a), line(a) + record_size, line(b));
  };
  return SortLinesWith(count, key, exchange);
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

std::string NameIndex::IndxReadLin(int n) const {
  const uint8_t* line = LineBytes(n);
  return std::string(line, line + kLineSize);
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

std::string NameIndex::ReadLineAlpha(int n) const {
  const uint8_t* line = LineBytes(n) + kAlphaOffset;
  return std::string(line, line + kAlphaWidth);
}

int NameIndex::ReadLinePointer(int n) const {
  const uint8_t* line = LineBytes(n);
  return static_cast<int16_t>(static_cast<uint16_t>(line[kPointerOffset] | (line[kPointerOffset + 1] << 8)));
}

std::string NameIndex::ReadLineZip(int n) const {
  const uint8_t* line = LineBytes(n) + kZipOffset;
  return std::string(line, line + kZipWidth);
}

void NameIndex::PutKey(int n, size_t offset, size_t width, std::string_view key) {
  Mark(4042);  // the line is written, as by IndxWriteLin
  uint8_t* field = block_.data() + static_cast<size_t>(n - 1) * kLineSize + offset;
  const size_t length = std::min(key.size(), width);
  std::memcpy(field, key.data(), length);
  std::memset(field + length, ' ', width - length);
}

void NameIndex::WriteLineAlpha(int n, std::string_view key) {
  Mark(4041);
  if (!LineInBlock(n)) {
    Fail(pc::err::kSubscript);
    return;
  }
  PutKey(n, kAlphaOffset, kAlphaWidth, key);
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
  PutKey(n, kZipOffset, kZipWidth, key);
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
  auto deleted = [&](size_t i) {
    return std::equal(kDeletedKey.begin(), kDeletedKey.end(), line_at(i) + static_cast<std::ptrdiff_t>(kAlphaOffset));
  };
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
  while (NameCount > 0 && ReadLineAlpha(NameCount) == kDeletedKey) --NameCount;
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
  constexpr int kNotFound = 0;
  key = key.substr(0, kAlphaWidth);
  bool nearest = mode == LocateMode::kNearest;
  auto first_equal = [&](int found) {
    while (found > 1 && CompareAlpha(key, found - 1) == 0) --found;
    return found;
  };

  if (line_count <= 0) return nearest ? 1 : kNotFound;
  int c = CompareAlpha(key, 1);
  if (c == 0) return 1;
  if (c < 0) return nearest ? 1 : kNotFound;
  if (line_count == 1) return kNotFound;
  c = CompareAlpha(key, line_count);
  if (c == 0) return first_equal(line_count);
  if (c > 0) return kNotFound;

  // Here line 1 < key < line line_count, and the search keeps line lo - 1 <
  // key < line hi, so lo <= hi and every line it reads is in 1 ... line_count.
  int lo = 2;
  int hi = line_count;
  int last_mid = 0;
  for (;;) {
    int mid = (lo + hi) / 2;
    if (mid == last_mid) return kNotFound;
    last_mid = mid;
    c = CompareAlpha(key, mid);
    if (c == 0) return first_equal(mid);
    if (c < 0) {
      int before = CompareAlpha(key, mid - 1);
      if (before < 0) {
        hi = mid - 1;
      } else if (before == 0) {
        return first_equal(mid - 1);
      } else {
        return nearest ? mid : kNotFound;
      }
    } else {
      int after = CompareAlpha(key, mid + 1);
      if (after > 0) {
        lo = mid + 1;
      } else if (after == 0) {
        return first_equal(mid + 1);
      } else {
        return nearest ? mid + 1 : kNotFound;
      }
    }
  }
}

void NameIndex::BlankLines(int count) {
  count = std::clamp(count, 0, LineRoom());
  std::fill_n(block_.begin(), static_cast<size_t>(count) * kLineSize, ' ');
}

}  // namespace orvanel
