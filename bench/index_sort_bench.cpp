// SortLines on an index of 100, 1000 and 4538 lines, by AlphaKey and by
// ZipKey, from the generated people's keys (random order), the same keys
// sorted, keys of only ten kinds, and keys all equal; beside std::sort of
// the same 13-byte lines by the same key.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "namefile/name_index.h"
#include "support/name_generator.h"

namespace orvanel {
namespace {

constexpr size_t kLine = NameIndex::kLineSize;

enum Shape { kRandom, kSorted, kTenKinds, kAllEqual };
constexpr const char* kShapes[] = {"random", "sorted", "ten kinds", "all equal"};

struct Key {
  size_t offset;
  size_t width;
};
constexpr Key kAlpha{0, 5};
constexpr Key kZip{7, 6};

// The people's index lines in file order, their keys shaped.
std::vector<uint8_t> MakeLines(int count, Shape shape, Key key) {
  const std::vector<NameRecord> people = testing::GeneratedNames(count);
  std::vector<uint8_t> block;
  for (size_t n = 0; n < people.size(); ++n) {
    auto pointer = static_cast<uint16_t>(n + 1);
    std::string line = people[n].Line(kAlphaKeySlot) + static_cast<char>(pointer & 0xFF) +
                       static_cast<char>(pointer >> 8) + people[n].Line(kZipKeySlot);
    if (shape == kTenKinds)
      line.replace(key.offset, key.width, std::string(key.width, static_cast<char>('A' + n % 10)));
    if (shape == kAllEqual) line.replace(key.offset, key.width, std::string(key.width, 'K'));
    block.insert(block.end(), line.begin(), line.end());
  }
  if (shape == kSorted) SortLines(block, kLine, people.size(), key.offset, key.width);
  return block;
}

struct Line {
  std::array<uint8_t, kLine> bytes;
};

void BM_SortLines(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto shape = static_cast<Shape>(state.range(1));
  const Key key = state.range(2) == 1 ? kZip : kAlpha;
  const std::vector<uint8_t> original = MakeLines(count, shape, key);
  std::vector<uint8_t> lines;

  std::vector<Line> floor_lines(static_cast<size_t>(count));
  std::vector<Line> floor_original(static_cast<size_t>(count));
  std::memcpy(floor_original.data(), original.data(), original.size());
  auto floor = [&] {
    floor_lines = floor_original;
    std::sort(floor_lines.begin(), floor_lines.end(), [&key](const Line& a, const Line& b) {
      return std::memcmp(a.bytes.data() + key.offset, b.bytes.data() + key.offset, key.width) < 0;
    });
    benchmark::DoNotOptimize(floor_lines.data());
  };
  // Both copy the lines first, as both sort in place.
  bench::Measure(
      state, nullptr,
      [&] {
        lines = original;
        benchmark::DoNotOptimize(SortLines(lines, kLine, static_cast<size_t>(count), key.offset, key.width));
        benchmark::ClobberMemory();
      },
      floor);
  state.SetLabel(std::string(kShapes[shape]) + (state.range(2) == 1 ? " by ZIP" : " alphabetically"));
}

BENCHMARK(BM_SortLines)
    ->ArgsProduct({{100, 1000, 4538}, {kRandom, kSorted, kTenKinds, kAllEqual}, {0, 1}})
    ->ArgNames({"names", "shape", "zip"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvanel
