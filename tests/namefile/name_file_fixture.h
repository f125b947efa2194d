#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "namefile/file_bytes.h"
#include "namefile/name_file.h"
#include "pc/headless/headless_machine.h"

namespace orvanel::testing {

// The name file routines of one program on a headless machine: drive A: is
// a temporary directory behind the fault-injecting disk, and the loaded file
// is A:NAMES.KIV unless a test says otherwise.
class NameFileFixture : public ::testing::Test {
 protected:
  static constexpr int kCapacity = 4538;

  explicit NameFileFixture(int capacity = kCapacity) { Reopen(capacity); }

  // A fresh program's name file routines over the same disk, as after a
  // restart: nothing in memory, the file closed.
  void Reopen(int capacity = kCapacity) {
    names.reset();
    index = std::make_unique<NameIndex>(capacity, errors);
    names = std::make_unique<NameFile>(m.disk, errors, *index, console);
    names->FileName = "A:NAMES.KIV";
  }

  std::string FileBytes(const std::string& file = "NAMES.KIV") const {
    std::ifstream in(m.PathOf(file), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFileBytes(std::string_view bytes, const std::string& file = "NAMES.KIV") const {
    std::ofstream(m.PathOf(file), std::ios::binary) << bytes;
  }
  std::string Record(int n) const { return FileBytes().substr(static_cast<size_t>(n - 1) * 256, 256); }

  // As C does: a new, empty file.
  void Create() {
    names->ClearNames();
    ASSERT_EQ(names->RetrieveFile(LoadMode::kCreate), FileState::kStored);
  }
  // As R does, once the file has been found (or as the fix does).
  void Retrieve(const std::string& file = "A:NAMES.KIV", LoadMode mode = LoadMode::kLoad) {
    names->ClearNames();
    names->FileName = file;
    names->RetrieveFile(mode);
  }
  // As the editor leaves a new name: keys as given. WriteName's answer.
  int Add(const TestName& n) {
    SetRecord(n);
    return names->WriteName(WriteKind::kAdd);
  }
  void SetRecord(const TestName& n) {
    NameRecord& r = names->CurrentRecord;
    r.Clear();
    r.Line(1) = n.name;
    r.Line(4) = n.add3;
    r.Line(6) = n.phone;
    r.Line(12) = n.alpha;
    r.Line(13) = n.zip;
  }
  // Reads the name at the line into CurrentRecord.
  void FetchLine(int line) {
    index->CurrentLine = line;
    names->FetchName(FetchOp::kCurrent);
  }
  // Rewrites the name at the line with the changes made by `edit`.
  template <typename Edit>
  int EditLine(int line, Edit edit) {
    FetchLine(line);
    edit(names->CurrentRecord);
    return names->WriteName(WriteKind::kChange);
  }
  void DeleteLine(int line) {
    FetchLine(line);
    names->WriteName(WriteKind::kDelete);
  }

  // The AlphaKeys of lines 1 ... count.
  std::vector<std::string> Alphas(int count) const {
    std::vector<std::string> alphas;
    for (int n = 1; n <= count; ++n) alphas.push_back(index->ReadLineAlpha(n));
    return alphas;
  }
  std::vector<std::string> LiveAlphas() const { return Alphas(index->NameCount); }
  // The names of the live lines, as fetched, without trailing blanks.
  std::vector<std::string> LiveNames() {
    std::vector<std::string> found;
    for (int n = 1; n <= index->NameCount; ++n) {
      FetchLine(n);
      std::string name = names->CurrentRecord.Line(1);
      found.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return found;
  }
  int Newest(int k = 0) const { return errors.CheckpointHistory[static_cast<size_t>(k)]; }
  size_t Tones() const { return m.speaker.tones.size(); }
  std::string At(int row, int column, size_t length) const {
    return m.TextAt(row, column, static_cast<int>(length));
  }
  int Writes() const { return m.disk.Count(pc::FaultyDisk::Op::kWrite); }
  int Syncs() const { return m.disk.Count(pc::FaultyDisk::Op::kSync); }

  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  std::unique_ptr<NameIndex> index;
  std::unique_ptr<NameFile> names;
};

}  // namespace orvanel::testing
