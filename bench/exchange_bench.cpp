// Reading 100, 1000 and 4538 names in from a comma-separated file, and
// writing them out as one or as a name file copy (with and without deleting
// them afterwards), on the headless machine with a real temporary directory
// as drive A:. Beside each, its floor: the source read with one call and
// the file the operation leaves written with one call.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "console/console.h"
#include "files/ascii_name_file.h"
#include "files/read_names.h"
#include "files/write_names.h"
#include "namefile/name_file.h"
#include "namefile/record_layout.h"
#include "pc/headless/headless_machine.h"
#include "selection/selection.h"
#include "support/name_generator.h"

namespace orvanel {
namespace {

std::string Csv(int count) {
  std::string bytes;
  const LinesMap lines("1246");
  for (const NameRecord& person : testing::GeneratedNames(count)) bytes += EncodeAsciiName(person, lines);
  return bytes;
}

struct Rig {
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index{4538, errors};
  NameFile names{m.disk, errors, index, console};
  Context context{m.machine(), errors, console, index, names};
  Selection selection{context};
  NamesReader reader{context};
  NamesWriter writer{context, selection, [] {}};

  // A stored file of `count` names, loaded.
  void Load(int count) {
    bench::WriteDiskFile(m.disk, "A:NAMES", testing::GeneratedNameFile(testing::GeneratedNames(count), true));
    names.FileName = "A:NAMES";
    names.RetrieveFile(LoadMode::kLoad);
  }
  void Type(const std::string& text) {
    m.keyboard.Type(text);
    m.keyboard.Push(pc::CharKey(13));
  }
  std::string FileBytes(std::string_view name) const {
    std::ifstream in(m.PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

void BM_ReadNamesIn(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string csv = Csv(count);
  std::unique_ptr<Rig> rig;
  const double mean = bench::MeasureRuns(
      state,
      [&] {
        rig = std::make_unique<Rig>();
        rig->Load(0);
        bench::WriteDiskFile(rig->m.disk, "A:IN.CSV", csv);
        rig->Type("IN.CSV");
        rig->Type("A");
        rig->Type("1246");
      },
      [&] { rig->reader.ReadNamesIn(); });
  if (rig->index.NameCount != count) state.SkipWithError("not every name was read");
  // The floor: the source read at once, the name file it gave written at once.
  const std::string written = rig->FileBytes("NAMES");
  bench::SetRatio(state, mean, [&] {
    bench::ReadWhole(rig->m.disk, "A:IN.CSV");
    bench::WriteWhole(rig->m.disk, "A:FLOOR", written);
  });
}
BENCHMARK(BM_ReadNamesIn)->Apply(bench::NameCounts);

// Second argument: 0 plain text, 1 name file copy, 2 name file copy and
// DELETE AFTER, 3 vCards.
void BM_WriteNamesOut(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int how = static_cast<int>(state.range(1));
  std::unique_ptr<Rig> rig;
  const double mean = bench::MeasureRuns(
      state,
      [&] {
        rig = std::make_unique<Rig>();
        rig->Load(count);
        rig->Type("OUT");
        rig->Type(how == 0 ? "A" : how == 3 ? "V" : "K");
        rig->Type("Y");
        if (how == 0) rig->Type("1246");
        rig->Type(how == 2 ? "Y" : "N");
      },
      [&] { rig->writer.WriteNamesOut(); });
  if (rig->index.NameCount != (how == 2 ? 0 : count)) state.SkipWithError("names not as expected");
  // The floor: the new file written at once.
  const std::string written = rig->FileBytes("OUT");
  bench::SetRatio(state, mean, [&] { bench::WriteWhole(rig->m.disk, "A:FLOOR", written); });
  static const char* const kHow[] = {"plain text", "name file copy", "copy and delete after", "vCards"};
  state.SetLabel(kHow[how]);
}
BENCHMARK(BM_WriteNamesOut)
    ->ArgsProduct({{100, 1000, 4538}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanel
