#pragma once

// What the benchmarks share: the sizes they run at, timing of the part that
// is measured only (set-up excluded), and the floor beside each operation:
// the same bytes read or written in one go, or std::sort of the same lines,
// timed in the same process so that their ratio is a counter.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/disk.h"
#include "pc/headless/headless_machine.h"

namespace orvanel::bench {

// The sizes every name benchmark runs at: a small list, a middling one and
// a full index.
inline void NameCounts(benchmark::internal::Benchmark* b) {
  for (int count : {100, 1000, 4538}) b->Arg(count);
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

using Clock = std::chrono::steady_clock;

inline double SecondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The mean time of the floor, from runs totalling at least 50 ms (and at
// least five).
inline double FloorSeconds(const std::function<void()>& floor) {
  double total = 0;
  int runs = 0;
  while (runs < 5 || total < 0.05) {
    total += SecondsOf(floor);
    ++runs;
  }
  return total / runs;
}

// Runs the benchmark: `arrange` before each run, untimed; `measured` timed.
// Returns the mean time of a run in seconds.
inline double MeasureRuns(benchmark::State& state, const std::function<void()>& arrange,
                          const std::function<void()>& measured) {
  double total = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    if (arrange) arrange();
    const double seconds = SecondsOf(measured);
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  return runs == 0 ? 0.0 : total / static_cast<double>(runs);
}

// Times the floor and sets the counters floor_ms and ratio (the mean time
// of a run over the floor's).
inline void SetRatio(benchmark::State& state, double mean_seconds, const std::function<void()>& floor) {
  const double floor_seconds = FloorSeconds(floor);
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["ratio"] = mean_seconds / floor_seconds;
}

// MeasureRuns, then SetRatio with the floor.
inline void Measure(benchmark::State& state, const std::function<void()>& arrange,
                    const std::function<void()>& measured, const std::function<void()>& floor) {
  const double mean = MeasureRuns(state, arrange, measured);
  if (mean > 0) SetRatio(state, mean, floor);
}

// A floor of its own, as a benchmark beside the operation's.
inline void MeasureFloor(benchmark::State& state, const std::function<void()>& floor) {
  for (auto _ : state) state.SetIterationTime(SecondsOf(floor));
}

inline std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A file of the machine's disk made to hold exactly these bytes.
inline void WriteDiskFile(pc::Disk& disk, std::string_view name, std::string_view bytes) {
  pc::FileId file = 0;
  disk.Open(name, pc::OpenMode::kOutput, &file);
  disk.WriteAt(file, 0, BytesOf(bytes));
  disk.Close(file);
}

// Floor: the whole file read with one call.
inline void ReadWhole(pc::Disk& disk, std::string_view name) {
  pc::FileId file = 0;
  disk.Open(name, pc::OpenMode::kInput, &file);
  uint64_t length = 0;
  disk.Length(file, &length);
  std::vector<uint8_t> bytes(length);
  size_t got = 0;
  disk.ReadAt(file, 0, bytes, &got);
  disk.Close(file);
  benchmark::DoNotOptimize(bytes.data());
}

// Floor: the bytes written to a new file with one call.
inline void WriteWhole(pc::Disk& disk, std::string_view name, std::string_view bytes) {
  WriteDiskFile(disk, name, bytes);
}

}  // namespace orvanel::bench
