#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "pc/printer.h"

namespace orvanel::pc {

// The time a HostPrinter reckons its deadlines in and lets pass while it
// waits. The host's own is the steady clock with real waits; a test can
// give one that runs on a time of its own, so that a deadline of any length
// is checked exactly and without being waited out.
class PrinterTime {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~PrinterTime() = default;
  virtual Clock::time_point Now();
  // Lets the time pass.
  virtual void Pause(Clock::duration length);
  // Waits up to `longest` for room to write on fd, as poll(2) for POLLOUT
  // does: above 0 when room is promised, 0 when none came in time, below 0
  // on failure with errno set.
  virtual int WaitForRoom(int fd, std::chrono::milliseconds longest);

  static PrinterTime& Host();
};

// The printer on the host. Printed bytes are gathered into lines and each
// line goes to the target with one write: at its line feed, at a form feed,
// when kLongestLine bytes are waiting, at the end of a run, and at Flush
// (called when the program waits for a key, so that what was printed is out
// while the user decides). A regular file, which has no status to keep up
// with, gets whole lines in pieces: at the first line end with kFilePiece
// bytes waiting, at the end of a run and at Flush. The status of the byte
// that ends a line (or a piece) is that of its write; a write that fails
// where no byte ends a line (the end of a run, Flush) is held and given by
// the next status query, so that the next send reports it. The target is
//
// - a path: a regular file is appended to; a path where nothing is yet
//   (not even a dangling link) is created (0644). A character device
//   (/dev/usb/lp0, /dev/lp0, /dev/null) or a FIFO is written without ever
//   blocking: it is opened non-blocking, and a write it has no room for is
//   waited for up to the write deadline from the last byte it took, then
//   given up with the time-out bit. Where a printer device answers
//   LPGETSTATUS its status lines are the status, asked at every query and
//   after every byte; anything else is ready. A path under /dev/ is never
//   created, so a missing printer device stays missing instead of becoming
//   a file. Other kinds (a directory, a block device, a socket) are I/O
//   errors.
// - "|COMMAND": each printing run is piped to COMMAND run by /bin/sh -c
//   (a spooler such as "lp -o raw"), in a session of its own with its
//   output and errors sent to /dev/null, so that it never draws on the
//   screen. The command is started at the first byte of a run, and the end
//   of the run closes its input, which submits the job; the end waits for
//   it to exit for up to the write deadline (keeping jobs in order) and
//   otherwise leaves it running. Its exit status comes too late to be
//   reported. A command that cannot be started, or that stops reading, is
//   an I/O error; one that does not read in time is a time-out.
//
// A run (the target open, or the command running) begins at the first byte
// after an end of run or a failure (for a path, at a status query already:
// the question is answered by opening it) and lasts until EndJob.
// Failures give a status of one failure bit alone: time-out (nothing at the
// other end: ENXIO, ENODEV, or a write that waited past the deadline), out
// of paper (ENOSPC, EDQUOT) or I/O error (anything else). A failed write
// ends the run and drops what was waiting of its line, so the next byte
// tries the target afresh (a printer switched on in the meantime is used)
// and a line sent again is not printed twice. The whole lines of a piece
// before that line were taken as printed: they stay waiting, as in a
// printer's own memory, and go first with the next write that succeeds
// (or are lost with the printer when none does). SIGPIPE is ignored for as
// long as the printer exists, so that a reader that went away is an error
// of the write and not the end of the program.
class HostPrinter final : public Printer {
 public:
  static constexpr std::chrono::milliseconds kWriteDeadline{10000};
  // The most bytes gathered before they are written without a line end.
  static constexpr size_t kLongestLine = 4096;
  // The bytes a regular file gathers before the line end that writes them.
  static constexpr size_t kFilePiece = 64 * 1024;

  // The time must outlive the printer.
  explicit HostPrinter(std::string target, std::chrono::milliseconds write_deadline = kWriteDeadline,
                       PrinterTime& time = PrinterTime::Host());
  ~HostPrinter() override;
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  uint8_t PrintByte(uint8_t byte) override;
  uint8_t Status() override;
  // While the target is open, ready without being asked and nothing is
  // held, the bytes up to a line end are gathered at once: each of them
  // would be answered ready and written by nothing but its line end.
  Sent SendBytes(std::span<const uint8_t> bytes, Judge fails) override;
  void EndJob() override;
  // Writes the bytes gathered of a line not yet ended.
  void Flush() override;

  // The status byte for an LPGETSTATUS answer: the parallel port's status
  // lines with acknowledge and error made active-high as the BIOS gives
  // them; a USB printer has no busy or acknowledge line and is never busy.
  static uint8_t StatusFromLines(int lines, bool parallel_port);

 private:
  static constexpr uint8_t kReady = kSelected | kNotBusy;

  enum class Kind { kPath, kCommand };

  // Opens the path target; 0 or an errno.
  int OpenPath();
  // Starts the command; 0 or an errno.
  int StartCommand();
  // The status of the open path target.
  uint8_t OpenStatus();
  // Writes the gathered bytes to fd_, waiting for room until the deadline;
  // 0 or an errno (ETIMEDOUT when the deadline passed). Nothing is waiting
  // afterwards when it succeeded.
  int WriteLine();
  // Drops the bytes a failed write got out before it failed; gives error.
  int Unwritten(size_t written, int error);
  // Writes what is waiting where no byte can report a failure; a failure
  // is held for the next status query.
  void WriteHeld();
  // Ends the run after a failure and gives the failure's status.
  uint8_t Fail(int error);
  // Collects the exit of commands left running by earlier runs.
  void ReapStrays();

  Kind kind_;
  std::string target_;  // the path, made absolute, or the command
  std::chrono::milliseconds write_deadline_;
  PrinterTime& time_;
  bool may_create_ = true;

  int fd_ = -1;
  bool asks_lines_ = false;  // fd_ answers LPGETSTATUS
  bool parallel_port_ = false;
  pid_t child_ = -1;
  std::vector<pid_t> strays_;
  bool regular_file_ = false;  // fd_ is a regular file: written in pieces
  std::string line_;           // printed, not yet written
  size_t whole_ = 0;           // line_'s first bytes that are whole lines
  uint8_t held_status_ = 0;    // a failure for the next status query, or 0
  struct sigaction old_sigpipe_ = {};
};

}  // namespace orvanel::pc
