#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "pc/headless/headless_machine.h"
#include "shell/program.h"
#include "support/keys.h"

namespace orvanel::testing {

// A whole program on a headless machine: keys in; screen cells, files,
// printer bytes and tones out.
class Scenario : public ::testing::Test {
 protected:
  // Runs the program over the script until the script is used up (the
  // program then waits for a key) or the program ends.
  void Run(const KeyScript& keys) {
    Feed(m, keys);
    try {
      status = program.Run();
      ended = true;
    } catch (const pc::ScriptEnded&) {
      ended = false;
    }
  }

  // For the rows of a table: the program starts afresh on a new machine
  // (files, printer, sounds and every state gone) and runs over the script.
  // `arrange` prepares the machine once the program has started, when the
  // title picture waits for its key: the settings are read by then, so a
  // fault it arms meets what the keys do. Scripts and checks keep naming m
  // and program.
  // `before_start` sets up what start-up itself reads (free memory).
  void RunFresh(const KeyScript& keys, const std::function<void(pc::HeadlessMachine&)>& arrange = nullptr,
                const std::function<void(pc::HeadlessMachine&)>& before_start = nullptr) {
    std::destroy_at(&program);
    std::destroy_at(&m);
    std::construct_at(&m);
    std::construct_at(&program, m.machine());
    status = -1;
    ended = false;
    if (before_start) before_start(m);
    Run(arrange ? Then([this, arrange] { arrange(m); }) + keys : keys);
  }

  std::string Row(int row) const { return m.ScreenRow(row); }
  std::string At(int row, int column, size_t length) const {
    return m.TextAt(row, column, static_cast<int>(length));
  }
  // The text at a position is exactly the given text.
  ::testing::AssertionResult Shows(int row, int column, const std::string& text) const {
    std::string seen = At(row, column, text.size());
    if (seen == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " col " << column << ": \"" << seen
                                         << "\" instead of \"" << text << "\"";
  }
  size_t Tones() const { return m.speaker.tones.size(); }

  pc::HeadlessMachine m;
  Program program{m.machine()};
  int status = -1;
  bool ended = false;
};

// Past the title picture to the menu prompt.
inline KeyScript Start() { return Keys(" "); }

}  // namespace orvanel::testing
