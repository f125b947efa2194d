#include "pc/host_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/scratch_mount.h"

namespace orvanel::pc {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kShortDeadline{200};
// More bytes than any pipe here holds.
constexpr int kManyBytes = 1 << 20;

// The printer's time, run by the test: it stands still but for what the
// printer waits. A pause passes for real too, as the commands are real
// processes that need the time; a wait for room that finds none within a
// short real slice (enough for a command to end) passes its whole length
// at once, so that a deadline is never waited out.
class TestTime final : public PrinterTime {
 public:
  Clock::time_point Now() override { return Clock::time_point{} + passed_; }
  void Pause(Clock::duration length) override {
    PrinterTime::Pause(length);
    passed_ += length;
  }
  int WaitForRoom(int fd, milliseconds longest) override {
    int ready = PrinterTime::WaitForRoom(fd, std::min(longest, kRealSlice));
    if (ready == 0) passed_ += longest;
    return ready;
  }

  // The time that has passed for the printer.
  milliseconds Passed() const { return std::chrono::duration_cast<milliseconds>(passed_); }

 private:
  static constexpr milliseconds kRealSlice{250};
  Clock::duration passed_{};
};

// As the program's printing judges a status: bit 6 inverted, then any of
// time-out, bits 1 and 3 (I/O error) and out of paper is a failure.
bool Fails(uint8_t status) { return ((status ^ Printer::kAcknowledge) & 0x2B) != 0; }

// The text as the program sends it: the status before each byte, then the
// byte. Returns 0, or the status of the step that failed.
uint8_t Send(Printer& printer, std::string_view text) {
  for (char c : text) {
    uint8_t status = printer.Status();
    if (Fails(status)) return status;
    status = printer.PrintByte(static_cast<uint8_t>(c));
    if (Fails(status)) return status;
  }
  return 0;
}

class HostPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvanel-host-printer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(std::string_view name) const { return (dir_ / name).string(); }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string MakeFifo(std::string_view name) const {
    std::string path = PathOf(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  fs::path dir_;
};

// A file gets whole lines, gathered into pieces: the first line end with a
// piece's worth waiting writes them, as do a flush and the end of the run.
// A line without an end counts as whole at the longest line. Each run
// appends to what the file held.
TEST_F(HostPrinterTest, FileIsAppendedToInPiecesOfWholeLinesAcrossRuns) {
  std::string path = PathOf("out.txt");
  std::ofstream(path, std::ios::binary) << "kept\n";
  HostPrinter printer(path);

  EXPECT_EQ(printer.Status(), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(Send(printer, std::string("AB\r\nC\f\0\xFF", 8)), 0);
  EXPECT_EQ(ReadFile(path), "kept\n");
  printer.Flush();
  std::string expected = "kept\n" + std::string("AB\r\nC\f\0\xFF", 8);
  EXPECT_EQ(ReadFile(path), expected);

  const std::string line = std::string(98, 'x') + "\r\n";
  std::string piece;
  while (piece.size() < HostPrinter::kFilePiece) piece += line;
  EXPECT_EQ(Send(printer, piece.substr(0, piece.size() - 1)), 0);
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(Send(printer, "\ny"), 0);
  expected += piece;
  EXPECT_EQ(ReadFile(path), expected);

  const std::string long_line(HostPrinter::kLongestLine, 'z');
  EXPECT_EQ(Send(printer, long_line), 0);
  printer.EndJob();
  expected += "y" + long_line;
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(Send(printer, "next run"), 0);
  printer.EndJob();
  EXPECT_EQ(ReadFile(path), expected + "next run");
}

// A file that fills up (here: the file size limit) ends after the last
// whole entry, wherever in a piece the limit falls: the line that passes it
// fails with out of paper, the whole entries gathered before its entry are
// written, and what the file got of that entry is cut off. Once there is
// room, the entry sent again is printed once, and nothing is held from
// before to come out with it.
TEST_F(HostPrinterTest, AFullFileEndsAfterTheLastWholeEntry) {
  const std::string path = PathOf("out.txt");
  // An entry of three lines of 100 bytes; entry n (from 0) starts at 300 n.
  auto entry = [](int n) {
    std::string text;
    for (int line = 0; line < 3; ++line) {
      std::string head = "entry " + std::to_string(n) + " line " + std::to_string(line);
      text += head + std::string(98 - head.size(), '.') + "\r\n";
    }
    return text;
  };
  struct Case {
    const char* what;
    rlim_t limit;
  };
  const Case cases[] = {
      {"inside the first piece", 1050},
      {"at the end of an entry", 3000},
      {"inside a later piece", 2 * HostPrinter::kFilePiece + 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    HostPrinter printer(path);
    int failed = -1;
    uint8_t status = 0;
    {
      testing::FileSizeLimit limit(c.limit);
      for (int n = 0; n < 2000 && failed < 0; ++n) {
        printer.BeginEntry();
        status = Send(printer, entry(n));
        if (status != 0) failed = n;
      }
    }
    const int whole = static_cast<int>(c.limit / 300);
    ASSERT_EQ(failed, whole);
    EXPECT_EQ(status, Printer::kOutOfPaper);
    std::string expected;
    for (int n = 0; n < failed; ++n) expected += entry(n);
    EXPECT_EQ(ReadFile(path), expected);

    printer.BeginEntry();
    EXPECT_EQ(Send(printer, entry(failed)), 0);
    printer.BeginEntry();
    EXPECT_EQ(Send(printer, entry(failed + 1)), 0);
    EXPECT_EQ(printer.EndJob(), Printer::kSelected | Printer::kNotBusy);
    EXPECT_EQ(ReadFile(path), expected + entry(failed) + entry(failed + 1));
  }
}

// Another program that writes to the file or cuts it while a run is open
// makes the printer's offsets wrong: the file is then never cut, so that
// nothing of the other program's is lost and no gap of zero bytes is made.
TEST_F(HostPrinterTest, AFileChangedByAnotherProgramIsNeverCut) {
  const std::string path = PathOf("out.txt");
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    bool disk_fills;  // the next line passes the file size limit
    std::string file;
  };
  auto append_other = [&] { std::ofstream(path, std::ios::binary | std::ios::app) << "other\n"; };
  const Case cases[] = {
      {"another program appends, then the run ends", append_other, false, "A\r\nother\nB\r\n"},
      {"another program appends, then the disk fills", append_other, true, "A\r\nother\n"},
      {"another program empties the file, then the run ends", [&] { fs::resize_file(path, 0); }, false,
       "B\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    testing::FileSizeLimit limit(50);
    HostPrinter printer(path);
    printer.BeginEntry();
    EXPECT_EQ(Send(printer, "A\r\n"), 0);
    printer.Flush();
    c.meanwhile();
    printer.BeginEntry();
    if (c.disk_fills) {
      EXPECT_EQ(Send(printer, std::string(100, 'x') + "\r\n"), Printer::kOutOfPaper);
    } else {
      EXPECT_EQ(Send(printer, "B\r\n"), 0);
    }
    printer.EndJob();
    EXPECT_EQ(ReadFile(path), c.file);
  }
}

// Nothing is written past the file size limit, not even a line without its
// end that a flush or the end of a run writes, and a limit the file has
// passed already fails the first line and leaves the file as it was. Each
// case runs in a child with SIGXFSZ as it comes (a write past the limit
// would end it).
TEST_F(HostPrinterTest, NothingIsWrittenPastTheFileSizeLimit) {
  const std::string path = PathOf("out.txt");
  const std::string before(2000, 'k');
  struct Case {
    const char* what;
    rlim_t limit;
    const char* send;
    bool end_run;  // else a flush
  };
  const std::string unended(150, 'x');
  const Case cases[] = {
      {"a line without its end, flushed", 2100, unended.c_str(), false},
      {"a line without its end, at the end of the run", 2100, unended.c_str(), true},
      {"a limit below the file's size: the first line", 1000, "A\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_DFL);
      rlimit limit = {};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = c.limit;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      HostPrinter printer(path);
      printer.BeginEntry();
      uint8_t status = Send(printer, c.send);
      if (status == 0) status = c.end_run ? printer.EndJob() : printer.Flush();
      printer.EndJob();
      if (status != Printer::kOutOfPaper) ::_exit(1);
      ::_exit(ReadFile(path) == before ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not out of paper; 2: the file changed";
  }
}

// A file system that cannot reserve room (ramfs) has each line written at
// its end, so that the write itself meets a full disk at its line.
TEST_F(HostPrinterTest, WithoutRoomReservedEachLineIsWrittenAtItsEnd) {
  testing::ScratchMount disk("ramfs", "");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a ramfs here: " << disk.Refusal();
  const std::string path = disk.PathOf("out.txt");
  HostPrinter printer(path);
  EXPECT_EQ(Send(printer, "A\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "A\r\n");
  EXPECT_EQ(Send(printer, "B"), 0);
  EXPECT_EQ(ReadFile(path), "A\r\n");
  EXPECT_EQ(Send(printer, "\r\n"), 0);
  EXPECT_EQ(ReadFile(path), "A\r\nB\r\n");
  EXPECT_EQ(printer.EndJob(), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(ReadFile(path), "A\r\nB\r\n");
}

// The judge the program uses: bit 6 inverted, then the failure mask.
bool Judged(uint8_t status) { return Fails(status); }

std::span<const uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Bytes sent at once come out as the same bytes sent one at a time: the
// same answers, and the same bytes in the target after every send (a
// file's pieces, lines that reach the longest line, form feeds, a run's
// end). Each pair of printers is one sending at once and one sending a
// byte at a time as every printer does.
TEST_F(HostPrinterTest, BytesSentAtOnceAreSentAsOneAtATime) {
  std::string piece_and_more;
  for (int n = 0; piece_and_more.size() < HostPrinter::kFilePiece + 300; ++n)
    piece_and_more += "line " + std::to_string(n) + std::string(static_cast<size_t>(n % 90), '.') + "\r\n";
  const std::vector<std::string> sends = {
      "AB\r\nC",
      "Q\fR",
      std::string(HostPrinter::kLongestLine - 3, 'x'),
      "yz",
      "\f",
      std::string(2 * HostPrinter::kLongestLine + 5, 'w') + "\r\n",
      piece_and_more,
      std::string("\0\xFF\r", 3),
      "",
  };
  struct Case {
    std::string what;
    std::string at_once, one_by_one;  // targets
    std::string at_once_file, one_by_one_file;
  };
  const Case cases[] = {
      {"a file", PathOf("a"), PathOf("b"), PathOf("a"), PathOf("b")},
      {"a command", "|cat >>'" + PathOf("c") + "'", "|cat >>'" + PathOf("d") + "'", PathOf("c"), PathOf("d")},
      {"a device that takes nothing", "/dev/full", "/dev/full", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostPrinter at_once(c.at_once);
    HostPrinter one_by_one(c.one_by_one);
    for (size_t i = 0; i < sends.size(); ++i) {
      SCOPED_TRACE("send " + std::to_string(i));
      const Printer::Sent got = at_once.SendBytes(BytesOf(sends[i]), Judged);
      const Printer::Sent expected = one_by_one.Printer::SendBytes(BytesOf(sends[i]), Judged);
      EXPECT_EQ(got.bytes, expected.bytes);
      EXPECT_EQ(got.status, expected.status);
      // A command's output is whole only once the run has ended.
      if (!c.at_once_file.empty() && c.at_once.front() != '|') {
        EXPECT_EQ(ReadFile(c.at_once_file), ReadFile(c.one_by_one_file));
      }
    }
    at_once.EndJob();
    one_by_one.EndJob();
    if (!c.at_once_file.empty()) {
      EXPECT_EQ(ReadFile(c.at_once_file), ReadFile(c.one_by_one_file));
      EXPECT_FALSE(ReadFile(c.at_once_file).empty());
    }
  }
}

// /dev/full takes nothing: the byte that ends a line gets the failure, and
// so do a flush and the end of a run that write bytes. The failed bytes are
// dropped, never held for a later write, and the next question is answered
// afresh.
TEST_F(HostPrinterTest, AFailedWriteIsTheStatusOfTheStepThatWroteIt) {
  HostPrinter printer("/dev/full");
  EXPECT_EQ(printer.Status(), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(printer.PrintByte('A'), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(printer.PrintByte('\r'), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(printer.PrintByte('\n'), Printer::kOutOfPaper);
  EXPECT_EQ(printer.Status(), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(printer.PrintByte('\f'), Printer::kOutOfPaper);

  for (bool at_end_of_run : {false, true}) {
    SCOPED_TRACE(at_end_of_run ? "end of the run" : "flush");
    EXPECT_EQ(Send(printer, "B"), 0);
    EXPECT_EQ(at_end_of_run ? printer.EndJob() : printer.Flush(), Printer::kOutOfPaper);
    EXPECT_EQ(printer.Status(), Printer::kSelected | Printer::kNotBusy);
  }
  // Nothing waiting: a flush and an end of run have nothing to fail.
  EXPECT_EQ(printer.Flush(), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(printer.EndJob(), Printer::kSelected | Printer::kNotBusy);
}

// The end of a run waits for the command: one that fails (a non-zero exit,
// a death by a signal) fails the run, even where it took every byte.
TEST_F(HostPrinterTest, ACommandThatFailsFailsTheEndOfItsRun) {
  struct Case {
    std::string command;
    uint8_t end;
  };
  const Case cases[] = {
      {"|cat >/dev/null", Printer::kSelected | Printer::kNotBusy},
      {"|false", Printer::kIoError},
      {"|cat >/dev/null; exit 3", Printer::kIoError},
      {"|cat >/dev/null; kill -9 $$", Printer::kIoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    HostPrinter printer(c.command);
    const uint8_t sent = Send(printer, "one label\r\n");
    // A command that is gone already may fail the write instead.
    if (sent != 0) {
      EXPECT_EQ(sent, Printer::kIoError);
      continue;
    }
    EXPECT_EQ(printer.EndJob(), c.end);
  }
}

// A program started with the exit of its children ignored (SIGCHLD set to
// SIG_IGN, which a start-up can hand down) would have them reaped unseen:
// the command's exit is still what ends the run.
TEST_F(HostPrinterTest, ACommandsExitCountsWhenChildrenAreIgnored) {
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
  {
    HostPrinter printer("|cat >/dev/null; exit 3");
    ASSERT_EQ(Send(printer, "one label\r\n"), 0);
    EXPECT_EQ(printer.EndJob(), Printer::kIoError);
  }
  struct sigaction after = {};
  ::sigaction(SIGCHLD, &before, &after);
  // The printer gives the disposition back as it found it.
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST_F(HostPrinterTest, RelativePathIsInTheDirectoryCurrentAtStart) {
  std::string old_dir = fs::current_path();
  fs::current_path(dir_);
  HostPrinter printer("PRINTER.TXT");
  fs::current_path(old_dir);

  EXPECT_EQ(Send(printer, "x"), 0);
  printer.EndJob();
  EXPECT_EQ(ReadFile(PathOf("PRINTER.TXT")), "x");
}

// Every target that cannot take a byte fails at once with a bit the
// program counts as a failure, creates nothing, and fails again on the next
// try instead of sticking.
TEST_F(HostPrinterTest, UnusableTargetsFailAtOnce) {
  fs::create_directory(dir_ / "dir");
  fs::create_symlink(dir_ / "link-target", dir_ / "dangling");
  struct Case {
    std::string what;
    std::string target;
    uint8_t bit;
  };
  const Case cases[] = {
      {"a directory", PathOf("dir"), Printer::kIoError},
      {"a file in a missing directory", PathOf("missing/out.txt"), Printer::kIoError},
      {"a dangling link, not followed to create", PathOf("dangling"), Printer::kIoError},
      {"a FIFO nobody reads", MakeFifo("fifo"), Printer::kTimeOut},
      {"a printer device that is not there", "/dev/orvanel-no-such-printer", Printer::kIoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestTime time;
    HostPrinter printer(c.target, HostPrinter::kWriteDeadline, time);
    for (int attempt = 0; attempt < 2; ++attempt) {
      uint8_t status = printer.Status();
      EXPECT_TRUE(Fails(status)) << int{status};
      EXPECT_EQ(status & c.bit, c.bit) << int{status};
      status = printer.PrintByte('A');
      EXPECT_TRUE(Fails(status)) << int{status};
      EXPECT_EQ(status & c.bit, c.bit) << int{status};
    }
    printer.EndJob();
    EXPECT_EQ(time.Passed(), milliseconds(0));
  }
  EXPECT_FALSE(fs::exists(dir_ / "link-target"));
  EXPECT_FALSE(fs::exists("/dev/orvanel-no-such-printer"));
  fs::remove("/dev/orvanel-no-such-printer");
}

TEST_F(HostPrinterTest, NullDeviceIsReady) {
  HostPrinter printer("/dev/null");
  EXPECT_EQ(printer.Status(), Printer::kSelected | Printer::kNotBusy);
  EXPECT_EQ(printer.PrintByte('A'), Printer::kSelected | Printer::kNotBusy);
  printer.EndJob();
}

// A FIFO stands for a printer device: off, then switched on (a reader), then
// stuck (a reader that stops reading).
TEST_F(HostPrinterTest, DeviceIsUsedOnceOnAndTimesOutWhenStuck) {
  std::string fifo = MakeFifo("lp");
  TestTime time;
  HostPrinter printer(fifo, HostPrinter::kWriteDeadline, time);
  EXPECT_TRUE(Fails(printer.PrintByte('A')));

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  EXPECT_EQ(Send(printer, "BC\n"), 0);
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_EQ(std::string(got, 3), "BC\n");

  // The reader stops reading: the lines with room go at once, and the one
  // that finds none waits out the ten-second deadline and fails with the
  // time-out bit on its line feed.
  const std::string line = std::string(99, 'D') + "\n";
  int accepted = 0;
  uint8_t status = 0;
  milliseconds before_last{};
  for (; accepted < kManyBytes; ++accepted) {
    before_last = time.Passed();
    status = printer.PrintByte(static_cast<uint8_t>(line[static_cast<size_t>(accepted) % line.size()]));
    if (Fails(status)) break;
  }
  EXPECT_EQ(status & Printer::kTimeOut, Printer::kTimeOut) << int{status};
  EXPECT_EQ(accepted % line.size(), line.size() - 1);
  EXPECT_GE(accepted, 1);
  EXPECT_LE(accepted, 4096 + static_cast<int>(line.size()));
  EXPECT_EQ(before_last, milliseconds(0));
  EXPECT_EQ(time.Passed(), std::chrono::seconds(10));

  // Reading again frees the printer for the next line.
  char drain[4096];
  while (::read(reader, drain, sizeof drain) > 0) {
  }
  EXPECT_EQ(Send(printer, "E\f"), 0);
  EXPECT_EQ(::read(reader, got, 2), 2);
  EXPECT_EQ(std::string(got, 2), "E\f");
  printer.EndJob();
  ::close(reader);
}

TEST_F(HostPrinterTest, CommandGetsEachRunAsOneJob) {
  std::string out = PathOf("jobs");
  TestTime time;
  HostPrinter printer("|echo job >>'" + out + "'; cat >>'" + out + "'", HostPrinter::kWriteDeadline, time);

  // A status question starts no job.
  EXPECT_EQ(printer.Status(), Printer::kSelected | Printer::kNotBusy);
  printer.EndJob();
  EXPECT_FALSE(fs::exists(out));

  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  EXPECT_EQ(Send(printer, every_byte), 0);
  printer.EndJob();
  // The end of the run waited for the command to finish.
  EXPECT_EQ(ReadFile(out), "job\n" + every_byte);
  EXPECT_EQ(Send(printer, "second"), 0);
  printer.EndJob();
  EXPECT_EQ(ReadFile(out), "job\n" + every_byte + "job\nsecond");
}

// A command that reads nothing fails the run instead of taking the
// program down with SIGPIPE or leaving it waiting; SIGPIPE is ignored while
// the printer exists and as it was after.
TEST_F(HostPrinterTest, CommandThatDoesNotReadFails) {
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
  struct Case {
    std::string command;
    uint8_t bit;
    milliseconds waited;  // by the printer
  };
  const Case cases[] = {
      {"|exit 3", Printer::kIoError, milliseconds(0)},
      {"|/nonexistent/orvanel-spooler", Printer::kIoError, milliseconds(0)},
      {"|sleep 2", Printer::kTimeOut, HostPrinter::kWriteDeadline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TestTime time;
    HostPrinter printer(c.command, HostPrinter::kWriteDeadline, time);
    struct sigaction during = {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &during), 0);
    EXPECT_EQ(during.sa_handler, SIG_IGN);
    uint8_t status = 0;
    for (int sent = 0; sent < kManyBytes && !Fails(status); ++sent)
      status = printer.PrintByte(sent % 80 == 79 ? '\n' : 'A');
    EXPECT_EQ(status & c.bit, c.bit) << int{status};
    // A failed command is not waited for at the end of the run.
    printer.EndJob();
    EXPECT_EQ(time.Passed(), c.waited);
  }
  struct sigaction after = {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(HostPrinterTest, EndOfRunDoesNotWaitLongForASlowCommand) {
  TestTime time;
  HostPrinter printer("|cat >/dev/null; sleep 2", kShortDeadline, time);
  EXPECT_EQ(Send(printer, "A"), 0);
  EXPECT_EQ(time.Passed(), milliseconds(0));
  printer.EndJob();
  EXPECT_EQ(time.Passed(), kShortDeadline);
}

TEST(HostPrinterLines, StatusLinesBecomeTheStatusByte) {
  struct Case {
    const char* what;
    int lines;
    bool parallel_port;
    uint8_t status;
  };
  const Case cases[] = {
      {"parallel, ready", 0xDF, true, 0x90},
      {"parallel, busy", 0x5F, true, 0x10},
      {"parallel, acknowledging", 0x9F, true, 0xD0},
      {"parallel, error", 0xD7, true, 0x98},
      {"parallel, out of paper", 0xFF, true, 0xB0},
      {"parallel, not selected", 0xC8, true, 0x80},
      {"USB, ready", 0x18, false, 0x90},
      {"USB, error", 0x10, false, 0x98},
      {"USB, out of paper", 0x38, false, 0xB0},
      {"USB, not selected", 0x08, false, 0x80},
  };
  for (const Case& c : cases)
    EXPECT_EQ(int{HostPrinter::StatusFromLines(c.lines, c.parallel_port)}, int{c.status}) << c.what;
}

}  // namespace
}  // namespace orvanel::pc
