// ORVANEL on a Linux terminal: reads the options, sets up the terminal
// machine and runs the program on it.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "pc/headless/key_script.h"
#include "pc/headless_stop.h"
#include "pc/host_printer.h"
#include "pc/installed_files.h"
#include "pc/terminal/terminal_machine.h"
#include "core/version.h"
#include "pc/paper_layout.h"
#include "pc/utf8_printer.h"
#include "shell/options.h"
#include "shell/program.h"
#ifdef ORVANEL_PDF
#include "pc/pdf/pdf_printer.h"
#include "pc/pdf/sheet_options.h"
#endif

namespace {

constexpr std::string_view kPdfPrefix = "pdf:";

#ifdef ORVANEL_PDF
constexpr bool kPdfPrinting = true;
using Sheet = std::optional<orvanel::pc::SheetPrinting>;
#else
constexpr bool kPdfPrinting = false;
struct Sheet {};
#endif

#ifdef ORVANEL_PDF
// The label sheet the options name, its values read by the pdf: printer's
// own rules; "" or what is wrong. Listings and letters printed beside the
// labels go on paper of the sheet's size unless --page says otherwise.
std::string ReadSheet(orvanel::Options* options, std::optional<orvanel::pc::SheetPrinting>* printing) {
  namespace pc = orvanel::pc;
  const orvanel::Options::Sheet& given = options->sheet;
  if (given.name.empty() || given.name == "list") return "";
  std::string problem;
  std::optional<pc::LabelSheet> sheet = pc::SheetOption(given.name, pc::kTemplateDir, &problem);
  if (!sheet) return problem;
  pc::SheetPrinting settings;
  settings.sheet = *sheet;
  settings.outline = given.outline;
  if (given.first_label) {
    std::optional<int> first = pc::FirstLabelOption(*given.first_label, &problem);
    if (!first) return problem;
    settings.first_label = *first;
  }
  if (given.offset) {
    std::optional<std::pair<double, double>> offset = pc::SheetOffsetOption(*given.offset, &problem);
    if (!offset) return problem;
    std::tie(settings.offset_x, settings.offset_y) = *offset;
  }
  if (given.scale) {
    std::optional<std::pair<double, double>> scale = pc::SheetScaleOption(*given.scale, &problem);
    if (!scale) return problem;
    std::tie(settings.scale_x, settings.scale_y) = *scale;
  }
  if (std::string wrong = pc::CheckSheetPrinting(settings); !wrong.empty()) return wrong;
  std::optional<std::string_view> paper = pc::SheetPaper(settings.sheet);
  if (paper && !options->page_given) options->paper = *pc::PaperNamed(*paper);
  *printing = std::move(settings);
  return "";
}
#endif

// The printer the options name; null, and why in *problem, when it cannot
// be had (the library a pdf: printer draws with cannot be loaded).
std::unique_ptr<orvanel::pc::Printer> MakePrinter(const orvanel::Options& options, std::string* problem,
                                                  [[maybe_unused]] const Sheet& sheet) {
#ifdef ORVANEL_PDF
  if (options.printer.starts_with(kPdfPrefix))
    return orvanel::pc::PdfPrinter::Open(options.printer.substr(kPdfPrefix.size()), options.paper, problem,
                                         orvanel::pc::PdfPrinter::kCairoLibrary, sheet);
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
  Sheet sheet;
#ifdef ORVANEL_PDF
  if (wrong.empty()) wrong = ReadSheet(&options, &sheet);
#endif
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
#ifdef ORVANEL_PDF
  if (options.sheet.name == "list") {
    std::fputs(orvanel::pc::SheetListOption(orvanel::pc::kTemplateDir).c_str(), stdout);
    return 0;
  }
#endif
  if (options.version) {
    std::printf("ORVANEL %.*s\n", static_cast<int>(orvanel::kVersionText.size()), orvanel::kVersionText.data());
    return 0;
  }

  // Before the terminal is taken: a printer that cannot be had is told as
  // a bad option is.
  std::string problem;
  std::unique_ptr<orvanel::pc::Printer> printer = MakePrinter(options, &problem, sheet);
  if (!printer) {
    std::fprintf(stderr, "orvanel: %s\n", problem.c_str());
    return 2;
  }
  orvanel::pc::ProvideQuickManual(orvanel::pc::InstalledDataDirs(ORVANEL_DATA_FROM_PROGRAM, ORVANEL_DATA_DIR),
                                  ".");
  // The labels a pdf: printer cut, told when the program has ended.
  std::shared_ptr<const int> cut_labels;
#ifdef ORVANEL_PDF
  if (auto* pdf = dynamic_cast<orvanel::pc::PdfPrinter*>(printer.get())) cut_labels = pdf->CutLabels();
#endif
  auto tell_cut = [&cut_labels] {
    if (cut_labels && *cut_labels > 0)
      std::fprintf(stderr, "orvanel: %d label%s had a line too long for the label, cut at its edge\n",
                   *cut_labels, *cut_labels == 1 ? "" : "s");
  };
  if (!options.keys.empty()) {
    const int status = RunKeyScript(options, std::move(printer));
    tell_cut();
    return status;
  }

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
  tell_cut();
  return status;
}

// The end of the process once the run is over: everything it wrote is
// written, synced and closed by then (the printer and the name file went
// with the machine, the terminal was given back), and the streams are
// flushed here. The libraries' own finalizers are left out: they would
// only bring their code back into memory to tidy up what the process is
// giving up anyway. A sanitizer build ends as usual, so that its checks at
// the exit run.
[[noreturn]] void EndProcess(int status) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  std::exit(status);
#else
  std::fflush(nullptr);
  ::_exit(status);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  SurviveFileSizeLimit();
  int status = 1;
  try {
    status = Run(argc, argv);
  } catch (...) {
    // Before the program ran or after it ended (the terminal, where it was
    // taken, has been given back as the machine went).
    Failure failure;
    failure.Note();
    failure.Report();
  }
  EndProcess(status);
}
