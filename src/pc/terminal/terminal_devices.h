#pragma once

#include "pc/clock.h"
#include "pc/memory.h"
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

// Memory is plentiful: the figure of a PC with all of its 640 KiB free.
class HostMemory final : public Memory {
 public:
  double FreeBytes() override { return 640.0 * 1024.0; }
};

}  // namespace orvanel::pc
