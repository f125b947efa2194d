// Loading a name file (its stored index, or an index rebuilt from the
// records), storing the index, and searching by surname, at 100, 1000 and
// 4538 names on the headless machine with a real temporary directory as
// drive A:. Beside each, its floor: the whole file read with one call, the
// index blocks written with one call and synced once, and a binary search of
// the same lines with one read of the record found.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "console/console.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/headless/headless_machine.h"
#include "support/name_generator.h"

namespace orvanel {
namespace {

constexpr std::string_view kFile = "A:NAMES";

struct Rig {
  explicit Rig(int count, bool stored) : people(testing::GeneratedNames(count)) {
    bench::WriteDiskFile(m.disk, kFile, testing::GeneratedNameFile(people, stored));
  }
  // Drops what is loaded and loads the file again.
  void Retrieve() {
    names.CloseNameFile();
    names.ClearNames();
    names.FileName = std::string(kFile);
    names.RetrieveFile(LoadMode::kLoad);
  }
  void Check(benchmark::State& state) const {
    if (index.NameCount != static_cast<int>(people.size())) state.SkipWithError("not every name was loaded");
  }

  std::vector<NameRecord> people;
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index{4538, errors};
  NameFile names{m.disk, errors, index, console};
};

void BM_RetrieveStored(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), true);
  bench::Measure(
      state, nullptr, [&] { rig.Retrieve(); }, [&] { bench::ReadWhole(rig.m.disk, kFile); });
  rig.Check(state);
}
BENCHMARK(BM_RetrieveStored)->Apply(bench::NameCounts);

// Beside the read alone (ratio) and beside the read and std::sort of the
// index's lines by AlphaKey (ratio_sort): a rebuild must sort.
void BM_RetrieveRebuilding(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), false);
  const double mean = bench::MeasureRuns(state, nullptr, [&] { rig.Retrieve(); });
  rig.Check(state);
  bench::SetRatio(state, mean, [&] { bench::ReadWhole(rig.m.disk, kFile); });
  struct Line {
    std::array<uint8_t, NameIndex::kLineSize> bytes;
  };
  std::vector<Line> lines(static_cast<size_t>(rig.index.LineCount));
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string text = rig.index.IndxReadLin(static_cast<int>(n) + 1);
    std::memcpy(lines[n].bytes.data(), text.data(), NameIndex::kLineSize);
  }
  std::vector<Line> sorting;
  const double read_and_sort = bench::FloorSeconds([&] {
    bench::ReadWhole(rig.m.disk, kFile);
    sorting = lines;
    std::sort(sorting.begin(), sorting.end(), [](const Line& a, const Line& b) {
      return std::memcmp(a.bytes.data(), b.bytes.data(), 5) < 0;
    });
  });
  state.counters["ratio_sort"] = mean / read_and_sort;
}
BENCHMARK(BM_RetrieveRebuilding)->Apply(bench::NameCounts);

void BM_ReadFloor(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), true);
  bench::MeasureFloor(state, [&] { bench::ReadWhole(rig.m.disk, kFile); });
}
BENCHMARK(BM_ReadFloor)->Apply(bench::NameCounts);

// The blocks a store of the loaded index writes, one after the other.
std::string StoredBlocks(Rig& rig) {
  std::string blocks;
  for (int k = 0; k * kLinesPerBlock <= rig.index.LineCount; ++k) {
    std::vector<std::string> lines;
    for (int n = k * kLinesPerBlock + 1; n <= std::min(rig.index.LineCount, (k + 1) * kLinesPerBlock); ++n)
      lines.push_back(rig.index.IndxReadLin(n));
    const RecordBytes block = EncodeIndexBlock(lines);
    blocks.append(reinterpret_cast<const char*>(block.data()), block.size());
  }
  return blocks;
}

// One write of the bytes, made durable.
void WriteAndSync(pc::Disk& disk, std::string_view name, std::string_view bytes) {
  pc::FileId file = 0;
  disk.Open(name, pc::OpenMode::kOutput, &file);
  disk.WriteAt(file, 0, bench::BytesOf(bytes));
  disk.Sync(file);
  disk.Close(file);
}

// A store after a name was changed: record 1 already marked.
void BM_Store(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), true);
  rig.Retrieve();
  const std::string blocks = StoredBlocks(rig);
  bench::Measure(
      state, [&] { rig.names.IndexDirty = 3; }, [&] { rig.names.StoreFile(); },
      [&] { WriteAndSync(rig.m.disk, "A:BLOCKS", blocks); });
  if (rig.names.FileState != FileState::kStored) state.SkipWithError("the store failed");
}
BENCHMARK(BM_Store)->Apply(bench::NameCounts);

void BM_StoreFloor(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), true);
  rig.Retrieve();
  const std::string blocks = StoredBlocks(rig);
  bench::MeasureFloor(state, [&] { WriteAndSync(rig.m.disk, "A:BLOCKS", blocks); });
}
BENCHMARK(BM_StoreFloor)->Apply(bench::NameCounts);

// The first three letters of the surnames of every 10th person, as a user
// would look them up.
std::vector<std::string> SearchKeys(const Rig& rig) {
  std::vector<std::string> keys;
  for (size_t n = 0; n < rig.people.size(); n += std::max<size_t>(1, rig.people.size() / 100))
    keys.push_back(rig.people[n].Line(kAlphaKeySlot).substr(0, 3));
  return keys;
}

// Finds for every key, each reading the name found.
void BM_Search(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)), true);
  rig.Retrieve();
  const std::vector<std::string> keys = SearchKeys(rig);
  state.SetLabel(std::to_string(keys.size()) + " finds");

  // The floor: a binary search of the same lines and a read of the record.
  struct Line {
    std::array<uint8_t, NameIndex::kLineSize> bytes;
  };
  std::vector<Line> lines(static_cast<size_t>(rig.index.NameCount));
  for (int n = 1; n <= rig.index.NameCount; ++n) {
    const std::string text = rig.index.IndxReadLin(n);
    std::memcpy(lines[static_cast<size_t>(n - 1)].bytes.data(), text.data(), NameIndex::kLineSize);
  }
  pc::FileId file = 0;
  rig.m.disk.Open(kFile, pc::OpenMode::kInput, &file);
  auto floor = [&] {
    for (const std::string& key : keys) {
      auto found =
          std::lower_bound(lines.begin(), lines.end(), key, [](const Line& line, const std::string& k) {
            return std::memcmp(line.bytes.data(), k.data(), k.size()) < 0;
          });
      const int pointer = found->bytes[5] | (found->bytes[6] << 8);
      RecordBytes record;
      size_t got = 0;
      rig.m.disk.ReadAt(file, static_cast<uint64_t>(FileRecordOf(pointer) - 1) * kRecordSize, record, &got);
      benchmark::DoNotOptimize(record.data());
    }
  };
  bench::Measure(
      state, nullptr,
      [&] {
        for (const std::string& key : keys) rig.names.FetchName(FetchOp::kFind, key);
      },
      floor);
  rig.m.disk.Close(file);
}
BENCHMARK(BM_Search)->Apply(bench::NameCounts);

}  // namespace
}  // namespace orvanel
