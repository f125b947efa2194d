#include "pc/host_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

extern char** environ;

namespace orvanel::pc {

namespace {

using SteadyClock = PrinterTime::Clock;

struct ErrnoStatus {
  int errno_value;
  uint8_t status;
};

// Anything not listed is an I/O error.
constexpr ErrnoStatus kErrnoStatuses[] = {
    {ETIMEDOUT, Printer::kTimeOut}, {ENXIO, Printer::kTimeOut},     {ENODEV, Printer::kTimeOut},
    {ENOSPC, Printer::kOutOfPaper}, {EDQUOT, Printer::kOutOfPaper},   {EFBIG, Printer::kOutOfPaper},
};

uint8_t StatusFromErrno(int error) {
  for (const auto& entry : kErrnoStatuses)
    if (entry.errno_value == error) return entry.status;
  return Printer::kIoError;
}

// How long a wait for room sleeps when the descriptor claims room it does
// not have (a driver without poll support).
constexpr std::chrono::milliseconds kRetryPause{10};
// How often the end of a run looks whether the command has exited.
constexpr std::chrono::milliseconds kExitPoll{5};

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return path;
  std::string absolute = std::string(cwd) + "/" + path;
  std::free(cwd);
  return absolute;
}

// Whether the path's directory, links resolved where it exists, is /dev or
// below it.
bool UnderDev(const std::string& path) {
  std::string dir = path.substr(0, path.rfind('/'));
  if (dir.empty()) dir = "/";
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    dir = real;
    std::free(real);
  }
  return dir == "/dev" || dir.starts_with("/dev/");
}

int OpenOrErrno(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

SteadyClock::time_point PrinterTime::Now() { return SteadyClock::now(); }

void PrinterTime::Pause(Clock::duration length) {
  if (length <= Clock::duration::zero()) return;
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length);
  auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(length - seconds);
  struct timespec left = {static_cast<time_t>(seconds.count()), static_cast<long>(rest.count())};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int PrinterTime::WaitForRoom(int fd, std::chrono::milliseconds longest) {
  struct pollfd room = {fd, POLLOUT, 0};
  return ::poll(&room, 1, static_cast<int>(std::clamp<int64_t>(longest.count(), 0, INT_MAX)));
}

PrinterTime& PrinterTime::Host() {
  static PrinterTime host;
  return host;
}

HostPrinter::HostPrinter(std::string target, std::chrono::milliseconds write_deadline, PrinterTime& time)
    : kind_(target.starts_with('|') ? Kind::kCommand : Kind::kPath),
      write_deadline_(write_deadline),
      time_(time) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old_sigpipe_);
  if (kind_ == Kind::kCommand) {
    target_ = target.substr(1);
    // Children whose exit is ignored are reaped unseen, and their exit
    // status with them; the end of a run needs it.
    ::sigaction(SIGCHLD, nullptr, &old_sigchld_);
    if (old_sigchld_.sa_handler == SIG_IGN || (old_sigchld_.sa_flags & SA_NOCLDWAIT) != 0) {
      struct sigaction wait_for = {};
      wait_for.sa_handler = SIG_DFL;
      sigemptyset(&wait_for.sa_mask);
      ::sigaction(SIGCHLD, &wait_for, nullptr);
      restore_sigchld_ = true;
    }
  } else {
    // Pinned now: the file stays where it was meant to be.
    target_ = AbsolutePath(target);
    may_create_ = !UnderDev(target_);
  }
}

HostPrinter::~HostPrinter() {
  EndJob();
  // Commands still running are left to finish on their own.
  ::sigaction(SIGPIPE, &old_sigpipe_, nullptr);
  if (restore_sigchld_) ::sigaction(SIGCHLD, &old_sigchld_, nullptr);
}

uint8_t HostPrinter::StatusFromLines(int lines, bool parallel_port) {
  auto bits = static_cast<uint8_t>(lines & 0xFF);
  if (parallel_port) return static_cast<uint8_t>((bits ^ (kAcknowledge | kIoError)) & 0xF8);
  return static_cast<uint8_t>(((bits ^ kIoError) & (kIoError | kSelected | kOutOfPaper)) | kNotBusy);
}

uint8_t HostPrinter::PrintByte(uint8_t byte) {
  if (fd_ < 0) {
    ReapStrays();
    int error = kind_ == Kind::kCommand ? StartCommand() : OpenPath();
    if (error != 0) return Fail(error);
  }
  line_.push_back(static_cast<char>(byte));
  if (byte == '\n' || byte == '\f' || line_.size() - whole_ >= kLongestLine) {
    if (int error = regular_file_ ? TakeLine() : WriteLine()) return Fail(error);
  }
  if (kind_ == Kind::kCommand || !asks_lines_) return kReady;
  return OpenStatus();
}

Printer::Sent HostPrinter::SendBytes(std::span<const uint8_t> bytes, Judge fails) {
  const bool ready_passes = !fails(kReady);
  Sent sent;
  while (sent.bytes < bytes.size()) {
    if (ready_passes && fd_ >= 0 && (kind_ == Kind::kCommand || !asks_lines_)) {
      // The longest run with no line end that leaves the line short of
      // kLongestLine: no byte of it writes anything.
      const size_t waiting = line_.size() - whole_;
      const size_t room = waiting < kLongestLine - 1 ? kLongestLine - 1 - waiting : 0;
      const std::span<const uint8_t> rest =
          bytes.subspan(sent.bytes, std::min(room, bytes.size() - sent.bytes));
      const auto end =
          std::find_if(rest.begin(), rest.end(), [](uint8_t b) { return b == '\n' || b == '\f'; });
      const auto run = static_cast<size_t>(end - rest.begin());
      if (run > 0) {
        line_.append(reinterpret_cast<const char*>(rest.data()), run);
        sent.bytes += run;
        continue;
      }
    }
    if (uint8_t status = Status(); fails(status)) return {sent.bytes, status};
    if (uint8_t status = PrintByte(bytes[sent.bytes]); fails(status)) return {sent.bytes, status};
    ++sent.bytes;
  }
  return sent;
}

uint8_t HostPrinter::Status() {
  // A spooler has no status of its own; it is not started for a question.
  if (kind_ == Kind::kCommand) return kReady;
  if (fd_ < 0) {
    int error = OpenPath();
    if (error != 0) return Fail(error);
  }
  return OpenStatus();
}

uint8_t HostPrinter::Flush() {
  // Nothing open, nothing to write: the target is not asked.
  if (fd_ < 0) return kReady;
  if (!line_.empty()) {
    if (int error = WriteLine()) return Fail(error);
  }
  return kind_ == Kind::kCommand ? kReady : OpenStatus();
}

void HostPrinter::BeginEntry() {
  if (fd_ < 0 || !regular_file_) return;
  entry_start_ = written_end_ + line_.size();
  if (line_.empty()) marks_.clear();
  marks_.push_back(entry_start_);
}

uint8_t HostPrinter::EndJob() {
  int error = 0;
  if (fd_ >= 0 && !line_.empty()) error = WriteLine();
  if (error == 0 && fd_ >= 0 && regular_file_) error = SettleFile();
  if (error != 0) return Fail(error);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  asks_lines_ = false;
  regular_file_ = false;
  const uint8_t status = child_ > 0 ? AwaitCommand() : kReady;
  ReapStrays();
  return status;
}

int HostPrinter::SettleFile() {
  // The room reserved beyond the end is given back, and what the run
  // printed is on the disk before the run reports its end.
  int error = 0;
  if (reserved_end_ > written_end_ && EndsAsWritten() && ::ftruncate(fd_, static_cast<off_t>(written_end_)) != 0)
    error = errno;
  reserved_end_ = written_end_;
  while (error == 0 && ::fsync(fd_) != 0)
    if (errno != EINTR) error = errno;
  return error;
}

uint8_t HostPrinter::AwaitCommand() {
  // Closing the command's input submits the job; its exit is waited for,
  // so that the next run's job cannot overtake this one, and a command
  // that failed (a non-zero exit, a death by a signal) failed the run.
  // One still running at the deadline is left to finish on its own.
  uint8_t status = kReady;
  const auto deadline = time_.Now() + write_deadline_;
  for (;;) {
    int exit_status = 0;
    pid_t done = ::waitpid(child_, &exit_status, WNOHANG);
    if (done == child_) {
      if (!WIFEXITED(exit_status) || WEXITSTATUS(exit_status) != 0) status = kIoError;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (time_.Now() >= deadline) {
      strays_.push_back(child_);
      break;
    }
    if (done == 0) time_.Pause(kExitPoll);
  }
  child_ = -1;
  return status;
}

int HostPrinter::TakeLine() {
  const uint64_t end = written_end_ + line_.size();
  if (end > size_limit_) return EFBIG;
  if (reserving_ && end > reserved_end_) {
    const int error = ReserveRoom(end);
    if (error == ENOSPC || error == EDQUOT) return error;
    // A file system that cannot reserve room has each line written at its
    // end, so that the write itself tells of a full disk at this line.
    if (error != 0) reserving_ = false;
  }
  // Pieces spare a write call a line while the room for them is reserved.
  if (reserving_ && line_.size() < kFilePiece) {
    whole_ = line_.size();
    return 0;
  }
  return WriteLine();
}

int HostPrinter::ReserveRoom(uint64_t end) {
  // Room for a piece ahead, or at least for this line; a disk that has
  // not even that is full at this line, and the whole names before it
  // fit in the room reserved for them.
  const uint64_t ahead = std::min<uint64_t>(std::max(end, reserved_end_ + kFilePiece + kLongestLine), size_limit_);
  int error = 0;
  for (uint64_t want : {ahead, end}) {
    int done;
    do {
      done = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_end_),
                         static_cast<off_t>(want - reserved_end_));
    } while (done != 0 && errno == EINTR);
    error = done == 0 ? 0 : errno;
    if (error == 0) {
      reserved_end_ = want;
      return 0;
    }
    if (error != ENOSPC && error != EDQUOT) return error;
  }
  return error;
}

void HostPrinter::CutBack() {
  // The whole names gathered before the entry that failed go out first.
  if (entry_start_ > written_end_) {
    line_.resize(static_cast<size_t>(entry_start_ - written_end_));
    WriteLine();  // a failure leaves written_end_ where it got to
  }
  // The file ends after the last whole name it holds; the cut gives back
  // the room reserved beyond it too.
  uint64_t keep = marks_.empty() ? written_end_ : marks_.front();
  for (uint64_t mark : marks_)
    if (mark <= written_end_) keep = mark;
  keep = std::min(keep, written_end_);
  if (EndsAsWritten()) ::ftruncate(fd_, static_cast<off_t>(keep));
}

bool HostPrinter::EndsAsWritten() const {
  struct stat st;
  return ::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) == written_end_;
}

int HostPrinter::OpenPath() {
  // Non-blocking throughout: a FIFO without a reader fails at once (ENXIO)
  // in place of waiting, and a printer device is opened even when it is
  // off line, so that its status can be read.
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = OpenOrErrno(target_.c_str(), flags);
  if (fd < 0 && errno == ENOENT && may_create_) {
    // Only a path where nothing is, not even a dangling link, is created.
    fd = OpenOrErrno(target_.c_str(), flags | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) fd = OpenOrErrno(target_.c_str(), flags);
  }
  if (fd < 0) return errno;

  struct stat st;
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  // A block device would be written over; nothing but these is a printer.
  if (error == 0 && !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) error = EINVAL;
  if (error != 0) {
    ::close(fd);
    return error;
  }
  fd_ = fd;
  regular_file_ = S_ISREG(st.st_mode);
  if (regular_file_) {
    line_.reserve(kFilePiece + kLongestLine);
    written_end_ = reserved_end_ = entry_start_ = static_cast<uint64_t>(st.st_size);
    marks_.assign(1, entry_start_);
    reserving_ = true;
    // A file size limit is a full disk at the line that would pass it.
    struct rlimit limit = {};
    size_limit_ = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                      ? static_cast<uint64_t>(limit.rlim_cur)
                      : UINT64_MAX;
  }
  // Only printer drivers are asked for their status lines; the same
  // request number may mean something else to another driver.
  const unsigned device_major = S_ISCHR(st.st_mode) ? major(st.st_rdev) : 0;
  asks_lines_ = device_major == LP_MAJOR || device_major == USB_CHAR_MAJOR;
  parallel_port_ = device_major == LP_MAJOR;
  return 0;
}

int HostPrinter::StartCommand() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  // A session of its own: the command has no terminal to draw on or to be
  // stopped by, and finishes its job when the terminal goes away.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  std::string shell = "sh", option = "-c";
  char* argv[] = {shell.data(), option.data(), target_.data(), nullptr};
  pid_t pid = -1;
  int error = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (error == 0 && ::fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) error = errno;
  if (error != 0) {
    ::close(ends[1]);
    if (pid > 0) strays_.push_back(pid);
    return error;
  }
  fd_ = ends[1];
  child_ = pid;
  return 0;
}

uint8_t HostPrinter::OpenStatus() {
  if (!asks_lines_) return kReady;
  int lines = 0;
  if (::ioctl(fd_, LPGETSTATUS, &lines) == 0) return StatusFromLines(lines, parallel_port_);
  if (errno == ENOTTY || errno == EINVAL) {
    asks_lines_ = false;
    return kReady;
  }
  return Fail(errno);
}

int HostPrinter::WriteLine() {
  ReapStrays();
  // Bytes past the file size limit are refused before they are written,
  // as a line passing it at its end is: the write would raise SIGXFSZ.
  if (regular_file_ && written_end_ + line_.size() > size_limit_) return EFBIG;
  size_t done = 0;
  // Reckoned from the first write that finds no room, and again from every
  // byte taken after it: a file never waits, so it never asks the time.
  std::optional<SteadyClock::time_point> deadline;
  bool room_promised = false;
  while (done < line_.size()) {
    ssize_t written = ::write(fd_, line_.data() + done, line_.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
      if (regular_file_) written_end_ += static_cast<uint64_t>(written);
      // The deadline is for the printer to take a byte, not a whole line.
      deadline.reset();
      room_promised = false;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Unwritten(done, errno);

    if (!deadline) deadline = time_.Now() + write_deadline_;
    auto left = *deadline - time_.Now();
    if (left <= SteadyClock::duration::zero()) return Unwritten(done, ETIMEDOUT);
    if (room_promised) {
      time_.Pause(std::min<SteadyClock::duration>(left, kRetryPause));
      left = *deadline - time_.Now();
    }
    auto wait_ms =
        std::chrono::ceil<std::chrono::milliseconds>(std::max(left, SteadyClock::duration::zero()));
    int ready = time_.WaitForRoom(fd_, wait_ms);
    if (ready < 0 && errno != EINTR) return Unwritten(done, errno);
    room_promised = ready > 0;
  }
  line_.clear();
  whole_ = 0;
  if (regular_file_) marks_.assign(1, entry_start_);
  return 0;
}

int HostPrinter::Unwritten(size_t written, int error) {
  line_.erase(0, written);
  whole_ -= std::min(whole_, written);
  return error;
}

uint8_t HostPrinter::Fail(int error) {
  if (fd_ >= 0 && regular_file_) CutBack();
  line_.clear();
  whole_ = 0;
  regular_file_ = false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  asks_lines_ = false;
  // A command that failed is not waited for: it may be what hangs.
  if (child_ > 0) strays_.push_back(child_);
  child_ = -1;
  ReapStrays();
  return StatusFromErrno(error);
}

void HostPrinter::ReapStrays() {
  if (strays_.empty()) return;
  std::erase_if(strays_, [](pid_t pid) {
    int status = 0;
    pid_t done;
    do {
      done = ::waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    return done != 0;
  });
}

}  // namespace orvanel::pc
