#include "namefile/name_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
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

// Runs the two scans of a split a block of items at each end at a time,
// over the items i + 1 ... j - 1 they have not passed. For each block it
// first notes, without a branch on the keys, where the scan would stop in
// it (from below at a key above the pivot's, from above at one below it),
// then makes the exchanges the scans make: the first stop from below with
// the first from above, the second with the second, and so on. The blocks
// never overlap, so each such pair is one the scans reach before they meet;
// no two pairs share an item, so their order does not matter. It stops when
// too few items are left for the blocks it needs, the items as the scans
// would have left them, and i and j where the scans can go on one by one:
// j at the last item exchanged from above (the scan from below may stop
// beyond where the one from above has looked, and must not meet it
// early), i at the last item exchanged from below or past a whole block
// whose stops have all been exchanged, as the scan from below passes it.
template <typename Keys>
void ScanInBlocks(typename Keys::Item* items, typename Keys::Key pivot, const Keys& keys, size_t* i, size_t* j) {
  constexpr size_t kBlock = 64;  // offsets fit a byte
  auto at = [items](size_t n) -> typename Keys::Item& { return items[n - 1]; };
  uint8_t below[kBlock];  // stops in the block from below: offsets up from its first item
  uint8_t above[kBlock];  // stops in the block from above: offsets down from its last item
  size_t below_count = 0, below_done = 0, below_first = 0;
  size_t above_count = 0, above_done = 0, above_last = 0;
  size_t up = *i + 1;    // the lowest item not yet in a block
  size_t down = *j - 1;  // the highest
  for (;;) {
    const bool fill_below = below_done == below_count;
    const bool fill_above = above_done == above_count;
    if (up > down || down - up + 1 < kBlock * (size_t{fill_below} + size_t{fill_above})) break;
    if (fill_below) {
      if (below_first != 0) *i = std::max(*i, below_first + kBlock - 1);
      below_first = up;
      below_count = below_done = 0;
      for (size_t k = 0; k < kBlock; ++k) {
        below[below_count] = static_cast<uint8_t>(k);
        below_count += keys.Less(pivot, keys.KeyOf(at(up + k)));
      }
      up += kBlock;
    }
    if (fill_above) {
      above_last = down;
      above_count = above_done = 0;
      for (size_t k = 0; k < kBlock; ++k) {
        above[above_count] = static_cast<uint8_t>(k);
        above_count += keys.Less(keys.KeyOf(at(down - k)), pivot);
      }
      down -= kBlock;
    }
    const size_t pairs = std::min(below_count - below_done, above_count - above_done);
    for (size_t k = 0; k < pairs; ++k)
      std::swap(at(below_first + below[below_done + k]), at(above_last - above[above_done + k]));
    if (pairs > 0) {
      below_done += pairs;
      above_done += pairs;
      *i = std::max(*i, below_first + below[below_done - 1]);
      *j = above_last - above[above_done - 1];
    }
  }
  if (below_first != 0 && below_done == below_count) *i = std::max(*i, below_first + kBlock - 1);
}

// The sort's steps over items 1 ... count, each standing for one line;
// `keys` compares the lines' keys by their items (unsigned bytes, the first
// difference decides). The lines themselves move once, after the steps.
//
// A range lo ... hi - 1 is split at the key of its middle item m, the pivot:
// a scan up from lo passes keys not above it, a scan down from hi - 1 keys
// not below it, the two items they stop at are exchanged, and so on until
// the scans meet. Neither stops at a key equal to the pivot's, so item m
// stays in place until then; it moves to the end of the left part, or the
// start of the right one, where the scans met, and is in place. The parts
// are sorted the same way; as they share no item, the order in which they
// are taken changes nothing. A range of two items is exchanged when the
// first's key is not below the second's (equal keys too).
//
// Each range also carries what is known of its keys: none is below `low` or
// above `high` (the pivots that split it off). A pivot equal to one of them
// tells where the scans meet without their running over the range: at its
// end when the pivot's is the highest key there, at the first key above it
// when it is the lowest. The moves are the same; only comparisons whose
// outcome is known are left out. Without this, many equal keys make the
// sort quadratic.
template <typename Keys>
int SortSteps(typename Keys::Item* items, size_t count, const Keys& keys) {
  using Item = typename Keys::Item;
  using Key = typename Keys::Key;
  struct Range {
    size_t lo, hi;
    Key low, high;  // Keys::kUnknown when nothing is known
  };
  // The smaller part is sorted first and the larger waits: every range taken
  // up is at most half of the one that waits below it, so the stack holds at
  // most one range per halving of count.
  constexpr size_t kDepth = 64;
  Range waiting[kDepth];
  size_t depth = 0;
  auto at = [items](size_t n) -> Item& { return items[n - 1]; };
  // Ranges of two items are settled at once; of fewer, need nothing.
  auto settled = [&](const Range& part) {
    if (part.hi - part.lo >= 3) return false;
    if (part.hi - part.lo == 2 && !keys.Less(keys.KeyOf(at(part.lo)), keys.KeyOf(at(part.lo + 1))))
      std::swap(at(part.lo), at(part.lo + 1));
    return true;
  };
  Range r{1, count + 1, Keys::kUnknown, Keys::kUnknown};
  if (settled(r)) return 0;
  for (;;) {
    size_t m = ((r.lo - 1) + r.hi) / 2;
    if (keys.Same(r.high, keys.KeyOf(at(m)))) {
      // The pivot's is the highest key: the first scan passes every item,
      // item m goes to the end, and the range less its last item is split
      // the same way while its middle item holds that key. The item that
      // is to be at m is kept aside until m moves on, so that the steps do
      // not wait on each other's stores.
      Item middle = at(m);
      do {
        const Item last = at(r.hi - 1);
        at(r.hi - 1) = middle;
        middle = last;
        --r.hi;
        const size_t next_m = ((r.lo - 1) + r.hi) / 2;
        if (next_m != m) {
          at(m) = middle;
          m = next_m;
          middle = at(m);
        }
      } while (r.hi - r.lo >= 3 && keys.Same(r.high, keys.KeyOf(middle)));
      at(m) = middle;
      if (settled(r)) {
        if (depth == 0) return 0;
        r = waiting[--depth];
      }
      continue;
    }
    const Key pivot = keys.KeyOf(at(m));
    size_t i = r.lo - 1;
    size_t j = r.hi;
    const bool lowest = keys.Same(r.low, pivot);
    if (!lowest) ScanInBlocks(items, pivot, keys, &i, &j);
    for (;;) {
      while (++i != j && !keys.Less(pivot, keys.KeyOf(at(i)))) {
      }
      // The second scan would pass every item down to i.
      if (i == j || lowest) break;
      while (--j != i && !keys.Less(keys.KeyOf(at(j)), pivot)) {
      }
      if (j == i) break;
      std::swap(at(i), at(j));
    }
    const size_t k = i > m ? i - 1 : i;
    std::swap(at(m), at(k));
    // The left part lo ... k - 1 holds no key above the pivot's, the right
    // part k + 1 ... hi - 1 none below it.
    const Range left{r.lo, k, r.low, pivot};
    const Range right{k + 1, r.hi, pivot, r.high};
    const bool left_done = settled(left);
    const bool right_done = settled(right);
    if (left_done && right_done) {
      if (depth == 0) return 0;
      r = waiting[--depth];
    } else if (left_done || right_done) {
      r = left_done ? right : left;
    } else {
      if (depth == kDepth) return pc::err::kSubscript;  // cannot happen, see above
      const bool left_smaller = k - r.lo <= r.hi - (k + 1);
      waiting[depth++] = left_smaller ? right : left;
      r = left_smaller ? left : right;
    }
  }
}

// A key of up to eight bytes as a number that orders as the bytes do, read
// in pieces of four, two and one bytes, each loaded whole.
template <size_t kWidth>
uint64_t KeyNumber(const uint8_t* key) {
  static_assert(kWidth <= 8);
  if constexpr (kWidth == 0) {
    return 0;
  } else if constexpr (kWidth >= 4) {
    uint32_t high = 0;
    std::memcpy(&high, key, 4);
    if constexpr (std::endian::native == std::endian::little) high = __builtin_bswap32(high);
    return uint64_t{high} << (8 * (kWidth - 4)) | KeyNumber<kWidth - 4>(key + 4);
  } else if constexpr (kWidth >= 2) {
    uint16_t high = 0;
    std::memcpy(&high, key, 2);
    if constexpr (std::endian::native == std::endian::little) high = __builtin_bswap16(high);
    return uint64_t{high} << (8 * (kWidth - 2)) | KeyNumber<kWidth - 2>(key + 2);
  } else {
    return key[0];
  }
}

// Keys of up to six bytes and up to 65536 lines: an item is the key as a
// number above the line's place (from 0) in 16 bits, so the steps run over
// plain numbers and compare only their keys. No key reaches 48 bits set, so
// all of them set marks a key not known.
constexpr size_t kPackedWidth = 6;
constexpr size_t kPackedLines = size_t{1} << 16;

struct PackedKeys {
  using Item = uint64_t;
  using Key = uint64_t;
  static constexpr Key kUnknown = ~Key{0};
  static Key KeyOf(Item item) { return item >> 16; }
  static bool Less(Key a, Key b) { return a < b; }
  static bool Same(Key known, Key pivot) { return known == pivot; }
};

template <size_t kWidth>
void PackKeys(const uint8_t* lines, size_t record_size, size_t key_offset, size_t count, uint64_t* items) {
  const uint8_t* key = lines + key_offset;
  for (size_t n = 0; n < count; ++n, key += record_size) items[n] = KeyNumber<kWidth>(key) << 16 | n;
}

// Any other keys: an item is the line's place (from 0), its key read where
// the line lies, which it does until the steps are done.
struct WideKeys {
  using Item = size_t;
  using Key = const uint8_t*;
  static constexpr Key kUnknown = nullptr;
  const uint8_t* first_key;
  size_t record_size;
  size_t width;
  Key KeyOf(Item item) const { return first_key + item * record_size; }
  bool Less(Key a, Key b) const { return std::memcmp(a, b, width) < 0; }
  bool Same(Key known, Key pivot) const { return known != nullptr && std::memcmp(known, pivot, width) == 0; }
};

// Puts line place(items[n]) at place n, for every n below count.
template <typename Item, typename Place>
void MoveLines(uint8_t* lines, size_t record_size, size_t count, const Item* items, Place place) {
  std::unique_ptr<uint8_t[]> before(new uint8_t[count * record_size]);
  std::memcpy(before.get(), lines, count * record_size);
  auto move = [&](auto size) {
    for (size_t n = 0; n < count; ++n)
      std::memcpy(lines + n * size, before.get() + place(items[n]) * size, size);
  };
  if (record_size == NameIndex::kLineSize) {
    move(std::integral_constant<size_t, NameIndex::kLineSize>());
  } else {
    move(record_size);
  }
}

int SortPacked(uint8_t* lines, size_t record_size, size_t count, size_t key_offset, size_t key_width) {
  std::unique_ptr<uint64_t[]> items(new uint64_t[count]);
  switch (key_width) {
    case 1: PackKeys<1>(lines, record_size, key_offset, count, items.get()); break;
    case 2: PackKeys<2>(lines, record_size, key_offset, count, items.get()); break;
    case 3: PackKeys<3>(lines, record_size, key_offset, count, items.get()); break;
    case 4: PackKeys<4>(lines, record_size, key_offset, count, items.get()); break;
    case 5: PackKeys<5>(lines, record_size, key_offset, count, items.get()); break;
    default: PackKeys<6>(lines, record_size, key_offset, count, items.get()); break;
  }
  if (int error = SortSteps(items.get(), count, PackedKeys{})) return error;
  MoveLines(lines, record_size, count, items.get(), [](uint64_t item) { return static_cast<size_t>(item & 0xFFFF); });
  return 0;
}

int SortWide(uint8_t* lines, size_t record_size, size_t count, size_t key_offset, size_t key_width) {
  std::unique_ptr<size_t[]> items(new size_t[count]);
  for (size_t n = 0; n < count; ++n) items[n] = n;
  if (int error = SortSteps(items.get(), count, WideKeys{lines + key_offset, record_size, key_width}))
    return error;
  MoveLines(lines, record_size, count, items.get(), [](size_t item) { return item; });
  return 0;
}

}  // namespace

int SortLines(std::span<uint8_t> lines, size_t record_size, size_t count, size_t key_offset,
              size_t key_width) {
  if (record_size == 0 || key_width == 0 || key_offset > record_size ||
      key_width > record_size - key_offset || count > lines.size() / record_size)
    return pc::err::kBadArgument;
  if (count < 2) return 0;
  if (key_width <= kPackedWidth && count <= kPackedLines)
    return SortPacked(lines.data(), record_size, count, key_offset, key_width);
  return SortWide(lines.data(), record_size, count, key_offset, key_width);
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
  // Four bytes and one, each compared whole.
  static_assert(kDeletedKey.size() == 5);
  uint32_t deleted_head = 0;
  std::memcpy(&deleted_head, kDeletedKey.data(), 4);
  auto deleted = [&](size_t i) {
    const uint8_t* alpha = block_.data() + i * kLineSize + kAlphaOffset;
    uint32_t head = 0;
    std::memcpy(&head, alpha, 4);
    return head == deleted_head && alpha[4] == static_cast<uint8_t>(kDeletedKey[4]);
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
