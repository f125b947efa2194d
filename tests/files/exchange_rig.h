#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/text.h"
#include "files/read_names.h"
#include "files/write_names.h"
#include "namefile/keys.h"
#include "namefile/record_layout.h"
#include "pc/headless/headless_machine.h"
#include "selection/selection.h"
#include "support/keys.h"
#include "support/name_writer.h"

namespace orvanel::testing {

// The lines 1 to 9 of a name, trailing blanks removed; fewer lines are
// empty ones.
using Lines = std::vector<std::string>;

inline NameRecord RecordOf(const Lines& lines) {
  NameRecord record;
  for (size_t n = 0; n < lines.size(); ++n) record.Line(static_cast<int>(n) + 1) = lines[n];
  record.Line(kAlphaKeySlot) = MakeAlphaKey(record);
  record.Line(kZipKeySlot) = MakeZipKey(record);
  return record;
}

inline Lines LinesOf(const NameRecord& record) {
  Lines lines;
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n) lines.emplace_back(TrimTrailingBlanks(record.Line(n)));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Reading in and writing out with everything below them, on a headless
// machine whose drive A: is a temporary directory.
class ExchangeRig {
 public:
  explicit ExchangeRig(int capacity = 4538) : index(capacity, errors) {}

  // Writes the people to a name file with a stored index and loads it as a
  // retrieve leaves it: alphabetical, nothing selected, FileState 1.
  void Load(const std::vector<Lines>& people, const std::string& file = "A:NAMES") {
    if (names.IsOpen()) names.CloseNameFile();
    names.ClearNames();
    std::vector<NameRecord> records;
    for (const Lines& person : people) records.push_back(RecordOf(person));
    ASSERT_NO_FATAL_FAILURE(WriteNames(names, index, errors, file, records));
    index.IndexOrder = IndexOrder::kNone;
    names.StoreFile();
    ASSERT_EQ(names.FileState, FileState::kStored);
    index.CurrentLine = 1;
    console.ShowInMessageArea(screen::kNone);
    m.speaker.tones.clear();
  }

  // The live names of the loaded file in index order, as read from it.
  std::vector<Lines> Names() {
    std::vector<Lines> all;
    const int current = index.CurrentLine;
    for (int line = 1; line <= index.NameCount; ++line) {
      index.CurrentLine = line;
      names.FetchName(FetchOp::kCurrent);
      EXPECT_EQ(errors.ErrFlag, 0);
      all.push_back(LinesOf(names.CurrentRecord));
    }
    index.CurrentLine = current;
    return all;
  }

  // Every live line 1 ... NameCount holds a live name's keys and its own
  // pointer, the deleted lines follow, and the marks agree with the count.
  void ExpectIndexSound() {
    int selected = 0;
    std::vector<int> pointers;
    for (int line = 1; line <= index.LineCount; ++line) {
      const bool live = line <= index.NameCount;
      EXPECT_EQ(index.ReadLineAlpha(line) == kDeletedKey, !live) << "line " << line;
      pointers.push_back(std::abs(index.ReadLinePointer(line)));
      if (live && index.ReadLinePointer(line) < 0) ++selected;
    }
    std::sort(pointers.begin(), pointers.end());
    EXPECT_EQ(std::adjacent_find(pointers.begin(), pointers.end()), pointers.end()) << "a pointer used twice";
    EXPECT_EQ(index.SelectedCount, selected);
  }

  void MakeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(m.PathOf(name), std::ios::binary) << bytes;
  }
  std::string FileOnDisk(const std::string& name) const {
    std::ifstream in(m.PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Types over the whole field of an entry (a file entry after its drive).
  static KeyScript Over(const SetupField& field, const std::string& text) {
    const size_t room = static_cast<size_t>(field.width - (field.file_name ? 2 : 0));
    return Text(PadTo(text, room));
  }

  // The reading-in set-up answered: file, type, LOAD INTO LINES (left as
  // it stands when empty; none for K, V and H), each with Enter. A headed
  // table then shows its columns until a key is pressed.
  static KeyScript ReadInKeys(const std::string& file, const std::string& type,
                              const std::string& lines = "") {
    namespace e = read_in_entry;
    KeyScript keys = Over(ReadInField(e::kFile), file) + Enter() + Text(type) + Enter();
    // A name file, a vCard file or a headed table gives every line: LOAD
    // INTO LINES is passed over.
    if (type == "K" || type == "V" || type == "H") return keys;
    return keys + (lines.empty() ? KeyScript{} : Over(ReadInField(e::kLines), lines)) + Enter();
  }

  // The writing-out set-up answered the same way; USE ALL NAMES "N" opens
  // the selection box, which X leaves with the marks as they are.
  static KeyScript WriteOutKeys(const std::string& file, const std::string& type,
                                const std::string& all_names, const std::string& lines,
                                const std::string& delete_after) {
    namespace e = write_out_entry;
    KeyScript keys =
        Over(WriteOutField(e::kFile), file) + Enter() + Text(type) + Enter() + Text(all_names) + Enter();
    if (all_names == "N") keys = keys + Keys("X");
    if (type != "K" && type != "V" && type != "H")
      keys = keys + (lines.empty() ? KeyScript{} : Over(WriteOutField(e::kLines), lines)) + Enter();
    return keys + Text(delete_after) + Enter();
  }

  // Runs the operation over the keys; every key must be used.
  void ReadIn(const KeyScript& keys) {
    Feed(m, keys);
    reader.ReadNamesIn();
    EXPECT_EQ(m.keyboard.Waiting(), 0u) << "keys left over";
  }
  void WriteOut(const KeyScript& keys) {
    Feed(m, keys);
    writer.WriteNamesOut();
    EXPECT_EQ(m.keyboard.Waiting(), 0u) << "keys left over";
  }

  // Marks the names on these lines selected, as a selection would.
  void Select(const std::vector<int>& lines) {
    for (int line : lines) {
      index.CurrentLine = line;
      selection.MarkSelection(SelectRequest::kSelect);
    }
  }

  int ErrorBeeps() const {
    return static_cast<int>(std::count_if(m.speaker.tones.begin(), m.speaker.tones.end(),
                                          [](const pc::ToneRecord& tone) { return tone.hertz == 200; }));
  }
  ::testing::AssertionResult Shows(int row, int column, const std::string& text) const {
    std::string seen = m.TextAt(row, column, static_cast<int>(text.size()));
    if (seen == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "row " << row << " col " << column << ": \"" << seen << "\" instead of \"" << text << "\"";
  }

  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  Console console{m.machine(), errors};
  NameIndex index;
  NameFile names{m.disk, errors, index, console};
  Context context{m.machine(), errors, console, index, names};
  Selection selection{context};
  NamesReader reader{context};
  NamesWriter writer{context, selection, [] {}};
};

}  // namespace orvanel::testing
