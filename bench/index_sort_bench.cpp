// SortLines on a full index (4538 lines) by AlphaKey and by ZipKey, from
// keys in random order, already sorted, reversed, and all equal.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "namefile/name_index.h"

namespace orvanel {
namespace {

constexpr size_t kLines = 4538;
constexpr size_t kLine = NameIndex::kLineSize;

enum Shape { kRandom, kSorted, kReversed, kAllEqual };

// Lines whose AlphaKey (bytes 0-4) and ZipKey (bytes 7-12) follow the shape.
std::vector<uint8_t> MakeLines(Shape shape) {
  std::mt19937 random(4538);
  std::vector<uint8_t> block;
  block.reserve(kLines * kLine);
  for (size_t n = 0; n < kLines; ++n) {
    size_t rank = 0;
    switch (shape) {
      case kRandom:
        rank = random() % 100000;
        break;
      case kSorted:
        rank = n;
        break;
      case kReversed:
        rank = kLines - n;
        break;
      case kAllEqual:
        rank = 0;
        break;
    }
    std::string alpha = "K" + std::to_string(10000 + rank).substr(1);  // 5 bytes
    std::string zip = std::to_string(100000 + rank);                   // 6 bytes
    auto pointer = static_cast<uint16_t>(n + 1);
    std::string line = alpha + static_cast<char>(pointer & 0xFF) + static_cast<char>(pointer >> 8) + zip;
    block.insert(block.end(), line.begin(), line.end());
  }
  return block;
}

void BM_SortLines(benchmark::State& state) {
  auto shape = static_cast<Shape>(state.range(0));
  bool zip = state.range(1) == 1;
  const std::vector<uint8_t> original = MakeLines(shape);
  std::vector<uint8_t> lines;
  for (auto _ : state) {
    state.PauseTiming();
    lines = original;
    state.ResumeTiming();
    benchmark::DoNotOptimize(SortLines(lines, kLine, kLines, zip ? 7 : 0, zip ? 6 : 5));
    benchmark::ClobberMemory();
  }
  static const char* const kShapes[] = {"random", "sorted", "reversed", "all-equal"};
  state.SetLabel(std::string(kShapes[shape]) + (zip ? " by ZIP" : " alphabetically"));
}

BENCHMARK(BM_SortLines)
    ->ArgsProduct({{kRandom, kSorted, kReversed, kAllEqual}, {0, 1}})
    ->ArgNames({"shape", "zip"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvanel
