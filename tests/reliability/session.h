#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "namefile/name_index.h"
#include "pc/headless/headless_machine.h"
#include "reliability/index_check.h"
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
    WaitingKeyboard(pc::ScriptedKeyboard& script, const std::function<void()>& on_wait)
        : script_(script), on_wait_(on_wait) {}
    pc::Key WaitKey() override {
      if (on_wait_) on_wait_();
      return script_.WaitKey();
    }
    std::optional<pc::Key> ReadKey() override { return std::nullopt; }
    void Flush() override { script_.Flush(); }

   private:
    pc::ScriptedKeyboard& script_;
    const std::function<void()>& on_wait_;
  };
  struct Process {
    Process(pc::HeadlessMachine& m, const std::function<void()>& on_wait)
        : waiting(keyboard, on_wait),
          machine{m.video, waiting, m.speaker, m.clock, m.printer, m.disk, m.memory},
          program(machine) {}
    pc::ScriptedKeyboard keyboard;
    WaitingKeyboard waiting;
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
    process_ = std::make_unique<Process>(*m_, on_wait);
  }
  // The program is gone, and nothing runs in its place.
  void EndProgram() { process_.reset(); }
  // Called each time the program waits for a key, before the key is typed:
  // everything it did so far has been done.
  std::function<void()> on_wait;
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

  // Every file of drive A: with its bytes, to put back with PutBack: the
  // disk as it was at one moment, to go on from it more than one way.
  using DriveFiles = std::map<std::string, std::string>;
  DriveFiles AllFiles() const {
    DriveFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(m_->dir()))
      if (entry.is_regular_file()) files[entry.path().filename().string()] = Bytes(entry.path().filename().string());
    return files;
  }
  void PutBack(const DriveFiles& files) const {
    for (const auto& entry : std::filesystem::directory_iterator(m_->dir()))
      if (entry.is_regular_file() && files.count(entry.path().filename().string()) == 0)
        std::filesystem::remove(entry.path());
    for (const auto& [file, bytes] : files) Write(file, bytes);
  }

 private:
  std::unique_ptr<pc::HeadlessMachine> m_;
  std::unique_ptr<Process> process_;
  int status_ = -1;
};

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
