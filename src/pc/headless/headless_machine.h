#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/headless/faulty_disk.h"
#include "pc/headless_stop.h"
#include "pc/host_disk.h"
#include "pc/machine.h"

namespace orvanel::pc {

// Keys from a script. Each key is taken to be typed when the program next
// reads the keyboard, as by a user who watches the screen, so Flush loses
// nothing of it; keys pushed with TypeAhead are already waiting in the buffer
// and a Flush discards them. Waiting on an empty script throws ScriptEnded.
class ScriptedKeyboard final : public Keyboard {
 public:
  void Push(Key key) { keys_.push_back({key, nullptr, false}); }
  void TypeAhead(Key key) { keys_.push_back({key, nullptr, true}); }
  // Each byte of the text as a character key.
  void Type(std::string_view text);
  // Runs the action when the program comes to read this place of the
  // script (to act inside a running program), then goes on with the keys.
  void PushAction(std::function<void()> action) { keys_.push_back({Key{}, std::move(action), false}); }
  // The keys waiting now, up to the first action, count as typed ahead from
  // here on: as if the user had typed them before the program got to this
  // point, so that the next Flush discards them.
  void MarkWaitingAhead();
  size_t Waiting() const { return keys_.size(); }
  // Keys thrown away by Flush so far.
  int Flushed() const { return flushed_; }

  Key WaitKey() override;
  std::optional<Key> ReadKey() override;
  void Flush() override;

 private:
  struct Entry {
    Key key;
    std::function<void()> action;
    bool ahead;
  };
  // Runs the actions at the front of the script.
  void RunActions();

  std::deque<Entry> keys_;
  int flushed_ = 0;
};

struct ToneRecord {
  int hertz;
  double ticks;
  friend bool operator==(const ToneRecord&, const ToneRecord&) = default;
};

class RecordingSpeaker final : public Speaker {
 public:
  void Tone(int hertz, double ticks) override { tones.push_back({hertz, ticks}); }
  void Bell() override { ++bells; }

  std::vector<ToneRecord> tones;
  int bells = 0;
};

// Time passes only when set or slept through.
class ManualClock final : public Clock {
 public:
  double SecondsSinceMidnight() override { return seconds; }
  Date Today() override { return date; }
  void Sleep(double s) override;

  double seconds = 36000.0;  // 10:00:00
  Date date{1990, 5, 17};
  double slept = 0.0;
};

// Captures every byte printed; the status can be set, and the end of a
// job can be made to fail as a file's does: the entry it was printing is
// taken back from the bytes.
class CapturePrinter final : public Printer {
 public:
  uint8_t PrintByte(uint8_t byte) override;
  uint8_t Status() override { return status; }
  uint8_t EndJob() override;
  void BeginEntry() override { entry_start = bytes.size(); }

  std::string bytes;
  uint8_t status = kSelected | kNotBusy;
  int jobs = 0;
  // The ends of jobs still to fail (out of paper), from the next one on.
  int failing_ends = 0;
  size_t entry_start = 0;
};

class FixedMemory final : public Memory {
 public:
  double FreeBytes() override { return free_bytes; }
  double free_bytes = 600000.0;
};

// The machine the tests run the program on: scripted keys, emulated video
// memory to read, recorded tones, a settable clock and free memory, captured
// printer bytes, and a temporary directory as the current directory and
// drive A:, behind a fault-injecting disk. The directory is removed with the
// machine.
class HeadlessMachine {
 public:
  // What the directory holds at first. kSettled: the settings file the
  // program leaves after its first start was answered with 1 (sounds on,
  // grey on black, direct video, drive A:), so the program starts straight
  // at the title picture. kFirstStart: nothing, so it asks its question.
  enum class StartDir { kSettled, kFirstStart };
  static constexpr std::string_view kSettingsFile = "KIV.DEF";
  static constexpr std::string_view kSettledSettings =
      " 0            "
      " 7            "
      " 0            "
      " 0            "
      "A:\r\n";

  explicit HeadlessMachine(StartDir start = StartDir::kSettled);
  ~HeadlessMachine();
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  Machine& machine() { return machine_; }
  const std::string& dir() const { return dir_; }
  std::string PathOf(std::string_view file) const { return dir_ + "/" + std::string(file); }

  // Makes drive letter a directory of its own (created) under the temp dir.
  std::string MakeDrive(char letter);

  // Screen reading (rows and columns from 1).
  std::string ScreenRow(int row) const;
  std::string TextAt(int row, int column, int length) const;
  std::string Screen() const;  // 25 lines joined by '\n'

  Video video;
  ScriptedKeyboard keyboard;
  RecordingSpeaker speaker;
  ManualClock clock;
  CapturePrinter printer;
  FixedMemory memory;

 private:
  std::string dir_;

 public:
  HostDisk host_disk;
  FaultyDisk disk;

 private:
  Machine machine_;
};

}  // namespace orvanel::pc
