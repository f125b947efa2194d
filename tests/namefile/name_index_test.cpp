/*
 * Checks the order SortLines leaves fixed-size byte records in, and the behaviour of NameIndex,
 * which keeps its lines in that form. The sort is not stable, so equal keys land in places decided
 * by its exact steps; the first half compares the resulting tags with ReferenceSort, a plain
 * recursion over the same steps, and with orders worked by hand. Each line carries its starting
 * position in the pointer bytes, so the order after a sort can be read back out of the block. The
 * second half drives an index through a fixture whose ErrorState either throws ("Abort") or leaves
 * the error number in ErrFlag ("Trap"). Sorting by SortIndex, counting by CountLive, walking by
 * NextSelected and searching by LocateKey lean on one another: the count needs deleted lines at
 * the end, and the search needs ascending keys.
 */
#include "namefile/name_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "namefile/name_file.h"
#include "pc/error_numbers.h"
#include "pc/headless/headless_machine.h"
#include "support/name_generator.h"

namespace orvanel {
namespace {

// A line is 13 bytes: AlphaKey at 0 to 4, pointer at 5 and 6, zip field at 7 to 12. The offsets 0,
// 5 and 7 used below depend on this layout.
constexpr size_t kLine = NameIndex::kLineSize;

// Low byte first, in two's complement: 1 gives 01 00 and -4 (0xFFFC) gives FC FF. The braced pair
// makes a string of two chars, so zero bytes are kept and do not end it. Values beyond 16 bits
// lose their upper part.
std::string PointerBytes(int value) {
  auto bits = static_cast<uint16_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

// An index line in memory form.
std::string IndexLine(std::string_view alpha, int pointer, std::string_view zip = "000000") {
  // Each field is cut first and then padded with spaces, so the result is 13 bytes for short and
  // long texts alike.
  std::string a(alpha.substr(0, 5)), z(zip.substr(0, 6));
  a.resize(5, ' ');
  z.resize(6, ' ');
  return a + PointerBytes(pointer) + z;
}

// --- SortLines on plain byte blocks ----------------------------------------

struct Line {
  std::string alpha;
  int tag;  // 1, 2, 3 ... in the order given; kept in the pointer bytes
  std::string zip;
};

std::vector<uint8_t> Block(const std::vector<Line>& lines) {
  std::vector<uint8_t> block;
  for (const Line& l : lines) {
    std::string text = IndexLine(l.alpha, l.tag, l.zip);
    block.insert(block.end(), text.begin(), text.end());
  }
  return block;
}

// Reads lines back with their padding, so "SAME" returns as "SAME ". The tag is read as unsigned:
// a pointer of -4 would come back as 65532, which is why the tests with negative pointers use
// ReadLinePointer instead.
std::vector<Line> Lines(const std::vector<uint8_t>& block, size_t count) {
  std::vector<Line> lines;
  for (size_t n = 0; n < count; ++n) {
    const uint8_t* p = block.data() + n * kLine;
    lines.push_back({std::string(p, p + 5), p[5] | (p[6] << 8), std::string(p + 7, p + 13)});
  }
  return lines;
}

std::vector<int> Tags(const std::vector<Line>& lines) {
  std::vector<int> tags;
  for (const Line& l : lines) tags.push_back(l.tag);
  return tags;
}

// The tag is the line's position counted from 1, taken from the size before the line is appended.
std::vector<Line> WithKeys(const std::vector<std::string>& alphas) {
  std::vector<Line> lines;
  for (const std::string& a : alphas) lines.push_back({a, static_cast<int>(lines.size()) + 1, "000000"});
  return lines;
}

// The sort written once more from its steps, as a recursion over the two
// parts (the left part first), on whole lines with the key chosen by `zip`.
void ReferenceSort(std::vector<Line>& v, size_t lo, size_t hi, bool zip) {
  // Lines are numbered from 1 and the range is half open, lo up to but not including hi. Keys are
  // padded to the field's width, as in the block, and std::string compares chars as unsigned
  // bytes, so both sorts see the same ordering.
  auto key = [&](size_t n) -> std::string {
    std::string k = zip ? v[n - 1].zip : v[n - 1].alpha;
    k.resize(zip ? 6 : 5, ' ');
    return k;
  };
  auto swap = [&](size_t a, size_t b) { std::swap(v[a - 1], v[b - 1]); };
  if (hi - lo >= 3) {
    // The pivot is the middle line: for lo 1 and hi 4, m is 2. Its key is copied because the line
    // itself is moved later.
    size_t m = ((lo - 1) + hi) / 2;
    std::string pivot = key(m);
    size_t i = lo - 1;
    size_t j = hi;
    for (;;) {
      // Both scans pass over keys equal to the pivot, so the pivot line stays at m until the loop
      // ends. The test against j comes before the key is read; j starts at hi, which is one past
      // the range and must not be read.
      while (++i != j && key(i) <= pivot) {
      }
      if (i == j) break;
      while (--j != i && key(j) >= pivot) {
      }
      if (j == i) break;
      swap(i, j);
    }
    size_t k = i > m ? i - 1 : i;
    if (m != i) swap(m, k);
    ReferenceSort(v, lo, k, zip);
    ReferenceSort(v, k + 1, hi, zip);
  } else if (hi - lo == 2 && !(key(lo) < key(lo + 1))) {
    // Two equal keys are swapped as well, since the test is "not less". This is why {"X", "X"}
    // ends as tags 2, 1, and a stable sort could not stand in for this one.
    swap(lo, lo + 1);
  }
}

std::vector<int> SortedTags(const std::vector<Line>& lines, bool zip = false) {
  std::vector<uint8_t> block = Block(lines);
  // EXPECT and not ASSERT, because an ASSERT returns without a value and this helper returns one.
  EXPECT_EQ(SortLines(block, kLine, lines.size(), zip ? 7 : 0, zip ? 6 : 5), 0);
  return Tags(Lines(block, lines.size()));
}

// Three equal keys show the steps: the left scan runs to the end, the middle line changes places
// with the last (1, 3, 2), and the remaining pair is swapped (3, 1, 2). The hand-worked orders are
// held against ReferenceSort too, so the later tests can rely on it for larger inputs.
TEST(SortLinesTest, EqualKeysEndInTheOrderOfTheMethod) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<int> order;  // the tags (positions given) after the sort
  };
  // Worked through the steps by hand.
  const Case cases[] = {
      {{"X", "X", "X"}, {3, 1, 2}},
      {{"X", "X"}, {2, 1}},
      {{"X", "X", "X", "X"}, {3, 1, 4, 2}},
      {{"3", "1", "2"}, {2, 3, 1}},
      {{"A", "B"}, {1, 2}},
      {{"B", "A"}, {2, 1}},
      {{"X"}, {1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    EXPECT_EQ(SortedTags(WithKeys(c.keys)), c.order);
    std::vector<Line> reference = WithKeys(c.keys);
    ReferenceSort(reference, 1, reference.size() + 1, false);
    EXPECT_EQ(Tags(reference), c.order);
  }
}

TEST(SortLinesTest, ComparesUnsignedBytesAndOnlyTheKey) {
  // 0x81 and '|' sort after letters; the zip field does not disturb the
  // alphabetical order.
  std::vector<Line> lines = {{"\x81", 1, "111111"},
                             {"|DEL|", 2, "000000"},
                             {"ZZZZZ", 3, "999999"},
                             {"     ", 4, "555555"},
                             {"0", 5, "0"}};
  EXPECT_EQ(SortedTags(lines), (std::vector<int>{4, 5, 3, 2, 1}));
  EXPECT_EQ(SortedTags(lines, true), (std::vector<int>{5, 2, 1, 4, 3}));
}

// Keys that differ only in their last byte, above and below the letters:
// the whole width of the key counts, as unsigned bytes.
TEST(SortLinesTest, KeysDifferingOnlyInTheirLastByte) {
  // The last bytes are 0x90, a letter or digit, and a space, at the same lines in both fields, so
  // one expected order serves both sorts. A comparison that left out the last byte would see three
  // equal keys.
  std::vector<Line> lines = {{"ABCD\x90", 1, "12345\x90"}, {"ABCDA", 2, "123450"}, {"ABCD ", 3, "12345 "}};
  EXPECT_EQ(SortedTags(lines), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(SortedTags(lines, true), (std::vector<int>{3, 2, 1}));
  lines = {{"ABCDA", 1, "123450"}, {"ABCD ", 2, "12345 "}, {"ABCD\x90", 3, "12345\x90"}};
  EXPECT_EQ(SortedTags(lines), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(SortedTags(lines, true), (std::vector<int>{2, 1, 3}));
}

TEST(SortLinesTest, RandomKeysGiveTheReferenceOrderAndKeepEveryLine) {
  std::mt19937 random(4538);
  for (int trial = 0; trial < 400; ++trial) {
    size_t count = std::uniform_int_distribution<size_t>(0, 120)(random);
    // Few distinct keys in most trials, so that ties are common.
    int alphabet = std::uniform_int_distribution<int>(1, trial % 3 == 0 ? 26 : 3)(random);
    // Odd trials put the random key in the zip field and a constant in the AlphaKey, so both key
    // offsets and widths are covered.
    bool zip = trial % 2 == 1;
    std::vector<Line> lines;
    for (size_t n = 1; n <= count; ++n) {
      std::string key;
      size_t length = std::uniform_int_distribution<size_t>(1, 2)(random);
      for (size_t i = 0; i < length; ++i)
        key.push_back(static_cast<char>('A' + std::uniform_int_distribution<int>(0, alphabet - 1)(random)));
      lines.push_back(zip ? Line{"SAME", static_cast<int>(n), key} : Line{key, static_cast<int>(n), "SAME"});
    }
    SCOPED_TRACE(trial);
    std::vector<uint8_t> block = Block(lines);
    ASSERT_EQ(SortLines(block, kLine, count, zip ? 7 : 0, zip ? 6 : 5), 0);
    std::vector<Line> sorted = Lines(block, count);

    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [&](const Line& a, const Line& b) {
      return zip ? a.zip < b.zip : a.alpha < b.alpha;
    }));
    // Sorted tags must be exactly 1 to count: a line lost or copied twice would leave a gap or a
    // repeat, which the ordering check above could miss.
    std::vector<int> tags = Tags(sorted);
    std::sort(tags.begin(), tags.end());
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(tags, all);
    // Each line moved whole.
    for (const Line& l : sorted) {
      // The tag leads back to the line as it was given. The comparison is limited to the original
      // text's length because the fields read from the block are padded.
      const Line& original = lines[static_cast<size_t>(l.tag) - 1];
      EXPECT_EQ(l.alpha.substr(0, original.alpha.size()), original.alpha);
      EXPECT_EQ(l.zip.substr(0, original.zip.size()), original.zip);
    }

    std::vector<Line> reference = lines;
    ReferenceSort(reference, 1, count + 1, zip);
    EXPECT_EQ(Tags(sorted), Tags(reference));
  }
}

TEST(SortLinesTest, FullIndexOfAnyShapeStaysInsideItsLines) {
  constexpr size_t kCount = 4538;
  struct Shape {
    const char* name;
    std::function<std::string(size_t)> key;
  };
  std::mt19937 random(7);
  // The numeric keys have five digits throughout, 10001 to 14538 and 19999 down to 15462, so their
  // order as text is also their order as numbers.
  const Shape shapes[] = {
      {"all equal", [](size_t) { return std::string("SMITH"); }},
      {"sorted", [](size_t n) { return std::to_string(10000 + n); }},
      {"reversed", [](size_t n) { return std::to_string(20000 - n); }},
      {"random", [&](size_t) { return std::to_string(10000 + random() % 90000); }},
      {"two keys", [](size_t n) { return std::string(n % 2 ? "A" : "B"); }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::vector<Line> lines;
    for (size_t n = 1; n <= kCount; ++n) lines.push_back({shape.key(n), static_cast<int>(n), "000000"});
    // Exactly the lines, so that any access past them is out of the vector;
    // and once more with guard bytes behind the lines that must stay put.
    std::vector<uint8_t> exact = Block(lines);
    ASSERT_EQ(SortLines(exact, kLine, kCount, 0, 5), 0);
    // Built again from the same lines, because the first sort has already rearranged its own
    // block. Equal results show that bytes behind the lines do not influence the order.
    std::vector<uint8_t> guarded = Block(lines);
    guarded.insert(guarded.end(), 3 * kLine, 0xEE);
    ASSERT_EQ(SortLines(guarded, kLine, kCount, 0, 5), 0);
    EXPECT_TRUE(std::equal(exact.begin(), exact.end(), guarded.begin()));
    EXPECT_TRUE(std::all_of(guarded.end() - 3 * kLine, guarded.end(), [](uint8_t b) { return b == 0xEE; }));

    std::vector<Line> sorted = Lines(exact, kCount);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const Line& a, const Line& b) { return a.alpha < b.alpha; }));
    std::vector<int> tags = Tags(sorted);
    std::sort(tags.begin(), tags.end());
    // Three facts together prove a permutation: 4538 tags without a repeat, the smallest 1 and the
    // largest 4538, leave no room for a missing line.
    EXPECT_EQ(tags.front(), 1);
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
    EXPECT_EQ(tags.back(), static_cast<int>(kCount));
  }
}

// Large indexes of the shapes that need the most work, the generated
// people's own keys among them: the same order as the steps give.
TEST(SortLinesTest, LargeIndexesGiveTheReferenceOrder) {
  const std::vector<NameRecord> people = testing::GeneratedNames(4538);
  struct Shape {
    const char* name;
    size_t count;
    std::function<std::string(size_t)> key;
  };
  // When keys are all equal, each pass splits off a single line, so ReferenceSort recurses almost
  // as deep as there are lines. Raising the count of that shape raises the depth of the stack with
  // it and the number of comparisons with its square. In "ten kinds" the factor 7 shares no
  // divisor with 10, so the letters cycle through all ten: H, E, B and so on.
  const Shape shapes[] = {
      {"all equal", 1500, [](size_t) { return std::string("SMITH"); }},
      {"two kinds", 3000, [](size_t n) { return std::string(n % 2 ? "A" : "B"); }},
      {"ten kinds", 4538, [](size_t n) { return std::string(1, static_cast<char>('A' + n * 7 % 10)); }},
      {"the people's surnames", 4538, [&](size_t n) { return people[n - 1].Line(12); }},
      {"the people's ZIPs", 4538, [&](size_t n) { return people[n - 1].Line(13).substr(0, 5); }},
      {"all equal but one", 1500, [](size_t n) { return std::string(n == 700 ? "A" : "B"); }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    for (bool zip : {false, true}) {
      std::vector<Line> lines;
      for (size_t n = 1; n <= shape.count; ++n) {
        const std::string key = shape.key(n);
        lines.push_back(zip ? Line{"SAME", static_cast<int>(n), key}
                            : Line{key, static_cast<int>(n), "SAME"});
      }
      std::vector<Line> reference = lines;
      // The upper bound is one past the last line number, because the range is half open.
      ReferenceSort(reference, 1, reference.size() + 1, zip);
      EXPECT_EQ(SortedTags(lines, zip), Tags(reference)) << (zip ? "by ZIP" : "alphabetically");
    }
  }
}

// Ranges long enough to be scanned many lines at a time, with keys of few
// kinds to many, runs of equal keys and keys already in order among them.
TEST(SortLinesTest, LongRangesGiveTheReferenceOrder) {
  std::mt19937 random(64);
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    const size_t count = 100 + random() % 1900;
    const int kinds = 1 + static_cast<int>(random() % (trial % 4 == 0 ? 3 : 60));
    const bool zip = trial % 2 == 1;
    // In every fifth trial the lines after a random position get rising keys; otherwise the limit
    // equals count and no line lies beyond it.
    const size_t ordered_from = trial % 5 == 0 ? random() % count : count;  // keys rising after it
    std::vector<Line> lines;
    for (size_t n = 1; n <= count; ++n) {
      const int kind = n > ordered_from ? static_cast<int>(n * kinds / count) : static_cast<int>(random() % kinds);
      // Two letters written as a base 26 number, high digit first, so keys sort as their kinds do:
      // kind 27 is "BB" and kind 60 is "CI".
      std::string key = {static_cast<char>('A' + kind / 26), static_cast<char>('A' + kind % 26)};
      lines.push_back(zip ? Line{"SAME", static_cast<int>(n), key} : Line{key, static_cast<int>(n), "SAME"});
    }
    std::vector<Line> reference = lines;
    ReferenceSort(reference, 1, count + 1, zip);
    EXPECT_EQ(SortedTags(lines, zip), Tags(reference));
  }
}

// Lines of another size take the same steps: the index's lines padded to
// 16 bytes end in the same order as the index's own.
TEST(SortLinesTest, AnyLineSizeTakesTheSameSteps) {
  std::mt19937 random(13);
  for (int trial = 0; trial < 100; ++trial) {
    SCOPED_TRACE(trial);
    const size_t count = 1 + random() % 300;
    std::vector<Line> lines;
    for (size_t n = 1; n <= count; ++n)
      lines.push_back({std::string(1, static_cast<char>('A' + random() % 4)), static_cast<int>(n),
                       std::to_string(random() % 3)});
    const std::vector<uint8_t> index = Block(lines);
    std::vector<uint8_t> wide;
    for (size_t n = 0; n < count; ++n) {
      wide.insert(wide.end(), index.begin() + static_cast<std::ptrdiff_t>(n * kLine),
                  index.begin() + static_cast<std::ptrdiff_t>((n + 1) * kLine));
      wide.insert(wide.end(), {'#', '#', '#'});
    }
    // The key stays at offset 0 with width 5; the record size alone differs from the 13 bytes used
    // elsewhere.
    ASSERT_EQ(SortLines(wide, 16, count, 0, 5), 0);
    std::vector<uint8_t> narrowed;
    for (size_t n = 0; n < count; ++n)
      narrowed.insert(narrowed.end(), wide.begin() + static_cast<std::ptrdiff_t>(n * 16),
                      wide.begin() + static_cast<std::ptrdiff_t>(n * 16 + kLine));
    // The padding is stripped so that Lines can read the records, and the tags must match a sort
    // of the same lines at 13 bytes.
    EXPECT_EQ(Tags(Lines(narrowed, count)), SortedTags(lines));
  }
}

// The same steps whatever holds the keys while they run: keys wider than
// six bytes (the AlphaKey followed by bytes equal in every line) and more
// lines than 16 bits can number.
TEST(SortLinesTest, WideKeysAndManyLinesTakeTheSameSteps) {
  std::mt19937 random(29);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const size_t count = random() % 400;
    std::vector<Line> lines;
    for (size_t n = 1; n <= count; ++n)
      lines.push_back({std::string(1 + random() % 2, static_cast<char>('A' + random() % 3)), static_cast<int>(n),
                       "000000"});
    const std::vector<uint8_t> index = Block(lines);
    std::vector<uint8_t> wide;
    for (size_t n = 0; n < count; ++n) {
      const auto line = index.begin() + static_cast<std::ptrdiff_t>(n * kLine);
      // The record becomes 5 bytes of AlphaKey, 3 constant bytes, then pointer and zip field, 16
      // in all. Sorting on the first 8 bytes must give the order of the first 5, as the added ones
      // tie in each comparison.
      wide.insert(wide.end(), line, line + 5);
      wide.insert(wide.end(), {'#', '#', '#'});
      wide.insert(wide.end(), line + 5, line + 13);
    }
    ASSERT_EQ(SortLines(wide, 16, count, 0, 8), 0);
    std::vector<uint8_t> narrowed;
    for (size_t n = 0; n < count; ++n) {
      const auto line = wide.begin() + static_cast<std::ptrdiff_t>(n * 16);
      narrowed.insert(narrowed.end(), line, line + 5);
      // Skips the three constant bytes at 5 to 7, which restores the 13-byte line.
      narrowed.insert(narrowed.end(), line + 8, line + 16);
    }
    EXPECT_EQ(Tags(Lines(narrowed, count)), SortedTags(lines));
  }

  // 70000 lines, each told by its zip field, which the sort by AlphaKey
  // carries along.
  constexpr size_t kMany = 70000;
  std::vector<Line> lines;
  for (size_t n = 1; n <= kMany; ++n) {
    std::string alpha;
    const auto kind = random() % 5000;
    // Writes the kind in base 26 with the low digit first, as three letters: 27 gives "BBA". Since
    // 26 cubed is 17576, the 5000 kinds have different keys, and with 70000 lines there are about
    // 14 lines to a kind, so ties are plentiful.
    for (auto k = kind; alpha.size() < 3; k /= 26) alpha.push_back(static_cast<char>('A' + k % 26));
    lines.push_back({alpha, static_cast<int>(n & 0xFFFF), std::to_string(100000 + n)});
  }
  std::vector<uint8_t> block = Block(lines);
  ASSERT_EQ(SortLines(block, kLine, kMany, 0, 5), 0);
  std::vector<Line> reference = lines;
  ReferenceSort(reference, 1, kMany + 1, false);
  const std::vector<Line> sorted = Lines(block, kMany);
  ASSERT_EQ(sorted.size(), reference.size());
  size_t differ = 0;
  // Mismatches are summed and checked once, so a wrong order gives one failure and not thousands.
  for (size_t n = 0; n < kMany; ++n) differ += sorted[n].zip != reference[n].zip;
  EXPECT_EQ(differ, 0u);
}

TEST(SortLinesTest, RefusesWhatDoesNotFitTheBlock) {
  // The two keys are given out of order, so a sort that ran in spite of the refusal would change
  // the block.
  std::vector<uint8_t> block = Block(WithKeys({"B", "A"}));
  const std::vector<uint8_t> before = block;
  struct Case {
    size_t record, count, offset, width;
  };
  // The block has 26 bytes. In turn: three lines need 39; a key at 9 with width 5 ends at 14, past
  // the 13-byte line; an offset of 14 lies outside the line even with no width; a record size of
  // zero; and a key width of zero.
  for (Case c :
       {Case{13, 3, 0, 5}, Case{13, 2, 9, 5}, Case{13, 2, 14, 0}, Case{0, 2, 0, 0}, Case{13, 2, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.record << " " << c.count << " " << c.offset << " " << c.width);
    EXPECT_EQ(SortLines(block, c.record, c.count, c.offset, c.width), pc::err::kBadArgument);
    EXPECT_EQ(block, before);
  }
}

// --- the index ------------------------------------------------------------

class NameIndexTest : public ::testing::Test {
 protected:
  // Lines 1, 2, ... of the index, and LineCount.
  void Fill(const std::vector<std::string>& lines) {
    // Lines beyond the new ones keep what an earlier Fill wrote, and IndexOrder is not set here. A
    // test that fills the index again before sorting has to set IndexOrder itself, or SortIndex
    // may take the lines to be in order already.
    for (size_t i = 0; i < lines.size(); ++i) index.IndxWriteLin(static_cast<int>(i) + 1, lines[i]);
    index.LineCount = static_cast<int>(lines.size());
  }
  void FillAlpha(const std::vector<std::string>& alphas) {
    std::vector<std::string> lines;
    for (const std::string& a : alphas) lines.push_back(IndexLine(a, static_cast<int>(lines.size()) + 1));
    Fill(lines);
  }
  std::vector<int> Pointers() const {
    std::vector<int> pointers;
    for (int n = 1; n <= index.LineCount; ++n) pointers.push_back(index.ReadLinePointer(n));
    return pointers;
  }
  // Position 0 is the checkpoint recorded last, 1 the one before it.
  int Newest(int k = 0) const { return errors.CheckpointHistory[static_cast<size_t>(k)]; }

  // Declaration order matters: members are constructed from top to bottom, and each one here takes
  // references from those above it. They are destroyed in the reverse order.
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index{200, errors};
};

TEST_F(NameIndexTest, TheBlockHoldsTheCapacityAndALittleMore) {
  for (int capacity : {200, 1001, 4538}) {
    NameIndex sized(capacity, errors);
    SCOPED_TRACE(capacity);
    // At least capacity * 13 + 1000 bytes.
    EXPECT_GE(sized.LineRoom() * 13, capacity * 13 + 1000 - 12);
    EXPECT_EQ(sized.IndxReadLin(sized.LineRoom()), std::string(13, ' '));
    EXPECT_THROW(sized.IndxReadLin(sized.LineRoom() + 1), UnexpectedError);
  }
}

TEST_F(NameIndexTest, LineTransfers) {
  index.IndxWriteLin(1, IndexLine("ADAMS", 1, "10001"));
  index.IndxWriteLin(2, IndexLine("BAKER", 2, "20002"));
  index.IndxWriteLin(1, "XY");  // a shorter text replaces only its bytes
  EXPECT_EQ(index.IndxReadLin(1), "XYAMS" + PointerBytes(1) + "10001 ");
  index.IndxWriteLin(1, IndexLine("CLARK", 3, "30003") + "TOO LONG");
  EXPECT_EQ(index.IndxReadLin(1), IndexLine("CLARK", 3, "30003"));
  EXPECT_EQ(index.IndxReadLin(2), IndexLine("BAKER", 2, "20002"));  // its neighbour untouched

  EXPECT_EQ(index.ReadLineAlpha(2), "BAKER");
  EXPECT_EQ(index.ReadLineZip(2), "20002 ");
  // Covers both ends of the 16-bit range and values that need both bytes. The neighbouring fields
  // are read back each time to show that the write stays within bytes 5 and 6.
  for (int value : {1, -1, 300, -300, 32767, -32768, 0}) {
    index.WriteLinePointer(2, value);
    EXPECT_EQ(index.ReadLinePointer(2), value);
    EXPECT_EQ(index.ReadLineAlpha(2), "BAKER");
    EXPECT_EQ(index.ReadLineZip(2), "20002 ");
  }

  // Unlike IndxWriteLin, the field writers pad a short text: "DOE" over "BAKER" becomes "DOE  "
  // and not "DOEER". A long zip is cut to six bytes. The pointer is 0 afterwards because that was
  // the last value in the loop above.
  index.WriteLineAlpha(2, "DOE");
  index.WriteLineZip(2, "K1A0B1EXTRA");
  EXPECT_EQ(index.IndxReadLin(2), "DOE  " + PointerBytes(0) + "K1A0B1");
}

TEST_F(NameIndexTest, KeyWritesDropOnlyTheOrderTheyAffect) {
  struct Case {
    IndexOrder order_before;
    char write;  // 'a' alpha, 'z' zip, 'p' pointer
    IndexOrder order_after;
  };
  constexpr IndexOrder kNone = IndexOrder::kNone, kAlpha = IndexOrder::kAlpha, kZip = IndexOrder::kZip;
  for (Case c : {Case{kAlpha, 'a', kNone}, Case{kZip, 'a', kZip}, Case{kZip, 'z', kNone}, Case{kAlpha, 'z', kAlpha},
                 Case{kAlpha, 'p', kAlpha}, Case{kZip, 'p', kZip}, Case{kNone, 'a', kNone}}) {
    SCOPED_TRACE(::testing::Message() << c.order_before << c.write);
    // The order is set directly, whatever the lines hold, so the test sees just what each write
    // does to the flag. A write to the key that the index is sorted by resets it to kNone; writes
    // to the other key or the pointer leave it.
    index.IndexOrder = c.order_before;
    if (c.write == 'a') index.WriteLineAlpha(1, "ZED");
    if (c.write == 'z') index.WriteLineZip(1, "99999");
    if (c.write == 'p') index.WriteLinePointer(1, -4);
    EXPECT_EQ(index.IndexOrder, c.order_after);
  }
}

TEST_F(NameIndexTest, RoutinesRecordTheirCheckpoints) {
  FillAlpha({"ADAMS"});
  index.NameCount = 1;
  struct Case {
    const char* routine;
    std::function<void()> call;
    std::vector<int> newest;  // newest first
  };
  const Case cases[] = {
      {"WriteLineAlpha", [&] { index.WriteLineAlpha(1, "A"); }, {4042, 4041}},
      {"WriteLinePointer", [&] { index.WriteLinePointer(1, 1); }, {4042, 4043}},
      {"WriteLineZip", [&] { index.WriteLineZip(1, "1"); }, {4042, 4044}},
      {"IndxWriteLin", [&] { index.IndxWriteLin(1, "A"); }, {4042}},
      {"CountLive", [&] { index.CountLive(); }, {4001}},
      {"NextSelected", [&] { index.NextSelected(); }, {4005}},
      {"SortIndex in order",
       [&] {
         // With the wanted order equal to the present one SortIndex returns early, so its first
         // checkpoint is the one left as newest.
         index.WantedOrder = index.IndexOrder;
         index.SortIndex(SortingNotice(console));
       },
       {4037}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    // Checkpoint 1 serves as a marker. Finding it directly behind the expected numbers proves that
    // the routine recorded those and no others.
    errors.Checkpoint(1);
    c.call();
    for (size_t k = 0; k < c.newest.size(); ++k) EXPECT_EQ(Newest(static_cast<int>(k)), c.newest[k]);
    EXPECT_EQ(Newest(static_cast<int>(c.newest.size())), 1);
  }
}

// The lines in place: exactly the ones asked for, no checkpoint and no
// change of order; any line outside the block gives none of them and error 9.
TEST_F(NameIndexTest, LinesInPlaceAreTheLinesAskedForOrNone) {
  FillAlpha({"ADAMS", "BAKER", "CLARK"});
  index.IndexOrder = IndexOrder::kAlpha;
  errors.Checkpoint(1);
  std::span<uint8_t> lines = index.LinesInPlace(2, 2);
  ASSERT_EQ(lines.size(), 2 * kLine);
  EXPECT_EQ(std::string(lines.begin(), lines.end()), IndexLine("BAKER", 2) + IndexLine("CLARK", 3));
  lines[0] = 'Z';
  EXPECT_EQ(index.ReadLineAlpha(2), "ZAKER");
  EXPECT_EQ(std::as_const(index).LinesInPlace(1, 1).size(), kLine);
  EXPECT_EQ(index.LinesInPlace(index.LineRoom(), 1).size(), kLine);
  EXPECT_EQ(index.LinesInPlace(1, index.LineRoom()).size(), index.LineRoom() * kLine);
  EXPECT_EQ(index.LinesInPlace(2, 0).size(), 0u);
  EXPECT_EQ(Newest(), 1);
  EXPECT_EQ(index.IndexOrder, IndexOrder::kAlpha);

  errors.SetErrorMode("Trap", 4004);
  struct Case {
    int first, count;
  };
  // An empty range is accepted when its first line exists, as with (2, 0) above, but refused when
  // it starts one past the last line. A range that is partly inside is refused whole.
  for (Case c : {Case{0, 1}, Case{-1, 3}, Case{1, index.LineRoom() + 1}, Case{index.LineRoom(), 2},
                 Case{index.LineRoom() + 1, 0}, Case{2, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.first << " " << c.count);
    // In Trap mode the number stays in ErrFlag, so it is cleared before each call to show that
    // this call set it.
    errors.ErrFlag = 0;
    EXPECT_TRUE(index.LinesInPlace(c.first, c.count).empty());
    EXPECT_EQ(errors.ErrFlag, pc::err::kSubscript);
  }
  errors.SetErrorMode("Abort", 4004);
  EXPECT_THROW(std::as_const(index).LinesInPlace(0, 1), UnexpectedError);
}

TEST_F(NameIndexTest, LinesOutsideTheBlockAreError9AndTouchNothing) {
  FillAlpha({"ADAMS", "BAKER"});
  std::vector<std::string> before;
  // Reads the whole block, beyond LineCount as well, while the line numbers are still valid, for
  // the comparison at the end.
  for (int n = 1; n <= index.LineRoom(); ++n) before.push_back(index.IndxReadLin(n));
  index.IndexOrder = IndexOrder::kAlpha;

  errors.SetErrorMode("Trap", 4004);
  for (int n : {0, -1, index.LineRoom() + 1, 1 << 20}) {
    SCOPED_TRACE(n);
    struct Op {
      const char* name;
      std::function<void()> call;
    };
    // A refused read yields blanks of the field's width. For the pointer, two space bytes make
    // 0x2020, or 8224, a value that could pass for a real pointer, so callers must look at
    // ErrFlag.
    const Op ops[] = {
        {"read", [&] { EXPECT_EQ(index.IndxReadLin(n), std::string(13, ' ')); }},
        {"alpha", [&] { EXPECT_EQ(index.ReadLineAlpha(n), "     "); }},
        {"pointer", [&] { EXPECT_EQ(index.ReadLinePointer(n), 0x2020); }},
        {"write", [&] { index.IndxWriteLin(n, "ZZZZZZZZZZZZZ"); }},
        {"write alpha", [&] { index.WriteLineAlpha(n, "ZZZZZ"); }},
        {"write pointer", [&] { index.WriteLinePointer(n, -1); }},
        {"write zip", [&] { index.WriteLineZip(n, "ZZZZZZ"); }},
    };
    for (const Op& op : ops) {
      SCOPED_TRACE(op.name);
      errors.ErrFlag = 0;
      op.call();
      EXPECT_EQ(errors.ErrFlag, pc::err::kSubscript);
    }
  }
  EXPECT_EQ(index.IndexOrder, IndexOrder::kAlpha);  // a refused key write does not drop the order
  for (int n = 1; n <= index.LineRoom(); ++n)
    ASSERT_EQ(index.IndxReadLin(n), before[static_cast<size_t>(n) - 1]);

  errors.SetErrorMode("Abort", 4004);
  try {
    index.IndxWriteLin(0, "Z");
    FAIL();
  } catch (const UnexpectedError& e) {
    EXPECT_EQ(e.number, pc::err::kSubscript);
  }
}

TEST_F(NameIndexTest, RefusedArguments) {
  FillAlpha({"ADAMS"});
  const std::string line = index.IndxReadLin(1);
  errors.SetErrorMode("Trap", 4004);
  index.IndxWriteLin(1, "");
  EXPECT_EQ(errors.ErrFlag, pc::err::kBadArgument);
  errors.ErrFlag = 0;
  // These do not fit a signed 16-bit pointer. Cut to 16 bits, 70000 would silently become 4464, so
  // the write is refused and the line keeps its old pointer.
  for (int value : {32768, -32769, 70000}) {
    index.WriteLinePointer(1, value);
    EXPECT_EQ(errors.ErrFlag, pc::err::kOverflow) << value;
  }
  EXPECT_EQ(index.IndxReadLin(1), line);

  errors.ErrFlag = 0;
  // The order must stay kNone after the refusal; otherwise a later SortIndex would skip lines that
  // were never sorted.
  index.LineCount = index.LineRoom() + 1;  // more lines than the block holds
  index.WantedOrder = IndexOrder::kAlpha;
  index.SortIndex(SortingNotice(console));
  EXPECT_EQ(errors.ErrFlag, pc::err::kSubscript);
  EXPECT_EQ(index.IndexOrder, IndexOrder::kNone);
}

TEST_F(NameIndexTest, SortIndexByZipThenAlphabetically) {
  Fill({IndexLine("DOE", 1, "62704"), IndexLine("|DEL|", 2, "|DEL||"), IndexLine("ADAMS", 3, "M5V2T6"),
        IndexLine("BAKER", -4, "02110"), IndexLine("|DEL|", 5, "|DEL||")});
  index.NameCount = 3;
  console.ShowInMessageArea(8);  // a message standing from before

  index.WantedOrder = IndexOrder::kZip;
  index.SortIndex(SortingNotice(console));
  EXPECT_EQ(index.IndexOrder, IndexOrder::kZip);
  EXPECT_EQ(Pointers(), (std::vector<int>{-4, 1, 3, 5, 2}));
  // The sort leaves the message area empty, so message 8 does not come back once the sorting
  // notice is gone.
  EXPECT_EQ(console.MessageAreaScreen, 0);
  EXPECT_EQ(m.TextAt(21, 5, 30), std::string(30, ' '));

  index.WantedOrder = IndexOrder::kAlpha;
  index.SortIndex(SortingNotice(console));
  EXPECT_EQ(index.IndexOrder, IndexOrder::kAlpha);
  EXPECT_EQ(index.ReadLineAlpha(1), "ADAMS");
  EXPECT_EQ(index.ReadLineAlpha(2), "BAKER");
  EXPECT_EQ(index.ReadLineAlpha(3), "DOE  ");
  EXPECT_EQ(index.ReadLineAlpha(4), "|DEL|");
  EXPECT_EQ(index.ReadLineAlpha(5), "|DEL|");
  EXPECT_EQ(index.ReadLinePointer(2), -4);  // the selection mark travels with its line
  index.CountLive();
  EXPECT_EQ(index.NameCount, 3);
}

TEST_F(NameIndexTest, DeletedLinesStayBehindLiveKeysThatSortAboveThem) {
  // "\x99TZI" (an O with two dots) and "}" sort above "|DEL|" byte by byte.
  for (IndexOrder order : {IndexOrder::kAlpha, IndexOrder::kZip}) {
    SCOPED_TRACE(order);
    Fill({IndexLine("\x99TZI", 1, "\x99\x99\x99"), IndexLine("|DEL|", 2, "|DEL||"), IndexLine("ADAMS", 3, "12345"),
          IndexLine("}ZED", 4, "}}}"), IndexLine("|DEL|", 5, "|DEL||")});
    index.IndexOrder = IndexOrder::kNone;
    index.WantedOrder = order;
    index.SortIndex();
    const std::vector<int> pointers = Pointers();
    // '}' is 0x7D, just above '|' at 0x7C, and 0x99 is higher still. In plain byte order the
    // deleted lines would stand second and third, and CountLive, which drops deleted lines from
    // the end, would count 5 instead of 3.
    EXPECT_EQ(std::vector<int>(pointers.begin(), pointers.begin() + 3), (std::vector<int>{3, 4, 1}));
    EXPECT_EQ(index.ReadLineAlpha(4), "|DEL|");
    EXPECT_EQ(index.ReadLineAlpha(5), "|DEL|");
    index.CountLive();
    EXPECT_EQ(index.NameCount, 3);
  }
}

// Indexes as loading and editing leave them, sorted both ways: keys of one
// kind to many, deleted lines, selected lines (negative pointers), live keys
// above "|DEL|" and near it. Each ends as the steps order its lines, the
// deleted ones then behind every live one, each group keeping its order.
TEST_F(NameIndexTest, SortIndexGivesTheReferenceOrderOfAnyIndex) {
  NameIndex full(4538, errors);
  std::mt19937 random(1213);
  // "|DEL " differs from the deletion mark in its last byte alone and sorts just below it, so a
  // comparison of fewer than five bytes would treat a live line as deleted.
  const std::vector<std::string> alphas = {"ADAMS", "ADAM",    "BAKER", "|DEL ",
                                           "}ZED",  "\x99TZI", "SMITH", "A"};
  auto deleted = [](const Line& l) { return l.alpha == "|DEL|"; };
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const size_t count = random() % (trial % 10 == 0 ? 4539 : 300);
    // Every sixth trial has one kind and no deleted lines. Those trials have even numbers and so
    // sort by AlphaKey, which makes all their keys equal.
    const size_t kinds = trial % 6 == 0 ? 1 : 1 + random() % alphas.size();
    const bool zip = trial % 2 == 1;
    std::vector<Line> lines;
    for (size_t n = 1; n <= count; ++n) {
      // The size of the pointer is the line's number and the sign is its selection mark, so lines
      // with equal keys can still be told apart.
      const int pointer = static_cast<int>(n) * (random() % 4 == 0 ? -1 : 1);
      const bool gone = trial % 6 != 0 && random() % 5 == 0;
      lines.push_back({gone ? "|DEL|" : alphas[random() % kinds], pointer,
                       gone ? "|DEL||" : std::to_string(random() % (kinds * 3))});
    }
    for (size_t n = 0; n < count; ++n)
      full.IndxWriteLin(static_cast<int>(n) + 1, IndexLine(lines[n].alpha, lines[n].tag, lines[n].zip));
    full.LineCount = static_cast<int>(count);
    full.IndexOrder = IndexOrder::kNone;
    full.WantedOrder = zip ? IndexOrder::kZip : IndexOrder::kAlpha;
    full.SortIndex();

    ReferenceSort(lines, 1, count + 1, zip);
    // The deleted lines are moved after the sort and not during it. The partition must be stable,
    // because each group has to keep the order the sort's steps gave it.
    std::stable_partition(lines.begin(), lines.end(), [&](const Line& l) { return !deleted(l); });
    for (size_t n = 0; n < count; ++n)
      ASSERT_EQ(full.IndxReadLin(static_cast<int>(n) + 1),
                IndexLine(lines[n].alpha, lines[n].tag, lines[n].zip))
          << "line " << n + 1 << (zip ? " by ZIP" : " alphabetically");
    full.CountLive();
    EXPECT_EQ(full.NameCount,
              std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return !deleted(l); }));
  }
}

TEST_F(NameIndexTest, SortIndexInTheWantedOrderAlreadyDoesNothing) {
  FillAlpha({"ZED", "ADAMS"});
  console.ShowInMessageArea(8);
  // The lines are in fact out of order. SortIndex goes by IndexOrder and does not look at the
  // keys, which is why code that changes a key has to reset it.
  index.IndexOrder = IndexOrder::kAlpha;
  index.WantedOrder = IndexOrder::kAlpha;
  index.SortIndex(SortingNotice(console));
  EXPECT_EQ(Pointers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(console.MessageAreaScreen, 8);  // the standing message was not cleared
}

TEST_F(NameIndexTest, EmptyIndexSortsAndCountsToNothing) {
  FillAlpha({"ZED", "ADAMS"});
  index.LineCount = 0;
  index.WantedOrder = IndexOrder::kAlpha;
  index.SortIndex(SortingNotice(console));
  // The order is recorded even with no line to sort.
  EXPECT_EQ(index.IndexOrder, IndexOrder::kAlpha);
  EXPECT_EQ(index.ReadLineAlpha(1), "ZED  ");  // lines beyond LineCount are not sorted
  index.CountLive();
  EXPECT_EQ(index.NameCount, 0);
}

TEST_F(NameIndexTest, CountLiveDropsOnlyTheDeletedLinesAtTheEnd) {
  struct Case {
    std::vector<std::string> alphas;
    int live;
  };
  const Case cases[] = {
      {{"ADAMS", "|DEL|", "BAKER", "|DEL|", "|DEL|"}, 3},
      {{"|DEL|", "|DEL|"}, 0},
      {{"ADAMS", "BAKER"}, 2},
      {{"ADAMS", "|DEL "}, 2},  // only the whole mark counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.alphas));
    FillAlpha(c.alphas);
    // An impossible count, so that a CountLive that left NameCount alone would be noticed.
    index.NameCount = -7;
    index.CountLive();
    EXPECT_EQ(index.NameCount, c.live);
  }
}

TEST_F(NameIndexTest, NextSelectedWalksTheMarkedLinesUpToNameCount) {
  struct Case {
    std::vector<int> pointers;
    int name_count;
    std::vector<int> visits;  // lines given, then 0
  };
  const Case cases[] = {
      {{3, -4, 5, -6, -7}, 4, {2, 4, 0}},    // line 5 lies beyond NameCount
      {{3, -4, 5, -6, 0}, 5, {2, 4, 5, 0}},  // a zero pointer counts as marked
      {{1, 2, 3}, 3, {0}},
      {{}, 0, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pointers));
    std::vector<std::string> lines;
    for (int p : c.pointers) lines.push_back(IndexLine("NAME", p));
    Fill(lines);
    index.NameCount = c.name_count;
    index.CurrentLine = 0;
    std::vector<int> visits;
    do {
      index.NextSelected();
      // The limit of 10 visits ends the loop if NextSelected should ever fail to return to 0.
      visits.push_back(index.CurrentLine);
    } while (index.CurrentLine != 0 && visits.size() < 10);
    EXPECT_EQ(visits, c.visits);
  }
  // A CurrentLine already past NameCount ends the walk too.
  index.NameCount = 2;
  index.CurrentLine = 3;
  index.NextSelected();
  EXPECT_EQ(index.CurrentLine, 0);
}

TEST_F(NameIndexTest, LocateKeyExactAndNearest) {
  FillAlpha({"ADAMS", "BAKER", "BAKER", "CLARK", "DAVIS", "DAVIS", "EVANS"});
  struct Case {
    const char* key;
    int lines;
    int exact;
    int nearest;
  };
  const Case cases[] = {
      {"AAA", 7, 0, 1},                      // before line 1
      {"ADAMS", 7, 1, 1},                    // line 1
      {"A", 7, 1, 1},      {"AZ", 7, 0, 2},  // between 1 and 2
      {"BA", 7, 2, 2},                       // the first of equal lines
      {"BAKER", 7, 2, 2},  {"BAR", 7, 0, 4},   {"CLA", 7, 4, 4},
      {"CZ", 7, 0, 5},                          // between the middle line and the one after it
      {"DAVIS", 7, 5, 5},  {"E", 7, 7, 7},      // the last line
      {"EVANZ", 7, 0, 0},                       // beyond the last line: not found either way
      {"ZZ", 7, 0, 0},     {"DAVIS", 6, 5, 5},  // the last line searched, with its equal before it
      {"E", 6, 0, 0},                           // lines after line_count are not searched
      {"ADAMS", 1, 1, 1},  {"A", 1, 1, 1},     {"AAA", 1, 0, 1},
      {"B", 1, 0, 0},      {"ANY", 0, 0, 1},  // nothing to search: Nearest still gives line 1
      {"BAKERS", 7, 2, 2},                    // a longer key is cut to five
      {"BAK", 2, 2, 2},    {"BB", 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " over " << c.lines);
    EXPECT_EQ(index.LocateKey(c.key, LocateMode::kExact, c.lines), c.exact);
    EXPECT_EQ(index.LocateKey(c.key, LocateMode::kNearest, c.lines), c.nearest);
  }
}

TEST_F(NameIndexTest, LocateKeyFindsTheFirstLineAtOrAboveTheKey) {
  // On lines in ascending order: Exact gives the first equal line; Nearest
  // that line, or else the first line above the key; both give 0 above the
  // last line.
  std::mt19937 random(19);
  for (int trial = 0; trial < 300; ++trial) {
    int count = std::uniform_int_distribution<int>(1, 40)(random);
    std::vector<std::string> alphas;
    for (int n = 0; n < count; ++n)
      alphas.push_back(std::string(1, static_cast<char>('B' + random() % 6)) +
                       static_cast<char>('B' + random() % 3));
    // LocateKey depends on ascending lines, so they are sorted before they are written.
    std::sort(alphas.begin(), alphas.end());
    FillAlpha(alphas);
    // Line keys run from "BB" to "GD". "A" and "BA" lie below them all, "GE" and "H" above, and
    // the rest fall within the range, as one-letter prefixes or as full two-letter keys.
    for (std::string key : {"A", "B", "BC", "CB", "D", "DD", "E", "G", "H", "BA", "GE"}) {
      SCOPED_TRACE(::testing::Message() << trial << " " << key);
      int equal = 0;
      int above = 0;
      // Counting down lets the lowest matching line overwrite the higher ones. For lines BD, CB,
      // CB, CD and the key "CB", equal ends at 2 and above at 4, so both modes must give 2; for
      // "BA" equal stays 0 and above ends at 1.
      for (int n = count; n >= 1; --n) {
        std::string prefix = alphas[static_cast<size_t>(n) - 1].substr(0, key.size());
        if (prefix == key) equal = n;
        if (prefix > key) above = n;
      }
      int first = equal != 0 ? equal : above;
      EXPECT_EQ(index.LocateKey(key, LocateMode::kExact, count), equal);
      EXPECT_EQ(index.LocateKey(key, LocateMode::kNearest, count), first);
    }
  }
}

}  // namespace
}  // namespace orvanel
