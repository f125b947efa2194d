#include "namefile/record_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "namefile/name_file_fixture.h"
#include "pc/error_numbers.h"
#include "pc/headless/headless_machine.h"
#include "support/name_generator.h"

namespace orvanel {
namespace {

using Op = pc::FaultyDisk::Op;
using Order = RecordReader::Order;

// A file of numbered records (each filled with its number's low byte) and
// `torn` bytes of one more, as a write cut off leaves it.
class RecordReaderTest : public ::testing::Test {
 protected:
  void Make(int records, size_t torn = 0) {
    std::string bytes;
    for (int n = 1; n <= records; ++n) bytes += std::string(kRecordSize, static_cast<char>(n & 0xFF));
    bytes += std::string(torn, 'T');
    std::ofstream(m.PathOf("F"), std::ios::binary) << bytes;
    ASSERT_EQ(m.disk.Open("A:F", pc::OpenMode::kRandom, &file), 0);
  }
  int Reads() const { return m.disk.Count(Op::kRead); }
  // The record's fill byte, or -1 for no record.
  int Fill(RecordReader& reader, int n, int* error = nullptr) {
    const uint8_t* record = nullptr;
    int got = reader.Get(n, &record);
    if (error != nullptr) *error = got;
    if (record == nullptr) return -1;
    for (size_t b = 1; b < kRecordSize; ++b)
      if (record[b] != record[0]) return -2;
    return record[0];
  }

  pc::HeadlessMachine m;
  pc::FileId file = 0;
};

TEST_F(RecordReaderTest, AscendingPiecesDoubleFromOneRecordToTheLargest) {
  const int records = 2 * RecordReader::kLargestPiece + 100;
  Make(records);
  RecordReader reader(m.disk, file, Order::kAscending);
  const int before = Reads();
  std::vector<int> reads_at;  // the reads made by the time record n was had
  for (int n = 1; n <= records; ++n) {
    ASSERT_EQ(Fill(reader, n), n & 0xFF) << n;
    reads_at.push_back(Reads() - before);
  }
  // 1, 2, 4, ... 128 records, then pieces of 256.
  EXPECT_EQ(reads_at[0], 1);
  EXPECT_EQ(reads_at[1], 2);
  EXPECT_EQ(reads_at[2], 2);
  EXPECT_EQ(reads_at[3], 3);
  EXPECT_EQ(reads_at[254], 8);
  EXPECT_EQ(reads_at[255], 9);
  EXPECT_EQ(reads_at[255 + 255], 9);
  EXPECT_EQ(reads_at[255 + 256], 10);
  EXPECT_EQ(Fill(reader, records + 1), -1);
  EXPECT_EQ(Fill(reader, records + 50), -1);
  // The last piece came short: the end is known without another read.
  EXPECT_EQ(Reads() - before, 10);
}

TEST_F(RecordReaderTest, RecordsSkippedOverAreNotRead) {
  Make(200);
  RecordReader reader(m.disk, file, Order::kAscending);
  EXPECT_EQ(Fill(reader, 1), 1);
  EXPECT_EQ(Fill(reader, 21), 21);  // a new piece of two from 21
  EXPECT_EQ(Fill(reader, 22), 22);
  EXPECT_EQ(Fill(reader, 41), 41);
  EXPECT_EQ(Reads(), 3);
}

// A record cut short by the end of the file is no record, in either order.
TEST_F(RecordReaderTest, ATornLastRecordIsNoRecord) {
  for (Order order : {Order::kAscending, Order::kAny}) {
    SCOPED_TRACE(order == Order::kAscending ? "ascending" : "any order");
    m.disk.Close(file);
    Make(3, 100);
    RecordReader reader(m.disk, file, order);
    EXPECT_EQ(Fill(reader, 3), 3);
    EXPECT_EQ(Fill(reader, 4), -1);
    EXPECT_EQ(Fill(reader, 5), -1);
  }
}

TEST_F(RecordReaderTest, AFailedReadIsGivenAndTriedAgain) {
  Make(600);
  for (Order order : {Order::kAscending, Order::kAny}) {
    SCOPED_TRACE(order == Order::kAscending ? "ascending" : "any order");
    RecordReader reader(m.disk, file, order);
    m.disk.FailNth(Op::kRead, 1, pc::err::kDiskMedia);
    int error = 0;
    EXPECT_EQ(Fill(reader, 300, &error), -1);
    EXPECT_EQ(error, pc::err::kDiskMedia);
    EXPECT_EQ(Fill(reader, 300, &error), 300 & 0xFF);
    EXPECT_EQ(error, 0);
  }
  RecordReader reader(m.disk, file, Order::kAny);
  int error = 0;
  EXPECT_EQ(Fill(reader, 0, &error), -1);
  EXPECT_EQ(error, pc::err::kBadRecordNumber);
}

// In any order, the window foretold is read in file order, a span at a
// time, and only it is kept: a record outside it is read with a window of
// its own, which gives up the one before.
TEST_F(RecordReaderTest, AnyOrderKeepsTheWindowForetold) {
  constexpr int kSpan = RecordReader::kSpan;
  Make(3 * kSpan + 10);
  std::vector<int> order;  // across the whole file, out of order
  for (int n = 0; n < RecordReader::kWindow + 40; ++n) order.push_back(1 + (n * 97) % (3 * kSpan + 10));
  int foretold_for = 0;
  RecordReader reader(m.disk, file, Order::kAny, [&](int n, int most, std::vector<int>* records) {
    foretold_for = n;
    EXPECT_EQ(most, RecordReader::kWindow);
    EXPECT_TRUE(records->empty());
    // More than was asked for: the rest is not read.
    for (size_t k = 0; k < order.size(); ++k)
      if (order[k] == n) records->assign(order.begin() + static_cast<std::ptrdiff_t>(k), order.end());
  });
  const int before = Reads();
  for (int k = 0; k < RecordReader::kWindow; ++k) {
    const int n = order[static_cast<size_t>(k)];
    ASSERT_EQ(Fill(reader, n), n & 0xFF) << n;
  }
  EXPECT_EQ(foretold_for, order[0]);
  // The window of kWindow records from the first: the file in four spans.
  EXPECT_EQ(Reads() - before, 4);
  EXPECT_EQ(reader.Held(order[RecordReader::kWindow]), nullptr);
  EXPECT_EQ(reader.Held(2), nullptr);  // never foretold
  EXPECT_EQ(Fill(reader, 2), 2);
  EXPECT_EQ(foretold_for, 2);
  EXPECT_EQ(reader.Held(order[0]), nullptr);
  EXPECT_EQ(Reads() - before, 5);
}

// A reader holds as many records as its window, wherever they lie: a
// span the window takes whole and one it takes a few records of are read
// alike, one read each, and every record comes whole and in its place.
TEST_F(RecordReaderTest, AnyOrderWindowOfAnySize) {
  constexpr int kSpan = RecordReader::kSpan;
  Make(4 * kSpan);
  // The second span whole, a few records of the first and third ones, the
  // fourth whole again, out of order.
  std::vector<int> order;
  for (int n = kSpan + 1; n <= 2 * kSpan; ++n) order.push_back(n);
  for (int n : {2 * kSpan + 7, 5, 3, 2 * kSpan + 200}) order.push_back(n);
  for (int n = 4 * kSpan; n > 3 * kSpan; --n) order.push_back(n);
  for (int window : {1, 3, kSpan + 2, RecordReader::kWindow * 4, RecordReader::kWindow * 8}) {
    SCOPED_TRACE(window);
    RecordReader reader(
        m.disk, file, Order::kAny,
        [&](int n, int most, std::vector<int>* records) {
          EXPECT_EQ(most, window);
          const auto from = std::find(order.begin(), order.end(), n);
          records->assign(from, order.end());
        },
        window);
    const int before = Reads();
    for (size_t k = 0; k < order.size(); ++k) {
      ASSERT_EQ(Fill(reader, order[k]), order[k] & 0xFF) << order[k];
      // The window foretold from the first record holds the rest of it.
      if (k == 0) {
        const size_t held = std::min(order.size(), static_cast<size_t>(window));
        for (size_t later = 1; later < order.size(); ++later)
          EXPECT_EQ(reader.Held(order[later]) != nullptr, later < held) << order[later];
      }
    }
    // A window of them all: one read a span.
    if (static_cast<size_t>(window) >= order.size()) {
      EXPECT_EQ(Reads() - before, 4);
    }
  }
}

// Without a foretelling, the records from the one asked for on. Where the
// file ended is known without another read.
TEST_F(RecordReaderTest, AnyOrderUnforetoldReadsOnFromTheRecord) {
  Make(3 * RecordReader::kSpan);
  RecordReader reader(m.disk, file, Order::kAny);
  const int before = Reads();
  // Records 700 ... 768 of the third span, and nothing of the fourth.
  for (int n : {700, 701, 768, 703}) EXPECT_EQ(Fill(reader, n), n & 0xFF) << n;
  EXPECT_EQ(Fill(reader, 769), -1);
  EXPECT_EQ(Fill(reader, 2000), -1);
  EXPECT_EQ(Reads() - before, 2);
  // 3 ... 258 in two spans; 700 on again in one.
  for (int n : {3, 257, 700}) EXPECT_EQ(Fill(reader, n), n & 0xFF) << n;
  EXPECT_EQ(Reads() - before, 5);
}

// Held gives a record exactly when Get would give it without reading, and
// reads nothing itself.
TEST_F(RecordReaderTest, HeldIsWhatGetGivesWithoutReading) {
  Make(600, 100);
  for (Order order : {Order::kAscending, Order::kAny}) {
    SCOPED_TRACE(order == Order::kAscending ? "ascending" : "any order");
    RecordReader reader(m.disk, file, order);
    const uint8_t* none = nullptr;
    for (int n = -1; n <= 602; ++n) {
      EXPECT_EQ(reader.Held(n), nullptr) << n;
      EXPECT_EQ(reader.HeldRun(n, &none), 0) << n;
    }
    for (int asked : {1, 2, 4, 40, 300, 301, 520, 600}) {
      const uint8_t* record = nullptr;
      ASSERT_EQ(reader.Get(asked, &record), 0);
      EXPECT_EQ(reader.Held(asked), record) << asked;
      int held = 0;
      for (int n = -1; n <= 602; ++n) {
        const int reads = Reads();
        const uint8_t* found = reader.Held(n);
        EXPECT_EQ(Reads(), reads);
        if (found == nullptr) continue;
        ++held;
        const uint8_t* got = nullptr;
        EXPECT_EQ(reader.Get(n, &got), 0);
        EXPECT_EQ(got, found) << n;
        EXPECT_EQ(Reads(), reads) << n;
        // The run from n: the records held after it, and no more.
        const uint8_t* run = nullptr;
        const int length = reader.HeldRun(n, &run);
        ASSERT_GE(length, 1);
        EXPECT_EQ(run, found);
        EXPECT_EQ(reader.Held(n + length - 1), run + static_cast<size_t>(length - 1) * kRecordSize) << n;
        if (order == Order::kAscending) {
          EXPECT_EQ(reader.Held(n + length), nullptr) << n;
        }
      }
      EXPECT_GE(held, 1);
    }
    // The torn record 601 is never held.
    EXPECT_EQ(reader.Held(601), nullptr);
  }
}

// The loops that load a whole file read it in few pieces, and load exactly
// what the file holds.
class LoadingTest : public testing::NameFileFixture {};

TEST_F(LoadingTest, AFullFileLoadsInFewReads) {
  const std::vector<NameRecord> people = testing::GeneratedNames(4538);
  std::vector<std::string> lines;
  for (int p = 1; p <= 4538; ++p) {
    const NameRecord& person = people[static_cast<size_t>(p - 1)];
    lines.push_back(person.Line(12) + testing::PointerBytes(p) + person.Line(13));
  }
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "stored index" : "rebuilt index");
    Reopen();
    WriteFileBytes(testing::GeneratedNameFile(people, stored));
    const int before = m.disk.Count(Op::kRead);
    Retrieve();
    EXPECT_EQ(names->FileState, stored ? FileState::kStored : FileState::kChanged);
    EXPECT_LT(m.disk.Count(Op::kRead) - before, 40);
    ASSERT_EQ(index->NameCount, 4538);
    // The stored lines as they were written, or the records' own lines
    // sorted: the same set in alphabetical order either way.
    std::vector<std::string> loaded;
    for (int n = 1; n <= 4538; ++n) loaded.push_back(index->IndxReadLin(n));
    for (size_t n = 1; n < loaded.size(); ++n) ASSERT_LE(loaded[n - 1].substr(0, 5), loaded[n].substr(0, 5));
    std::vector<std::string> sorted_loaded = loaded, sorted_lines = lines;
    std::sort(sorted_loaded.begin(), sorted_loaded.end());
    std::sort(sorted_lines.begin(), sorted_lines.end());
    EXPECT_EQ(sorted_loaded, sorted_lines);
    EXPECT_EQ(At(23, 15, 16), "   4538 RECORDS ");
  }
}

// A print run's reads: every name in ZIP order from a few pieces, each name
// as FetchName gives it without reading ahead, and nothing read from a piece
// once the file has been written.
TEST_F(LoadingTest, ReadingAheadGivesTheSameNamesInFewReads) {
  const std::vector<NameRecord> people = testing::GeneratedNames(1000);
  WriteFileBytes(testing::GeneratedNameFile(people, true));
  Retrieve();
  ASSERT_EQ(index->NameCount, 1000);
  index->WantedOrder = IndexOrder::kZip;
  index->SortIndex();
  std::vector<NameRecord> one_by_one;
  for (int line = 1; line <= 1000; ++line) {
    FetchLine(line);
    one_by_one.push_back(names->CurrentRecord);
  }
  {
    NameFile::ReadingAhead reading_ahead(*names);
    const int before = m.disk.Count(Op::kRead);
    for (int line = 1; line <= 1000; ++line) {
      FetchLine(line);
      ASSERT_EQ(names->CurrentRecord, one_by_one[static_cast<size_t>(line - 1)]) << line;
    }
    // Four windows of 256 names, each read from the file (1000 names and
    // their index blocks, 1053 records) in five spans.
    EXPECT_LE(m.disk.Count(Op::kRead) - before, 20);

    EditLine(1, [](NameRecord& r) { r.Line(6) = "555-0000"; });
    const int after_write = m.disk.Count(Op::kRead);
    FetchLine(1);
    EXPECT_EQ(names->CurrentRecord.Line(6), testing::Field("555-0000", 25));
    EXPECT_EQ(m.disk.Count(Op::kRead), after_write + 1);
  }
  // Over: each name is read from the file again.
  const int before = m.disk.Count(Op::kRead);
  FetchLine(2);
  FetchLine(3);
  EXPECT_EQ(m.disk.Count(Op::kRead), before + 2);
}

}  // namespace
}  // namespace orvanel
