#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/terminal_colours.h"
#include "pc/video.h"

namespace orvanel::pc {

// The terminal for the length of a run: puts it into the program's mode,
// paints page 0 of the emulated video memory onto it, reads its input, and
// gives it back in its old state on every way out: Restore, the destructor,
// exit(), a terminating signal or a crash signal (taken by its default
// action after restoring, so the process ends as killed by it).
//
// At most one session is active in a process: signal handlers can reach
// only process-wide state.
class TerminalSession {
 public:
  explicit TerminalSession(const Video& video);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Takes over the terminal on standard input and output. Returns "" on
  // success, or a one-line reason (no terminal, unknown TERM) before
  // anything was written to it.
  std::string Start();
  // Gives the terminal back; safe to call again.
  void Restore();
  bool Active() const { return active_; }

  // Whether the terminal shows colours; without them it gets the
  // monochrome treatment (reverse, bold, underline).
  bool Colour() const { return scheme_ != ColourScheme::kMono; }

  // Brings the terminal up to date with page 0 and the BIOS cursor. While
  // the terminal is smaller than 80 x 25 this shows a notice instead and
  // waits, dropping keys, until it has grown back.
  void Paint();
  // Paint, unless the last paint is less than a frame ago.
  void PaintIfDue();

  // The next character the terminal sent, waiting up to timeout_ms
  // (negative: without limit, not using the CPU). Keys are not decoded
  // here: a key's sequence comes as its characters. Resizing is handled
  // here and never returned.
  std::optional<char32_t> Read(int timeout_ms);
  // What the terminal's description lists for a key capability ("khome"),
  // or "" where it lists nothing.
  std::string KeyString(const char* capability) const;
  // Drops every input that is waiting.
  void DiscardInput();
  void Bell();

 private:
  static constexpr std::chrono::milliseconds kFrame{30};

  void SetUpColours();
  bool Fits() const;
  void Draw();
  void DrawCell(int row, int column, uint8_t character, uint8_t attr);
  void ShowNotice();
  // After a resize: waits while too small, then redraws from a clear screen.
  void Redraw();
  // A blocking read gave nothing: ends the run if the terminal is gone.
  void CheckHangUp();

  const Video& video_;
  bool active_ = false;
  bool utf8_ = true;
  ColourScheme scheme_ = ColourScheme::kMono;
  void* screen_ = nullptr;  // the curses SCREEN
  int cursor_mode_ = -1;    // last curs_set argument
  // What the terminal shows per cell (character << 8 | attribute), or -1
  // where unknown; only differing cells are handed to curses.
  std::array<int, Video::kRows * Video::kColumns> shown_{};
  std::chrono::steady_clock::time_point last_paint_{};
};

}  // namespace orvanel::pc
