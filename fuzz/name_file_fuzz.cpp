// Loading a name file of any bytes through the headless disk, as R does:
// the file loads (its stored index or one rebuilt) with every name record
// reached once, or is refused with its box; every name loaded can be read;
// rebuilt as the fix does, the index is the one a full scan of the records
// gives, and stored, it loads again as stored.

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "fuzz_input.h"
#include "namefile/name_file.h"
#include "pc/headless/headless_machine.h"
#include "reliability/index_check.h"
#include "reliability/name_file_scan.h"

namespace {

using namespace orvanel;

// Small enough that a file too big for the index is within reach.
constexpr int kCapacity = 200;

pc::HeadlessMachine& Machine() {
  static pc::HeadlessMachine machine;
  return machine;
}

struct Names {
  explicit Names(pc::HeadlessMachine& m) : errors(m.video), console(m.machine(), errors) {}
  ErrorState errors;
  Console console;
  NameIndex index{kCapacity, errors};
  NameFile names{Machine().disk, errors, index, console};

  void Retrieve(bool rebuild) {
    names.ClearNames();
    names.FileName = "A:NAMES.KIV";
    names.RetrieveFile(rebuild ? LoadMode::kRebuild : LoadMode::kLoad);
  }
};

std::string FileBytes(pc::HeadlessMachine& m) {
  std::ifstream in(m.PathOf("NAMES.KIV"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::HeadlessMachine& m = Machine();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(m.PathOf("NAMES.KIV"), std::ios::binary | std::ios::trunc) << bytes;
  const testing::ScannedFile scan = testing::ScanNameFile(bytes);
  const bool name_file = scan.record_1.size() == 256 && scan.record_1.compare(247, 7, "NAME1.1") == 0;

  Names loaded(m);
  loaded.Retrieve(false);
  NameFile& names = loaded.names;
  NameIndex& index = loaded.index;
  if (names.FileState == FileState::kNone) {
    const int box = loaded.console.MessageAreaScreen;
    FUZZ_CHECK(!name_file ? box == screen::kNotANameFile : box == screen::kTooBigForIndex);
    FUZZ_CHECK(index.NameCount == 0);
    return 0;
  }
  FUZZ_CHECK(name_file);
  if (names.FileState == FileState::kChanged) FUZZ_CHECK_NO_PROBLEM(testing::IndexProblem(index, scan));
  std::vector<bool> reached(scan.names.size() + 1, false);
  for (int n = 1; n <= index.LineCount; ++n) {
    const int pointer = index.ReadLinePointer(n);
    FUZZ_CHECK(pointer >= 1 && static_cast<size_t>(pointer) <= scan.names.size());
    FUZZ_CHECK(!reached[static_cast<size_t>(pointer)]);
    reached[static_cast<size_t>(pointer)] = true;
  }
  FUZZ_CHECK(static_cast<size_t>(index.LineCount) == scan.names.size());
  for (int n = 1; n <= index.NameCount; ++n) {
    index.CurrentLine = n;
    FUZZ_CHECK(names.FetchName(FetchOp::kCurrent).error == 0);
  }

  Names fixed(m);
  fixed.Retrieve(true);
  FUZZ_CHECK(fixed.names.FileState == FileState::kChanged);
  FUZZ_CHECK_NO_PROBLEM(testing::IndexProblem(fixed.index, scan));
  fixed.names.StoreFile();
  FUZZ_CHECK(fixed.names.FileState == FileState::kStored);
  Names again(m);
  again.Retrieve(false);
  FUZZ_CHECK(again.names.FileState == FileState::kStored);
  FUZZ_CHECK_NO_PROBLEM(testing::IndexProblem(again.index, testing::ScanNameFile(FileBytes(m))));
  return 0;
}
