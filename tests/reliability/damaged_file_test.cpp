#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "namefile/file_bytes.h"
#include "namefile/name_file_fixture.h"
#include "reliability/name_file_scan.h"
#include "reliability/session.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// A small stored file of two index blocks: 21 live names and one deleted,
// pointers 1-22 in records 2-20 and 22-24, the stored index in records 1
// and 21.
constexpr int kLive = 21;
constexpr int kPointers = 22;

std::string SmallStoredFile() {
  std::vector<std::string> records;
  std::vector<std::string> lines;
  for (int p = 1; p <= kLive; ++p) records.push_back(NameRecordBytes(NumberedName(p, kLive)));
  records.push_back(DeletedRecordBytes(NumberedName(1, kLive)));
  for (int p = kLive; p >= 1; --p) {
    const TestName n = NumberedName(p, kLive);
    lines.push_back(StoredLine(p, n.alpha, n.zip));
  }
  lines.push_back(StoredLine(kPointers, "|DEL|", "|DEL| "));
  return NameFileBytes(records, lines);
}

// One way of damaging the file.
struct Variant {
  std::string what;
  std::string bytes;
};

std::vector<Variant> Truncations(const std::string& file) {
  std::vector<Variant> variants;
  for (size_t length = 0; length < file.size(); ++length)
    variants.push_back({"cut to " + std::to_string(length) + " bytes", file.substr(0, length)});
  return variants;
}

// Each byte of the index blocks changed in three ways: its lowest bit, its
// highest bit, every bit.
std::vector<Variant> Flips(const std::string& file) {
  std::vector<Variant> variants;
  for (size_t block : {size_t{0}, size_t{20}}) {
    for (size_t at = block * kBytesPerRecord; at < (block + 1) * kBytesPerRecord; ++at) {
      for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
        std::string bytes = file;
        bytes[at] = static_cast<char>(static_cast<uint8_t>(bytes[at]) ^ mask);
        variants.push_back({"byte " + std::to_string(at) + " ^ " + std::to_string(mask), bytes});
      }
    }
  }
  return variants;
}

// The byte offset of stored line n (from 1).
size_t LineOffset(int n) {
  const int block = (n - 1) / 19;
  return static_cast<size_t>(block) * 20 * kBytesPerRecord + static_cast<size_t>((n - 1) % 19) * 13;
}

// Each stored line's pointer set to every kind of impossible value: none,
// negative (a selection mark that must never be stored), another line's,
// the record numbers of index blocks, past the last record, the extremes.
std::vector<Variant> Pointers(const std::string& file) {
  std::vector<Variant> variants;
  for (int n = 1; n <= kPointers; ++n) {
    const int other = StoredPointer(file.substr(LineOffset(n == 1 ? 2 : 1), 2));
    for (int pointer :
         {0, -1, -kPointers, -32768, other, 1, 21, 41, kPointers + 1, kPointers + 2, 1000, 32767}) {
      std::string bytes = file;
      bytes.replace(LineOffset(n), 2, PointerBytes(pointer));
      if (bytes == file) continue;  // the line's own pointer
      variants.push_back({"line " + std::to_string(n) + " pointer " + std::to_string(pointer), bytes});
    }
  }
  return variants;
}

class DamagedFileTest : public NameFileFixture {
 protected:
  struct Outcomes {
    int loaded = 0, rebuilt = 0, refused = 0, stale_keys = 0;
    int Total() const { return loaded + rebuilt + refused; }
  };

  // Loads the damaged file. It is refused with its box exactly when it is
  // no name file (too short for record 1, or no marker in it); otherwise it
  // loads, its stored index or one rebuilt, with every name record it holds
  // reached by exactly one line. Rebuilt as the fix does, the index is the
  // one a full scan of the records gives.
  void Check(const Variant& variant, Outcomes* outcomes) {
    SCOPED_TRACE(variant.what);
    WriteFileBytes(variant.bytes);
    const ScannedFile scan = ScanNameFile(variant.bytes);
    const bool name_file =
        scan.record_1.size() == kBytesPerRecord && scan.record_1.substr(247, 7) == "NAME1.1";
    Reopen();
    Retrieve();
    if (!name_file) {
      EXPECT_EQ(names->FileState, FileState::kNone);
      EXPECT_EQ(console.MessageAreaScreen, screen::kNotANameFile);
      EXPECT_EQ(index->NameCount, 0);
      ++outcomes->refused;
      return;
    }
    ASSERT_NE(names->FileState, FileState::kNone) << "a name file was refused";
    if (names->FileState == FileState::kStored) {
      ++outcomes->loaded;
      std::set<int> reached;
      bool stale = false;
      for (int n = 1; n <= index->LineCount; ++n) {
        const int pointer = index->ReadLinePointer(n);
        ASSERT_TRUE(pointer >= 1 && pointer <= static_cast<int>(scan.names.size()))
            << "line " << n << ": " << pointer;
        EXPECT_TRUE(reached.insert(pointer).second) << "line " << n << " repeats pointer " << pointer;
        const ScannedName& name = scan.names[static_cast<size_t>(pointer) - 1];
        stale = stale || index->ReadLineAlpha(n) != name.Alpha() ||
                (!name.Deleted() && index->ReadLineZip(n) != name.Zip());
      }
      EXPECT_EQ(reached.size(), scan.names.size()) << "a name record is out of reach";
      // A changed key byte looks like any other key; the names are all
      // reached, and the fix takes the keys from the records again.
      outcomes->stale_keys += stale ? 1 : 0;
    } else {
      ++outcomes->rebuilt;
      EXPECT_EQ(IndexProblem(*index, scan), "");
    }
    Retrieve("A:NAMES.KIV", LoadMode::kRebuild);
    EXPECT_EQ(IndexProblem(*index, scan), "");
  }

  void CheckAll(const char* kind, const std::vector<Variant>& variants) {
    Outcomes outcomes;
    for (const Variant& variant : variants) {
      Check(variant, &outcomes);
      if (HasFatalFailure()) return;
    }
    std::cout << "[ variants ] " << kind << ": " << outcomes.Total() << " (" << outcomes.loaded << " loaded, "
              << outcomes.stale_keys << " of them with a key changed, " << outcomes.rebuilt << " rebuilt, "
              << outcomes.refused << " refused)\n";
    RecordProperty("variants", outcomes.Total());
    EXPECT_EQ(outcomes.Total(), static_cast<int>(variants.size()));
  }
};

TEST_F(DamagedFileTest, TheFileIsSoundToStartWith) {
  const std::string file = SmallStoredFile();
  ASSERT_EQ(file.size(), 24 * kBytesPerRecord);
  ASSERT_EQ(StoredIndexProblem(file), "");
  WriteFileBytes(file);
  Retrieve();
  EXPECT_EQ(names->FileState, FileState::kStored);
  EXPECT_EQ(index->NameCount, kLive);
  EXPECT_EQ(IndexProblem(*index, ScanNameFile(file)), "");
}

TEST_F(DamagedFileTest, CutAtEveryLength) {
  const std::vector<Variant> variants = Truncations(SmallStoredFile());
  ASSERT_EQ(variants.size(), 24 * kBytesPerRecord);
  CheckAll("cut", variants);
}

TEST_F(DamagedFileTest, EveryByteOfTheIndexBlocksChanged) {
  const std::vector<Variant> variants = Flips(SmallStoredFile());
  ASSERT_EQ(variants.size(), 2 * kBytesPerRecord * 3);
  CheckAll("index bytes changed", variants);
}

TEST_F(DamagedFileTest, EveryStoredPointerImpossible) {
  const std::vector<Variant> variants = Pointers(SmallStoredFile());
  // Less the two lines whose own pointers, 1 and 21, are in the list.
  ASSERT_EQ(variants.size(), static_cast<size_t>(kPointers) * 12 - 2);
  CheckAll("pointers", variants);
}

}  // namespace
}  // namespace orvanel
