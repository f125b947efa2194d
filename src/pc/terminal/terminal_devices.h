#pragma once

#include <string>

#include "pc/clock.h"
#include "pc/memory.h"
#include "pc/printer.h"
#include "pc/speaker.h"
#include "pc/terminal/terminal_session.h"

namespace orvanel::pc {

// The speaker on a terminal: a real tone on the process's own Linux virtual
// console where the kernel allows it, otherwise the terminal bell, rung
// once per sound (the program plays a sound as a few tones in a row). A
// tone takes its time either way.
class TerminalSpeaker final : public Speaker {
 public:
  explicit TerminalSpeaker(TerminalSession& session) : session_(session) {}
  // Looks for a virtual console; call once the session has started.
  void Start();

  void Tone(int hertz, double ticks) override;
  void Bell() override;

 private:
  // Tones less than this many seconds apart belong to one sound.
  static constexpr double kSoundGap = 0.3;

  TerminalSession& session_;
  bool console_tones_ = false;
  double last_tone_end_ = -1e9;  // monotonic seconds
};

// The system's clock and calendar in local time; sleeping shows the screen
// first, so that what the program drew is seen while it waits.
class SystemClock final : public Clock {
 public:
  explicit SystemClock(TerminalSession& session) : session_(session) {}

  double SecondsSinceMidnight() override;
  Date Today() override;
  void Sleep(double seconds) override;

 private:
  TerminalSession& session_;
};

// The printer as a file that every printed byte is appended to at once. It
// is opened at the first byte and closed at the end of each printing run; a
// file that cannot be opened or written gives the I/O error status, and the
// next byte tries again.
class FilePrinter final : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  uint8_t PrintByte(uint8_t byte) override;
  uint8_t Status() override { return kReady; }
  void EndJob() override;

 private:
  static constexpr uint8_t kReady = kSelected | kNotBusy;
  static constexpr uint8_t kFailed = kIoError | kNotBusy;

  std::string path_;
  int fd_ = -1;
};

// Memory is plentiful: the figure of a PC with all of its 640 KiB free.
class HostMemory final : public Memory {
 public:
  double FreeBytes() override { return 640.0 * 1024.0; }
};

}  // namespace orvanel::pc
