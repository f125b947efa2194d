// ORVANEL on a Linux terminal: reads the options, sets up the terminal
// machine and runs the program on it.

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/headless/key_script.h"
#include "pc/headless_stop.h"
#include "pc/installed_files.h"
#include "pc/terminal/terminal_machine.h"
#include "core/version.h"
#include "pc/paper_layout.h"
#include "pc/utf8_printer.h"
#include "shell/options.h"
#include "shell/program.h"
#ifdef ORVANEL_PDF
#include "pc/pdf/pdf_printer.h"
#endif

namespace {

constexpr std::string_view kPdfPrefix = "pdf:";

#ifdef ORVANEL_PDF
constexpr bool kPdfPrinting = true;
#else
constexpr bool kPdfPrinting = false;
#endif

// The printer the options name; null, and why in *problem, when it cannot
// be had (the library a pdf: printer draws with cannot be loaded).
std::unique_ptr<orvanel::pc::Printer> MakePrinter(const orvanel::Options& options, std::string* problem) {
#ifdef ORVANEL_PDF
  if (options.printer.starts_with(kPdfPrefix))
    return orvanel::pc::PdfPrinter::Open(options.printer.substr(kPdfPrefix.size()), options.paper, problem,
                                         orvanel::pc::PdfPrinter::kCairoLibrary);
#else
  (void)problem;
#endif
  auto printer = std::make_unique<orvanel::pc::HostPrinter>(
      options.printer.empty() ? orvanel::pc::TerminalMachine::kDefaultPrinter : options.printer);
  if (options.printer_text == orvanel::pc::TextEncoding::kUtf8)
    return std::make_unique<orvanel::pc::Utf8Printer>(std::move(printer));
  return printer;
}

// Why a run stopped outside the program's own handling, kept without
// allocating: memory may be what ran out.
struct Failure {
  char text[256] = "";

  bool Any() const { return text[0] != '\0'; }
  // The exception being handled.
  void Note() {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      std::snprintf(text, sizeof text, "stopped: out of memory");
    } catch (const std::exception& error) {
      std::snprintf(text, sizeof text, "stopped by an internal error: %s", error.what());
    } catch (...) {
      std::snprintf(text, sizeof text, "stopped by an internal error: unknown failure");
    }
  }
  void Report() const {
    if (Any()) std::fprintf(stderr, "orvanel: %s\n", text);
  }
};

// --keys: the program on the key-script machine. Returns the exit status.
int RunKeyScript(const orvanel::Options& options, std::unique_ptr<orvanel::pc::Printer> printer) {
  std::string text;
  const std::string unread = orvanel::pc::ReadKeyScriptFile(options.keys, &text);
  if (!unread.empty()) {
    std::fprintf(stderr, "orvanel: cannot read the key script '%s': %s\n", options.keys.c_str(),
                 unread.c_str());
    return 2;
  }
  std::string problem;
  std::vector<orvanel::pc::Key> keys = orvanel::pc::ParseKeyScript(text, &problem);
  if (!problem.empty()) {
    std::fprintf(stderr, "orvanel: %s: %s\n", options.keys.c_str(), problem.c_str());
    return 2;
  }

  orvanel::pc::KeyScriptMachine script(std::move(keys), std::move(printer));
  for (const auto& [letter, dir] : options.drives) script.disk().MapDrive(letter, dir);
  int status = 1;
  bool script_ended = false;
  Failure failure;
  try {
    orvanel::Program program(script.machine(), options.program);
    status = program.Run();
  } catch (const orvanel::pc::ScriptEnded&) {
    script_ended = true;
    status = 3;
  } catch (...) {
    failure.Note();
  }
  if (options.screen || status != 0) {
    try {
      std::string screen = script.ScreenLines();
      std::fwrite(screen.data(), 1, screen.size(), stdout);
      std::fflush(stdout);
    } catch (const std::bad_alloc&) {
      // No memory left to show the screen in.
    }
  }
  if (script_ended)
    std::fprintf(stderr, "orvanel: the key script '%s' ended while the program waited for a key\n",
                 options.keys.c_str());
  failure.Report();
  return status;
}

// A write past the file size limit (ulimit -f) then fails with EFBIG, which
// the program reports like a full disk, instead of the signal killing it.
// A handler that does nothing rather than SIG_IGN: a command the printer
// starts gets the default action back, as a handled signal is not inherited.
void OnFileTooLarge(int) {}

void SurviveFileSizeLimit() {
  struct sigaction action = {};
  action.sa_handler = OnFileTooLarge;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGXFSZ, &action, nullptr);
}

// The whole run, but for what main does first. Returns the exit status.
int Run(int argc, char** argv) {
  orvanel::Options options;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string wrong = orvanel::ParseOptions(args, kPdfPrinting, &options);
  if (!wrong.empty()) {
    std::fprintf(stderr, "orvanel: %s; %.*s\n", wrong.c_str(), static_cast<int>(orvanel::kUsage.size()),
                 orvanel::kUsage.data());
    return 2;
  }
  if (options.help) {
    std::printf("ORVANEL %.*s, ", static_cast<int>(orvanel::kVersionText.size()), orvanel::kVersionText.data());
    std::fputs(orvanel::HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("ORVANEL %.*s\n", static_cast<int>(orvanel::kVersionText.size()), orvanel::kVersionText.data());
    return 0;
  }

  // Before the terminal is taken: a printer that cannot be had is told as
  // a bad option is.
  std::string problem;
  std::unique_ptr<orvanel::pc::Printer> printer = MakePrinter(options, &problem);
  if (!printer) {
    std::fprintf(stderr, "orvanel: %s\n", problem.c_str());
    return 2;
  }
  orvanel::pc::ProvideQuickManual(orvanel::pc::InstalledDataDirs(ORVANEL_DATA_FROM_PROGRAM, ORVANEL_DATA_DIR),
                                  ".");
  if (!options.keys.empty()) return RunKeyScript(options, std::move(printer));

  std::unique_ptr<orvanel::pc::TerminalMachine> terminal =
      orvanel::pc::TerminalMachine::Start(std::move(printer), &problem);
  if (!terminal) {
    std::fprintf(stderr, "orvanel: %s\n", problem.c_str());
    return 1;
  }
  for (const auto& [letter, dir] : options.drives) terminal->disk().MapDrive(letter, dir);

  int status = 1;
  Failure failure;
  try {
    orvanel::Program program(terminal->machine(), options.program);
    status = program.Run();
  } catch (...) {
    failure.Note();
  }
  terminal->Restore();
  if (status != 0) {
    try {
      terminal->DumpScreen(stdout);
    } catch (const std::bad_alloc&) {
      // No memory left to show the screen in.
    }
  }
  failure.Report();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  SurviveFileSizeLimit();
  try {
    return Run(argc, argv);
  } catch (...) {
    // Before the program ran or after it ended (the terminal, where it was
    // taken, has been given back as the machine went).
    Failure failure;
    failure.Note();
    failure.Report();
    return 1;
  }
}
