#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "pc/host_disk.h"
#include "pc/machine.h"
#include "pc/terminal/terminal_devices.h"
#include "pc/terminal/terminal_keyboard.h"
#include "pc/terminal/terminal_session.h"
#include "pc/video.h"

namespace orvanel::pc {

// The machine the program runs on for a user: the terminal of standard
// input and output as screen and keyboard, the system clock, the host's
// files (the current directory is drive A: unless mapped elsewhere), and
// the host printer on its target (kDefaultPrinter unless told otherwise).
class TerminalMachine {
 public:
  // The printer target when none is given: a file in the current directory.
  static constexpr const char* kDefaultPrinter = "PRINTER.TXT";

  // Takes over the terminal, with the printer on the target (a path, or
  // "|COMMAND"; see HostPrinter). Without a usable terminal, returns null
  // and a one-line reason, and nothing has been written to the screen.
  static std::unique_ptr<TerminalMachine> Start(std::string printer_target, std::string* problem);
  // The same with a printer of the caller's making (such as a PdfPrinter).
  static std::unique_ptr<TerminalMachine> Start(std::unique_ptr<Printer> printer, std::string* problem);
  ~TerminalMachine();
  TerminalMachine(const TerminalMachine&) = delete;
  TerminalMachine& operator=(const TerminalMachine&) = delete;

  Machine& machine() { return machine_; }
  HostDisk& disk() { return disk_; }

  // Gives the terminal back in its old state; safe to call again.
  void Restore();
  // The text of page 0 as UTF-8 lines without trailing blanks (and without
  // trailing empty lines), for after Restore: what the program last showed
  // stays readable.
  std::string ScreenText() const;
  void DumpScreen(std::FILE* out) const;

 private:
  explicit TerminalMachine(std::unique_ptr<Printer> printer);

  Video video_;
  TerminalSession session_;
  TerminalKeyboard keyboard_;
  TerminalSpeaker speaker_;
  SystemClock clock_;
  std::unique_ptr<Printer> printer_;
  HostDisk disk_;
  HostMemory memory_;
  Machine machine_;
};

}  // namespace orvanel::pc
