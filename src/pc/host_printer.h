#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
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
// when kLongestLine bytes are waiting, at Flush (called before the program
// waits for a key) and at the end of a run. A regular file, which has no
// status to keep up with, gets whole lines in pieces of up to kFilePiece
// bytes; for the failure of a full disk to land on the line being sent and
// not on a piece of lines already taken as printed, room is reserved ahead
// of what is gathered (fallocate, keeping the size) a piece at a time, and
// the file size limit is checked at each line the same way. A reservation
// refused is the failure of the line that needed it. Where the file system
// cannot reserve room, each line is written at its end. The end of a run
// gives back the room reserved beyond the end and syncs the file; the
// status it returns says whether everything is on the disk. The target is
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
//   it to exit for up to the write deadline (keeping jobs in order): a
//   non-zero exit or a death by a signal is an I/O error of the end of the
//   run, and one still running then is left to run. A command that cannot
//   be started, or that stops reading, is an I/O error; one that does not
//   read in time is a time-out.
//
// A run (the target open, or the command running) begins at the first byte
// after an end of run or a failure (for a path, at a status query already:
// the question is answered by opening it) and lasts until EndJob.
// Failures give a status of one failure bit alone: time-out (nothing at the
// other end: ENXIO, ENODEV, or a write that waited past the deadline), out
// of paper (ENOSPC, EDQUOT, EFBIG) or I/O error (anything else). A failure
// ends the run and drops everything not yet written, so that the next byte
// tries the target afresh (a printer switched on in the meantime is used)
// and nothing is held to come out later. A regular file then ends after
// the last whole entry (BeginEntry): the whole entries gathered before the
// failing one are written (their room was reserved), and what the file got
// of the failing entry is cut off, so that the entry sent again is printed
// once. A file that another program wrote to or cut meanwhile is never cut
// (what it holds of the other program's is kept, at the cost of a part of
// an entry that may stay). Nothing is written past the file size limit.
// SIGPIPE is ignored for as long as the printer exists, so that a reader
// that went away is an error of the write and not the end of the program;
// for a command, SIGCHLD ignored (as a parent may hand it down) is made the
// default for as long, so that the command's exit can be waited for.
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
  // While the target is open and ready without being asked, the bytes up to a line end are gathered at once: each of them
  // would be answered ready and written by nothing but its line end.
  Sent SendBytes(std::span<const uint8_t> bytes, Judge fails) override;
  uint8_t EndJob() override;
  // Writes the bytes gathered (for a file, every whole line gathered; for
  // others, a line not yet ended).
  uint8_t Flush() override;
  void BeginEntry() override;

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
  // A regular file's line has ended: reserves its room and writes the
  // gathered lines when a piece is full; 0 or an errno.
  int TakeLine();
  // Reserves room on the disk up to at least `end` (a piece ahead when it
  // can); 0 or an errno (ENOSPC or EDQUOT: not even `end` has room).
  int ReserveRoom(uint64_t end);
  // The end of a run on a regular file: the room reserved past the end
  // given back, then fsync; 0 or an errno.
  int SettleFile();
  // The end of a run on a command: waits for its exit up to the deadline;
  // the status of the run.
  uint8_t AwaitCommand();
  // After a failure: writes the whole entries gathered before the failing
  // one and cuts the file back to the end of the last whole entry in it.
  void CutBack();
  // Whether the file ends where this printer's writes ended: nothing else
  // wrote to it or cut it meanwhile. Where it does not, the offsets reckoned
  // here are not the file's, and nothing of it is cut.
  bool EndsAsWritten() const;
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
  // A regular file's offsets: the end of what was written (line_ goes on
  // from there), the end of the room reserved, where the entry being
  // printed began, and the entries begun since line_ was last empty (the
  // one current then first).
  uint64_t written_end_ = 0;
  uint64_t reserved_end_ = 0;
  uint64_t entry_start_ = 0;
  std::vector<uint64_t> marks_;
  uint64_t size_limit_ = UINT64_MAX;
  bool reserving_ = false;  // the file system reserves room
  struct sigaction old_sigpipe_ = {};
  // SIGCHLD as found, where a command printer had it waited for.
  struct sigaction old_sigchld_ = {};
  bool restore_sigchld_ = false;
};

}  // namespace orvanel::pc
