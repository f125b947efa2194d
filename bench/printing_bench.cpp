// Mailing labels three across and form letters, for every one of 100, 1000
// and 4538 names in ZIP order, to the printer file of the host printer, as
// a user prints them: the set-up accepted as it stands and N at the print
// prompt. Beside each, its floor: the name file read with one call and the
// printed bytes written with one call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "console/console.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/headless/headless_machine.h"
#include "pc/host_printer.h"
#include "printing/labels.h"
#include "printing/letters.h"
#include "printing/print_control.h"
#include "selection/selection.h"
#include "support/name_generator.h"

namespace orvanel {
namespace {

constexpr std::string_view kFile = "A:NAMES";

constexpr std::string_view kLetter =
    "DATE\r\n"
    "\r\n"
    "BLANK\r\n"
    "BLANK\r\n"
    "BLANK\r\n"
    "\r\n"
    "Dear BLANK,\r\n"
    "\r\n"
    "Thank you for your order of last month. Your card is in the post, and\r\n"
    "the catalogue for the new season will follow it within the week.\r\n"
    "\r\n"
    "Yours sincerely,\r\n"
    "\r\n"
    "The Mail Room\r\n";

struct Rig {
  explicit Rig(int count) : people(testing::GeneratedNames(count)) {
    bench::WriteDiskFile(m.disk, kFile, testing::GeneratedNameFile(people, true));
    bench::WriteDiskFile(m.disk, "A:LETTER.TXT", kLetter);
    names.FileName = std::string(kFile);
    names.RetrieveFile(LoadMode::kLoad);
    namespace l = label_entry;
    for (auto [entry, text] : {std::pair{l::kZipOrder, "Y"},
                               {l::kLines, "1234"},
                               {l::kSets, "1"},
                               {l::kHeight, "6"},
                               {l::kAcross, "3"},
                               {l::kWidth, "27"},
                               {l::kMargin, "0"}})
      labels.LabelSetup[entry] = text;
    namespace t = letter_entry;
    for (auto [entry, text] : {std::pair{t::kZipOrder, "Y"},
                               {t::kLines, "1235"},
                               {t::kLetter, "A:LETTER.TXT"},
                               {t::kMargin, "5"},
                               {t::kFormFeed, "Y"}})
      letters.LetterSetup[entry] = text;
  }

  // An empty printer file, and the keys that accept the set-up and print
  // every name non-stop.
  void Arrange(int entries) {
    printer.EndJob();
    std::filesystem::remove(printer_path);
    for (int n = 0; n < entries; ++n) m.keyboard.Push(pc::CharKey(13));
    m.keyboard.Push(pc::CharKey('N'));
  }
  std::string Printed() const {
    std::ifstream in(printer_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::vector<NameRecord> people;
  pc::HeadlessMachine m;
  std::string printer_path = m.PathOf("PRINTER.TXT");
  pc::HostPrinter printer{printer_path};
  pc::Machine machine{m.video, m.keyboard, m.speaker, m.clock, printer, m.disk, m.memory};
  ErrorState errors{m.video};
  Console console{machine, errors};
  NameIndex index{4538, errors};
  NameFile names{m.disk, errors, index, console};
  Context context{machine, errors, console, index, names};
  Selection selection{context};
  PrintControl print{machine, errors, console};
  LabelPrinter labels{context, selection, print, [] {}};
  LetterPrinter letters{context, selection, print, [] {}};
};

// The bytes written to a new file one line at a time (a write at each line
// feed and form feed), as the host printer must.
void WriteByLines(pc::Disk& disk, std::string_view name, std::string_view bytes) {
  pc::FileId file = 0;
  disk.Open(name, pc::OpenMode::kOutput, &file);
  uint64_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\n\f", at);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    disk.WriteAt(file, at, bench::BytesOf(bytes.substr(at, end - at)));
    at = end;
  }
  disk.Close(file);
}

// Every name read as a print run reads it: in ZIP order, the record of each.
void FetchEveryName(Rig& rig) {
  rig.index.WantedOrder = IndexOrder::kZip;
  rig.index.SortIndex();
  NameFile::ReadingAhead reading_ahead(rig.names);
  for (int line = 1; line <= rig.index.NameCount; ++line) {
    rig.index.CurrentLine = line;
    rig.names.FetchName(FetchOp::kCurrent);
  }
}

// Runs the printing function over the names, then its floors: ratio is to
// the name file read and the bytes printed written, each with one call;
// ratio_fetch to the names fetched as a print run fetches them and the bytes
// written with one call; ratio_lines to the file read with one call and the
// bytes written with one call a line, which the printer's rule costs.
template <typename Print>
void PrintEveryName(benchmark::State& state, int entries, Print print, size_t form_feeds) {
  Rig rig(static_cast<int>(state.range(0)));
  const double mean = bench::MeasureRuns(
      state, [&] { rig.Arrange(entries); }, [&] { print(rig); });
  const std::string printed = rig.Printed();
  if (rig.m.keyboard.Waiting() != 0 || printed.empty() ||
      static_cast<size_t>(std::count(printed.begin(), printed.end(), '\f')) != form_feeds)
    state.SkipWithError("not every name was printed");
  state.counters["bytes"] = static_cast<double>(printed.size());
  bench::SetRatio(state, mean, [&] {
    bench::ReadWhole(rig.m.disk, kFile);
    bench::WriteWhole(rig.m.disk, "A:FLOOR.TXT", printed);
  });
  const double fetch = bench::FloorSeconds([&] {
    FetchEveryName(rig);
    bench::WriteWhole(rig.m.disk, "A:FLOOR.TXT", printed);
  });
  state.counters["ratio_fetch"] = mean / fetch;
  const double lines = bench::FloorSeconds([&] {
    bench::ReadWhole(rig.m.disk, kFile);
    WriteByLines(rig.m.disk, "A:FLOOR.TXT", printed);
  });
  state.counters["ratio_lines"] = mean / lines;
}

void BM_LabelsThreeAcross(benchmark::State& state) {
  PrintEveryName(
      state, 9, [](Rig& rig) { rig.labels.PrintLabels(); }, 0);
}
BENCHMARK(BM_LabelsThreeAcross)->Apply(bench::NameCounts);

void BM_Letters(benchmark::State& state) {
  PrintEveryName(
      state, 7, [](Rig& rig) { rig.letters.PrintLetters(); }, static_cast<size_t>(state.range(0)));
}
BENCHMARK(BM_Letters)->Apply(bench::NameCounts);

}  // namespace
}  // namespace orvanel
