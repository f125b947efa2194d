#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/headless/headless_machine.h"
#include "pc/host_disk.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/printer.h"
#include "pc/speaker.h"
#include "pc/video.h"

namespace orvanel::pc {

// A key script, as `orvanel --keys FILE` reads it: every character is the
// key that types it (UTF-8, taken as its code page 437 byte); a name in
// angle brackets is a key of its own: <Enter>, <Esc>, <Tab>, <BS>, <Del>,
// <Ins>, <Home>, <End>, <Up>, <Down>, <Left>, <Right>, <PgUp>, <PgDn>,
// <F1> ... <F10> (in any case); "<<" types "<". Line ends are not keys, so
// a script can be laid out freely, and a line that begins with '#' is a
// comment. Gives the keys, or "" and what is wrong, with its line, in
// *problem.
std::vector<Key> ParseKeyScript(std::string_view text, std::string* problem);

// The largest key script: far more keys than any job types, and a bound on
// what a wrong file can make the program hold.
constexpr size_t kMaxKeyScriptBytes = 1024 * 1024;

// Reads the key script at path into *text, once. Only a regular file of at
// most kMaxKeyScriptBytes is a script: anything else (a directory, a
// device, a FIFO, a larger file, a missing one) is refused without waiting
// on it or reading more than one byte past the limit. Returns "" or why the
// file is no script.
std::string ReadKeyScriptFile(const std::string& path, std::string* text);

// The keyboard of a key script: each key is typed when the program waits
// for one, as by a person who watches the screen, so none is ever typed
// ahead: nothing waits while the program works (an Esc poll finds no key)
// and nothing is lost to Flush. Waiting once the script is used up throws
// ScriptEnded. before_wait runs before each wait.
class KeyScriptKeyboard final : public Keyboard {
 public:
  KeyScriptKeyboard(std::vector<Key> keys, std::function<void()> before_wait)
      : keys_(keys.begin(), keys.end()), before_wait_(std::move(before_wait)) {}

  Key WaitKey() override;
  std::optional<Key> ReadKey() override { return std::nullopt; }
  void Flush() override {}
  size_t Left() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
  std::function<void()> before_wait_;
};

// Sounds take no time and make none.
class SilentSpeaker final : public Speaker {
 public:
  void Tone(int, double) override {}
  void Bell() override {}
};

// The machine of the key-script mode: the headless screen, the script as
// the keyboard, no sound, and a clock that starts at the host's date and
// time and then moves only by what the program waits (so pauses take no
// time), together with the host's files (the current directory is drive A:)
// and the printer the options name.
class KeyScriptMachine {
 public:
  KeyScriptMachine(std::vector<Key> keys, std::unique_ptr<Printer> printer);
  KeyScriptMachine(const KeyScriptMachine&) = delete;
  KeyScriptMachine& operator=(const KeyScriptMachine&) = delete;

  Machine& machine() { return machine_; }
  HostDisk& disk() { return disk_; }
  const KeyScriptKeyboard& keyboard() const { return keyboard_; }
  // Page 0 as exactly 25 UTF-8 lines, each without its trailing blanks.
  std::string ScreenLines() const;

 private:
  Video video_;
  std::unique_ptr<Printer> printer_;
  KeyScriptKeyboard keyboard_;
  SilentSpeaker speaker_;
  ManualClock clock_;
  HostDisk disk_;
  FixedMemory memory_;
  Machine machine_;
};

}  // namespace orvanel::pc
