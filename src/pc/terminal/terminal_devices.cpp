/*
 * Sounds tones, tells local time and sleeps for a program shown on a terminal. Tone and Sleep
 * paint through the session before they block, so the wait shows the current picture. Start probes
 * for a console, and the first tone it refuses switches later ones to the bell.
 */
#include "pc/terminal/terminal_devices.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace orvanel::pc {

namespace {

constexpr double kTicksPerSecond = 18.2;
constexpr long kTimerHertz = 1193180;  // the PC's timer input clock

double MonotonicSeconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SleepSeconds(double seconds) {
  // Put as a negation so that NaN is turned away along with zero and negatives.
  if (!(seconds > 0)) return;
  double whole = std::floor(seconds);
  struct timespec left = {static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

void TerminalSpeaker::Start() {
  char keyboard_type = 0;
  console_tones_ = ioctl(STDOUT_FILENO, KDGKBTYPE, &keyboard_type) == 0;
}

void TerminalSpeaker::Tone(int hertz, double ticks) {
  const double seconds = ticks > 0 ? ticks / kTicksPerSecond : 0.0;
  session_.Paint();
  // Outside the audible range the speaker stays silent for the duration.
  if (hertz >= 37 && hertz <= 32767) {
    bool sounded = false;
    if (console_tones_) {
      long ms = std::lround(seconds * 1000.0);
      if (ms > 0xFFFF) ms = 0xFFFF;
      // The high 16 bits hold milliseconds, the low 16 the timer divisor: 440 Hz for 18.2 ticks
      // gives 1000 and 1193180 / 440 = 2711. At 37 Hz the divisor is 32248, which still fits.
      unsigned long tone =
          static_cast<unsigned long>(ms) << 16 | static_cast<unsigned long>(kTimerHertz / hertz);
      sounded = ms == 0 || ioctl(STDOUT_FILENO, KDMKTONE, tone) == 0;
      // Not our console, or not permitted: the bell from now on.
      if (!sounded) console_tones_ = false;
    }
    if (!sounded && MonotonicSeconds() - last_tone_end_ > kSoundGap) session_.Bell();
  }
  SleepSeconds(seconds);
  // Silent tones move this mark too, so a rest between two notes does not ring the bell again.
  last_tone_end_ = MonotonicSeconds();
}

void TerminalSpeaker::Bell() { session_.Bell(); }

double SystemClock::SecondsSinceMidnight() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  double seconds =
      local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
  // A leap second must not reach the next day.
  return std::min(seconds, 86399.999);
}

Date SystemClock::Today() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SystemClock::Sleep(double seconds) {
  session_.Paint();
  SleepSeconds(seconds);
}

}  // namespace orvanel::pc
