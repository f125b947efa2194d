#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "namefile/name_index.h"
#include "pc/headless/headless_machine.h"
#include "reliability/name_file_scan.h"
#include "shell/program.h"
#include "support/keys.h"

namespace orvanel::testing {

// One machine whose disk outlives the programs run on it: a program is
// started on it as a new process would be (nothing in memory, a keyboard of
// its own), runs over a script until the script is used up, the program
// ends or the disk crashes, and the next one finds the files as they were
// left.
class Session {
 public:
  // The user types only when the program waits for a key: the polls for
  // Esc while it prints find nothing (so they never eat the script).
  class WaitingKeyboard final : public pc::Keyboard {
   public:
    explicit WaitingKeyboard(pc::ScriptedKeyboard& script) : script_(script) {}
    pc::Key WaitKey() override { return script_.WaitKey(); }
    std::optional<pc::Key> ReadKey() override { return std::nullopt; }
    void Flush() override { script_.Flush(); }

   private:
    pc::ScriptedKeyboard& script_;
  };
  struct Process {
    explicit Process(pc::HeadlessMachine& m)
        : machine{m.video, waiting, m.speaker, m.clock, m.printer, m.disk, m.memory}, program(machine) {}
    pc::ScriptedKeyboard keyboard;
    WaitingKeyboard waiting{keyboard};
    pc::Machine machine;
    Program program;
  };
  enum class Outcome { kWaiting, kEnded, kCrashed };

  Session() : m_(std::make_unique<pc::HeadlessMachine>()) {}

  pc::HeadlessMachine& m() { return *m_; }
  pc::FaultyDisk& disk() { return m_->disk; }
  // The program now running; NewProgram first.
  Program& program() { return process_->program; }
  pc::ScriptedKeyboard& keyboard() { return process_->keyboard; }

  // A new program on the same machine; the one before is gone.
  void NewProgram() {
    process_.reset();
    process_ = std::make_unique<Process>(*m_);
  }
  // Runs the program from its start over the script.
  Outcome Run(const KeyScript& keys) {
    for (const KeyScript::Step& step : keys.steps) {
      if (step.action) {
        keyboard().PushAction(step.action);
      } else {
        keyboard().Push(step.key);
      }
    }
    try {
      status_ = program().Run();
      return Outcome::kEnded;
    } catch (const pc::SimulatedCrash&) {
      return Outcome::kCrashed;
    } catch (const pc::ScriptEnded&) {
      return Outcome::kWaiting;
    }
  }
  int status() const { return status_; }

  bool Exists(const std::string& file) const { return std::filesystem::exists(m_->PathOf(file)); }
  std::string Bytes(const std::string& file) const {
    std::ifstream in(m_->PathOf(file), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const std::string& file, const std::string& bytes) const {
    std::ofstream(m_->PathOf(file), std::ios::binary) << bytes;
  }
  ScannedFile Scan(const std::string& file) const { return ScanNameFile(Bytes(file), Exists(file)); }

 private:
  std::unique_ptr<pc::HeadlessMachine> m_;
  std::unique_ptr<Process> process_;
  int status_ = -1;
};

// Why the loaded index is not the index a full scan of the file's records
// gives; empty when it is: every whole name record has one line, the live
// ones before the deleted ones, each live line with the keys its record
// holds.
inline std::string IndexProblem(const NameIndex& index, const ScannedFile& scan) {
  if (index.LineCount != static_cast<int>(scan.names.size()))
    return std::to_string(index.LineCount) + " lines for " + std::to_string(scan.names.size()) + " name records";
  std::set<int> seen;
  int live = 0;
  for (const ScannedName& name : scan.names) live += name.Deleted() ? 0 : 1;
  if (index.NameCount != live)
    return "NameCount " + std::to_string(index.NameCount) + " for " + std::to_string(live) + " live records";
  for (int n = 1; n <= index.LineCount; ++n) {
    const std::string at = "line " + std::to_string(n);
    const int pointer = std::abs(index.ReadLinePointer(n));
    if (pointer < 1 || pointer > static_cast<int>(scan.names.size()) || !seen.insert(pointer).second)
      return at + " has pointer " + std::to_string(pointer);
    const ScannedName& name = scan.names[static_cast<size_t>(pointer) - 1];
    if (n <= index.NameCount) {
      if (name.Deleted()) return at + " leads to a deleted record";
      if (index.ReadLineAlpha(n) != name.Alpha()) return at + " has another AlphaKey than its record";
      if (index.ReadLineZip(n) != name.Zip()) return at + " has another ZipKey than its record";
    } else if (!name.Deleted()) {
      return at + ", behind the live names, leads to the live name " + name.Name();
    }
  }
  return "";
}

// The lines of a name on the adding screen, each ended with Enter: Enter on
// line 9 writes the name.
inline KeyScript Name(const std::vector<std::string>& lines) {
  KeyScript script;
  for (size_t n = 0; n < 9; ++n) script = script + Text(n < lines.size() ? lines[n] : "") + Enter();
  return script;
}

// Past the title picture to the menu prompt.
inline KeyScript PastTitle() { return Keys(" "); }

inline KeyScript Repeat(const KeyScript& keys, int times) {
  KeyScript all;
  for (int i = 0; i < times; ++i) all = all + keys;
  return all;
}

}  // namespace orvanel::testing
