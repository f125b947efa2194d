#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "namefile/name_file_fixture.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string Trimmed(std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// A session of edits and stores on a stored file of 40 names, stopped by a
// crash after each of its writes in turn. Whatever the point, the file
// loaded again must hold every name that was written, its index must lead
// to each of them with the keys their records carry, and record 1 must be
// exactly the bad-index mark or the start of a valid index of the records.
class CrashTest : public NameFileFixture {
 protected:
  struct Step {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> names_after;
  };

  void Start() {
    std::vector<std::string> records;
    std::vector<std::string> lines;
    for (int p = 1; p <= 40; ++p) records.push_back(NameRecordBytes(NumberedName(p, 40)));
    for (int p = 40; p >= 1; --p) {
      TestName n = NumberedName(p, 40);
      lines.push_back(StoredLine(p, n.alpha, n.zip));
    }
    WriteFileBytes(NameFileBytes(records, lines));
    Reopen();
    Retrieve();
    index->WantedOrder = IndexOrder::kAlpha;
  }

  // The live names in the file's records, read byte by byte.
  std::vector<std::string> NamesInFile() const {
    std::vector<std::string> found;
    const std::string bytes = FileBytes();
    for (size_t n = 2; n * 256 <= bytes.size(); ++n) {
      if ((n - 1) % 20 == 0) continue;  // an index block
      std::string name = bytes.substr((n - 1) * 256, 30);
      if (name.rfind("|DEL|", 0) != 0) found.push_back(Trimmed(name));
    }
    return Sorted(found);
  }
  // AlphaKey of the record of a pointer, read byte by byte.
  std::string AlphaInFile(int pointer) const { return Record(RecordOf(pointer)).substr(226, 5); }

  // Why the stored index in the file, read byte by byte, is not a valid
  // index of its records; empty when it is. Valid: every block from record
  // 1 on is whole and marked up to the first filler line, filler fills the
  // rest of that block, the lines are in AlphaKey order, and their pointers
  // are each name record of the file once, with the keys that record holds.
  std::string StoredIndexProblem() const {
    const std::string bytes = FileBytes();
    if (bytes.size() % 256 != 0) return "the file is not whole records";
    const size_t records = bytes.size() / 256;
    size_t name_records = 0;
    for (size_t n = 2; n <= records; ++n) name_records += (n - 1) % 20 != 0 ? 1 : 0;

    std::vector<std::string> lines;
    bool filler_seen = false;
    for (size_t block = 1; !filler_seen; block += 20) {
      if (block > records) return "block " + std::to_string(block) + " is missing";
      const std::string record = Record(static_cast<int>(block));
      if (record.substr(247, 7) != "NAME1.1") return "block " + std::to_string(block) + " has no marker";
      for (size_t i = 0; i < 19; ++i) {
        std::string line = record.substr(i * 13, 13);
        if (line.substr(2, 5) == "|||||") filler_seen = true;
        if (filler_seen && line != kStoredFiller) return "block " + std::to_string(block) + " ends in no filler";
        if (!filler_seen) lines.push_back(line);
      }
    }
    if (lines.size() != name_records)
      return std::to_string(lines.size()) + " lines for " + std::to_string(name_records) + " names";
    std::vector<bool> seen(name_records + 1, false);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      const std::string at = "line " + std::to_string(i + 1);
      if (i > 0 && line.substr(2, 5) < lines[i - 1].substr(2, 5)) return at + " is out of order";
      const int pointer =
          static_cast<int16_t>(static_cast<uint8_t>(line[0]) | static_cast<uint8_t>(line[1]) << 8);
      if (pointer < 1 || static_cast<size_t>(pointer) > name_records || seen[static_cast<size_t>(pointer)])
        return at + " has pointer " + std::to_string(pointer);
      seen[static_cast<size_t>(pointer)] = true;
      const std::string record = Record(RecordOf(pointer));
      const bool deleted = record.rfind("|DEL|", 0) == 0;
      if (line.substr(2, 5) != record.substr(226, 5)) return at + " has another AlphaKey than its record";
      // A rebuild lists a deleted name with the ZipKey "|DEL||".
      if (line.substr(7, 6) != record.substr(231, 6) && !(deleted && line.substr(7, 6) == "|DEL||"))
        return at + " has another ZipKey than its record";
    }
    return "";
  }

  std::vector<Step> Session() {
    std::vector<std::string> start;
    for (int p = 1; p <= 40; ++p) start.push_back(NumberedName(p, 40).name);
    auto with = [](std::vector<std::string> v, const std::string& name) {
      v.push_back(name);
      return Sorted(v);
    };
    auto without = [](std::vector<std::string> v, const std::string& name) {
      v.erase(std::find(v.begin(), v.end(), name));
      return Sorted(v);
    };
    start = Sorted(start);
    std::vector<std::string> one = with(start, "New One");
    std::vector<std::string> deleted = without(one, "Person KEYAB");  // line 2, pointer 39
    std::vector<std::string> two = with(deleted, "New Two");
    std::vector<std::string> three = with(two, "New Three");
    return {
        {"store a clean file", [&] { names->StoreFile(); }, start},
        {"phone only", [&] { EditLine(5, [](NameRecord& r) { r.Line(6) = "555-0000"; }); }, start},
        {"a key", [&] { EditLine(1, [](NameRecord& r) { r.Line(12) = "AAAAA"; }); }, start},
        {"add", [&] { Add({"New One", "", "NEWON", "00001 "}); }, one},
        {"delete", [&] { DeleteLine(2); }, deleted},
        {"add into the deleted record", [&] { Add({"New Two", "", "NEWTW", "00002 "}); }, two},
        {"store", [&] { names->StoreFile(); }, two},
        {"a key after the store", [&] { EditLine(3, [](NameRecord& r) { r.Line(12) = "ZZZZZ"; }); }, two},
        {"add after the store", [&] { Add({"New Three", "", "NEWTH", "00003 "}); }, three},
        {"store again", [&] { names->StoreFile(); }, three},
    };
  }
};

TEST_F(CrashTest, EveryNameWrittenSurvivesACrashAfterAnyWrite) {
  bool finished = false;
  for (int crash_after = 0; !finished; ++crash_after) {
    SCOPED_TRACE(::testing::Message() << "crash after " << crash_after << " writes");
    Start();
    std::vector<Step> session = Session();
    m.disk.CrashAfterWrites(crash_after);
    size_t done = 0;
    try {
      for (; done < session.size(); ++done) session[done].run();
      finished = true;
    } catch (const pc::SimulatedCrash&) {
    }
    m.disk.CrashAfterWrites(1 << 30);

    // The file holds the names of the steps done, and the step cut off has
    // either not changed it or changed it wholly (each step writes at most
    // one name record).
    const std::vector<std::string> in_file = NamesInFile();
    if (done < session.size()) {
      SCOPED_TRACE(session[done].what);
      const std::vector<std::string>& before = done == 0 ? session[0].names_after : session[done - 1].names_after;
      EXPECT_TRUE(in_file == before || in_file == session[done].names_after);
    } else {
      EXPECT_EQ(in_file, session.back().names_after);
    }

    // Record 1 is the bad-index mark exactly, or a valid index of what the
    // file holds.
    const std::string record_1 = Record(1);
    if (record_1 != BadIndexBytes()) {
      EXPECT_EQ(StoredIndexProblem(), "");
    }
    Reopen();
    Retrieve();
    ASSERT_NE(names->FileState, FileState::kNone);
    EXPECT_EQ(names->FileState, record_1 == BadIndexBytes() ? FileState::kChanged : FileState::kStored);
    // An index that loads as valid is not stale: each line carries the key
    // its record holds, and it leads to every name in the file.
    for (int n = 1; n <= index->LineCount; ++n)
      EXPECT_EQ(index->ReadLineAlpha(n), AlphaInFile(index->ReadLinePointer(n))) << "line " << n;
    EXPECT_EQ(Sorted(LiveNames()), in_file);
  }
}

}  // namespace
}  // namespace orvanel
