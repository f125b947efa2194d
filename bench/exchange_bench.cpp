// Reading a full index's worth of names (4538) in from a comma-separated
// file, and writing them out as one or as a name file copy (with and
// without deleting them afterwards), on the headless machine with a real
// temporary directory as drive A:. Beside them, their floors: reading the
// same bytes from the disk in the same pieces, and one write of the bytes
// the new file gets.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "files/ascii_name_file.h"
#include "files/read_names.h"
#include "files/write_names.h"
#include "namefile/keys.h"
#include "namefile/name_file.h"
#include "namefile/record_layout.h"
#include "pc/headless/headless_machine.h"
#include "selection/selection.h"

namespace orvanel {
namespace {

constexpr int kNames = 4538;

NameRecord Person(int n) {
  NameRecord record;
  record.Line(1) = "Person Number" + std::to_string(n);
  record.Line(2) = std::to_string(n) + " Main Street, Apt " + std::to_string(n % 40);
  record.Line(4) = "Springfield IL " + std::to_string(60000 + n);
  record.Line(6) = "555-" + std::to_string(1000 + n % 9000);
  record.Line(kAlphaKeySlot) = MakeAlphaKey(record);
  record.Line(kZipKeySlot) = MakeZipKey(record);
  return record;
}

std::string Csv() {
  std::string bytes;
  const LinesMap lines("1246");
  for (int n = 1; n <= kNames; ++n) bytes += EncodeAsciiName(Person(n), lines);
  return bytes;
}

struct Rig {
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index{kNames, errors};
  NameFile names{m.disk, errors, index, console};
  Selection selection{errors, console, index, names};
  NamesReader reader{m.machine(), errors, console, index, names};
  NamesWriter writer{m.machine(), errors, console, index, names, selection, [] {}};

  // A stored file of `count` names, loaded.
  void Load(int count) {
    names.FileName = "A:NAMES";
    errors.SetErrorMode("Trap", 4004);
    names.OpenNameFile();
    for (int p = 1; p <= count; ++p) {
      const NameRecord record = Person(p);
      names.buffer() = EncodeNameRecord(record);
      names.WriteRecord(FileRecordOf(p));
      index.WriteLineAlpha(p, record.Line(kAlphaKeySlot));
      index.WriteLinePointer(p, p);
      index.WriteLineZip(p, record.Line(kZipKeySlot));
    }
    errors.SetErrorMode("Abort", 4004);
    index.NameCount = index.LineCount = count;
    names.StoreFile();
  }
  void Type(const std::string& text) {
    m.keyboard.Type(text);
    m.keyboard.Push(pc::CharKey(13));
  }
};

void WriteFile(pc::HeadlessMachine& m, const std::string& name, const std::string& bytes) {
  pc::FileId file = 0;
  m.disk.Open(name, pc::OpenMode::kOutput, &file);
  m.disk.WriteAt(file, 0, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  m.disk.Close(file);
}

void BM_ReadNamesIn(benchmark::State& state) {
  const std::string csv = Csv();
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    rig->Load(0);
    WriteFile(rig->m, "A:IN.CSV", csv);
    rig->Type("IN.CSV");
    rig->Type("A");
    rig->Type("1246");
    state.ResumeTiming();
    rig->reader.ReadNamesIn();
    state.PauseTiming();
    if (rig->index.NameCount != kNames) state.SkipWithError("not every name was read");
    rig.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadNamesIn)->Unit(benchmark::kMillisecond);

// The floor: the same bytes read from the disk in pieces of the same size.
void BM_ReadFloor(benchmark::State& state) {
  const std::string csv = Csv();
  pc::HeadlessMachine m;
  WriteFile(m, "A:IN.CSV", csv);
  std::vector<uint8_t> piece(16384);
  for (auto _ : state) {
    pc::FileId file = 0;
    m.disk.Open("A:IN.CSV", pc::OpenMode::kInput, &file);
    size_t got = 0;
    uint64_t offset = 0;
    do {
      m.disk.ReadAt(file, offset, piece, &got);
      offset += got;
    } while (got > 0);
    m.disk.Close(file);
    benchmark::DoNotOptimize(offset);
  }
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);

// Arg: 0 plain text, 1 name file copy, 2 name file copy and DELETE AFTER.
void BM_WriteNamesOut(benchmark::State& state) {
  const int how = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    rig->Load(kNames);
    rig->Type("OUT");
    rig->Type(how == 0 ? "A" : "K");
    rig->Type("Y");
    if (how == 0) rig->Type("1246");
    rig->Type(how == 2 ? "Y" : "N");
    state.ResumeTiming();
    rig->writer.WriteNamesOut();
    state.PauseTiming();
    if (rig->index.NameCount != (how == 2 ? 0 : kNames)) state.SkipWithError("names not as expected");
    rig.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteNamesOut)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor: the plain-text file written in one go.
void BM_WriteFloor(benchmark::State& state) {
  const std::string csv = Csv();
  pc::HeadlessMachine m;
  for (auto _ : state) WriteFile(m, "A:OUT", csv);
}
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanel
