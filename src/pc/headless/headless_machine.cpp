/*
 * Backs the test machine with in-memory devices and a temporary directory. Each keyboard read
 * first runs the actions at the head of the script, then takes one key, so an action happens
 * exactly between two keys. The directory is made before the disks that are built on it, and is
 * removed when the machine is destroyed.
 */
#include "pc/headless/headless_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace orvanel::pc {

void ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) Push(CharKey(static_cast<uint8_t>(c)));
}

void ScriptedKeyboard::MarkWaitingAhead() {
  for (Entry& entry : keys_) {
    if (entry.action) break;
    entry.ahead = true;
  }
}

void ScriptedKeyboard::RunActions() {
  while (!keys_.empty() && keys_.front().action) {
    // Moved out and popped before the call, so the action can push keys or read the keyboard
    // without being run again.
    std::function<void()> action = std::move(keys_.front().action);
    keys_.pop_front();
    action();
  }
}

Key ScriptedKeyboard::WaitKey() {
  RunActions();
  // Checked after the actions, since one of them may have pushed the awaited key.
  if (keys_.empty()) throw ScriptEnded{};
  Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

std::optional<Key> ScriptedKeyboard::ReadKey() {
  RunActions();
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void ScriptedKeyboard::Flush() {
  // Stops at the first entry not marked ahead, an action included: of ahead, plain, ahead only the
  // first goes.
  while (!keys_.empty() && keys_.front().ahead) {
    keys_.pop_front();
    ++flushed_;
  }
}

void ManualClock::Sleep(double s) {
  if (s <= 0) return;
  slept += s;
  // Wraps at midnight and leaves date alone: 86399 plus 2 gives 1, while slept grows by the full
  // 2.
  seconds = std::fmod(seconds + s, 86400.0);
}

uint8_t CapturePrinter::PrintByte(uint8_t byte) {
  bytes.push_back(static_cast<char>(byte));
  return status;
}

uint8_t CapturePrinter::EndJob() {
  ++jobs;
  if (failing_ends == 0) return kSelected | kNotBusy;
  --failing_ends;
  // The min keeps bytes that were cleared after BeginEntry from being padded with zeros up to
  // entry_start.
  bytes.resize(std::min(entry_start, bytes.size()));
  return kSelected | kOutOfPaper | kNotBusy;
}

namespace {

std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvanel-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  return pattern;
}

}  // namespace

HeadlessMachine::HeadlessMachine(StartDir start)
    : dir_(MakeTempDir()),
      host_disk(dir_),
      disk(host_disk),
      machine_{video, keyboard, speaker, clock, printer, disk, memory} {
  if (start == StartDir::kSettled) {
    std::ofstream file(PathOf(kSettingsFile), std::ios::binary);
    file << kSettledSettings;
    if (!file) throw std::runtime_error("cannot write the settings file");
  }
}

HeadlessMachine::~HeadlessMachine() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ignored);
}

std::string HeadlessMachine::MakeDrive(char letter) {
  std::string path = dir_ + "/drive-" + std::string(1, letter);
  std::filesystem::create_directories(path);
  host_disk.MapDrive(letter, path);
  return path;
}

std::string HeadlessMachine::TextAt(int row, int column, int length) const {
  std::string text;
  // Clipped at the right edge, so the text can be shorter than length.
  for (int c = column; c < column + length && c <= Video::kColumns; ++c)
    text.push_back(static_cast<char>(video.CharAt(row, c)));
  return text;
}

std::string HeadlessMachine::ScreenRow(int row) const { return TextAt(row, 1, Video::kColumns); }

std::string HeadlessMachine::Screen() const {
  std::string text;
  for (int row = 1; row <= Video::kRows; ++row) {
    if (row > 1) text.push_back('\n');
    text += ScreenRow(row);
  }
  return text;
}

}  // namespace orvanel::pc
