#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "namefile/keys.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/headless/headless_machine.h"
#include "printing/labels.h"
#include "printing/letters.h"
#include "printing/print_control.h"
#include "selection/selection.h"
#include "support/keys.h"
#include "support/name_writer.h"

namespace orvanel::testing {

using Lines = std::vector<std::string>;

inline NameRecord RecordOf(const Lines& lines) {
  NameRecord record;
  for (size_t n = 0; n < lines.size(); ++n) record.Line(static_cast<int>(n) + 1) = lines[n];
  return record;
}

// Keys typed while the program prints are the ones its Esc polls find;
// the script's keys answer only the program's waits.
class PrintingKeyboard final : public pc::Keyboard {
 public:
  explicit PrintingKeyboard(pc::ScriptedKeyboard& script) : script_(script) {}
  pc::Key WaitKey() override { return script_.WaitKey(); }
  std::optional<pc::Key> ReadKey() override {
    if (pressed.empty()) return std::nullopt;
    pc::Key key = pressed.front();
    pressed.pop_front();
    return key;
  }
  void Flush() override {
    pressed.clear();
    script_.Flush();
  }

  std::deque<pc::Key> pressed;

 private:
  pc::ScriptedKeyboard& script_;
};

// Captures the bytes; can run out of paper once a number of bytes have been
// printed (until Fix), and can have Esc pressed once a number have been.
class TestPrinter final : public pc::Printer {
 public:
  static constexpr uint8_t kReady = kSelected | kNotBusy;
  static constexpr uint8_t kNoPaper = kSelected | kOutOfPaper | kNotBusy;
  static constexpr size_t kNever = std::string::npos;

  explicit TestPrinter(PrintingKeyboard& keyboard) : keyboard_(keyboard) {}

  uint8_t Status() override { return bytes.size() >= fail_at ? kNoPaper : kReady; }
  uint8_t PrintByte(uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    if (bytes.size() == esc_after) keyboard_.pressed.push_back(pc::CharKey(27));
    return kReady;
  }
  uint8_t EndJob() override {
    ++jobs;
    if (failing_ends == 0) return kReady;
    --failing_ends;
    bytes.resize(std::min(entry_start, bytes.size()));
    return kNoPaper;
  }
  void BeginEntry() override {
    entry_start = bytes.size();
    ++entries;
  }
  void Fix() { fail_at = kNever; }

  std::string bytes;
  size_t fail_at = kNever;
  size_t esc_after = kNever;
  int jobs = 0;
  // The ends of jobs still to fail, taking back the entry begun last as a
  // file does.
  int failing_ends = 0;
  size_t entry_start = 0;
  int entries = 0;

 private:
  PrintingKeyboard& keyboard_;
};

// The label and letter printers with everything below them, on a headless
// machine whose printer and keyboard the test controls.
class PrintRig {
 public:
  PrintRig() = default;
  // Prints to the target given (which outlives the rig) in place of the
  // test printer.
  explicit PrintRig(pc::Printer& target) : target_(&target) {}

  // Writes the people to a name file with a stored index, as a retrieve
  // leaves it: alphabetical, nothing selected, FileState 1.
  void Load(const std::vector<Lines>& people, const std::string& file = "A:NAMES") {
    if (names.IsOpen()) names.CloseNameFile();
    names.ClearNames();
    std::vector<NameRecord> records;
    for (const Lines& person : people) {
      NameRecord record = RecordOf(person);
      record.Line(12) = MakeAlphaKey(record);
      record.Line(13) = MakeZipKey(record);
      records.push_back(record);
    }
    ASSERT_NO_FATAL_FAILURE(WriteNames(names, index, errors, file, records));
    index.IndexOrder = IndexOrder::kNone;
    names.StoreFile();
    ASSERT_EQ(names.FileState, FileState::kStored);
    index.CurrentLine = 1;
    console.ShowInMessageArea(screen::kNone);
  }

  static KeyScript Times(const KeyScript& keys, int n) {
    KeyScript all;
    for (int i = 0; i < n; ++i) all = all + keys;
    return all;
  }

  int ErrorBeeps() const {
    return static_cast<int>(std::count_if(m.speaker.tones.begin(), m.speaker.tones.end(),
                                          [](const pc::ToneRecord& tone) { return tone.hertz == 200; }));
  }
  // Where the next field edit waits.
  std::pair<int, int> Cursor() const { return {m.video.CursorRow(), m.video.CursorColumn()}; }

  pc::HeadlessMachine m;
  PrintingKeyboard keyboard{m.keyboard};
  TestPrinter printer{keyboard};

 private:
  pc::Printer* target_ = &printer;

 public:
  pc::Machine machine{m.video, keyboard, m.speaker, m.clock, *target_, m.disk, m.memory};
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

}  // namespace orvanel::testing
