// ORVANEL on a Linux terminal: reads the options, sets up the terminal
// machine and runs the program on it.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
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
#include "shell/program.h"
#ifdef ORVANEL_PDF
#include "pc/pdf/pdf_printer.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: orvanel [--help] [--version] [--drive X=DIR]... [--printer TARGET] [--page letter|a4] "
    "[--close-up] [--text utf-8|cp437|windows-1252] [--keys FILE [--screen]]";

constexpr const char* kHelp =
    "names and addresses: mailing labels and form letters.\n"
    "\n"
    "usage: orvanel [--help] [--version] [--drive X=DIR]... [--printer TARGET]\n"
    "               [--page letter|a4] [--close-up]\n"
    "               [--text utf-8|cp437|windows-1252] [--keys FILE [--screen]]\n"
    "\n"
    "Options:\n"
    "  --drive X=DIR  let drive letter X (A to H) stand for the directory DIR;\n"
    "                 may be given for several drives. Drive A: is the current\n"
    "                 directory unless mapped; unmapped drives B: to H: are\n"
    "                 not ready, like empty floppy drives.\n"
    "  --printer TARGET\n"
    "                 where printed output goes; the last one given counts:\n"
    "                   FILE        appended to, created if it does not exist;\n"
    "                               the default is PRINTER.TXT in the current\n"
    "                               directory\n"
    "                   DEVICE      a printer device such as /dev/usb/lp0 or\n"
    "                               /dev/lp0, whose status the program reads\n"
    "                   '|COMMAND'  each printing run piped to COMMAND, run by\n"
    "                               /bin/sh, such as '|lp -o raw'\n"
    "                   pdf:FILE    a PDF of the printer's paper, 10 characters\n"
    "                               and 6 lines an inch: written whole at the\n"
    "                               end of each printing, it holds all that\n"
    "                               was printed since the program started and\n"
    "                               replaces the FILE of an earlier run\n"
    "                 A printer that fails, or does not take a byte within\n"
    "                 10 seconds, gives the PRINTER PROBLEM message.\n"
    "  --page letter|a4\n"
    "                 the paper of a pdf: printer; letter unless given\n"
    "  --close-up     labels leave out the lines a name has empty and move the\n"
    "                 lines below up, so that no address has a gap; each label\n"
    "                 keeps its height, the freed lines blank at its foot\n"
    "  --text utf-8|cp437|windows-1252\n"
    "                 how names written out to a comma-separated file are\n"
    "                 encoded: UTF-8 (the default), the PC's code page 437\n"
    "                 or Windows-1252. Comma-separated and header-row files\n"
    "                 read in are taken as their bytes show (UTF-16 or UTF-8\n"
    "                 after a byte-order mark, UTF-8, Windows-1252, code page\n"
    "                 437); with windows-1252 they are read as Windows-1252\n"
    "                 unless a byte-order mark says otherwise, and header-row\n"
    "                 files are written in it too (else UTF-8 with a\n"
    "                 byte-order mark). vCard files are always UTF-8.\n"
    "  --keys FILE    run without a terminal, typing the keys of FILE as a\n"
    "                 person watching the screen would: characters stand for\n"
    "                 themselves, <Enter> <Esc> <Tab> <BS> <Del> <Ins> <Home>\n"
    "                 <End> <Up> <Down> <Left> <Right> <PgUp> <PgDn> <F1>..<F10>\n"
    "                 for those keys, << for <; line ends are not keys and a\n"
    "                 line starting with # is a comment. Sounds and pauses\n"
    "                 take no time. The exit status is the program's, or 3\n"
    "                 when the script ends first.\n"
    "  --screen       with --keys: print the last screen at the end\n"
    "  --help         show this text and end\n"
    "  --version      show the version and end\n"
    "\n"
    "The program needs a terminal of at least 80 x 25. Keys: the letters of the\n"
    "menus, Enter, Esc (back), F1 to F10, the cursor keys, Home, End, PgUp,\n"
    "PgDn, Ins and Del, Backspace and Tab. The quick manual KIVQUICK.MAN is\n"
    "read from the current directory; the program copies it there from its\n"
    "installed files when it is missing.\n";

static_assert(orvanel::pc::HostPrinter::kWriteDeadline == std::chrono::seconds(10),
              "the help text names the printer's deadline");

struct Options {
  bool help = false;
  bool version = false;
  std::vector<std::pair<char, std::string>> drives;
  std::string printer = orvanel::pc::TerminalMachine::kDefaultPrinter;
  bool page_given = false;
  orvanel::pc::Paper paper = orvanel::pc::LetterPaper();
  orvanel::ProgramOptions program;
  std::string keys;  // the key script, when run from one
  bool screen = false;
};

constexpr std::string_view kPdfPrefix = "pdf:";

// Reads "X=DIR" with X a drive letter A-H in either case and DIR not empty.
bool ParseDrive(std::string_view text, Options* options) {
  if (text.size() < 3 || text[1] != '=') return false;
  char letter = text[0];
  if (letter >= 'a' && letter <= 'h') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'H') return false;
  options->drives.emplace_back(letter, std::string(text.substr(2)));
  return true;
}

// Reads a path, "|" and a command that is more than blanks, or "pdf:" and
// a path.
bool ParsePrinter(std::string_view text, Options* options) {
  if (text.empty()) return false;
  if (text[0] == '|' && text.find_first_not_of(" \t", 1) == std::string_view::npos) return false;
  if (text == kPdfPrefix) return false;
  options->printer = text;
  return true;
}

bool ParsePage(std::string_view text, Options* options) {
  std::optional<orvanel::pc::Paper> paper = orvanel::pc::PaperNamed(text);
  if (!paper) return false;
  options->paper = *paper;
  options->page_given = true;
  return true;
}

// The printer the options name; null, and why in *problem, when it cannot
// be had (the library a pdf: printer draws with cannot be loaded).
std::unique_ptr<orvanel::pc::Printer> MakePrinter(const Options& options, std::string* problem) {
#ifdef ORVANEL_PDF
  if (options.printer.starts_with(kPdfPrefix))
    return orvanel::pc::PdfPrinter::Open(options.printer.substr(kPdfPrefix.size()), options.paper, problem,
                                         orvanel::pc::PdfPrinter::kCairoLibrary);
#else
  (void)problem;
#endif
  return std::make_unique<orvanel::pc::HostPrinter>(options.printer);
}

// Reads "utf-8" (or "utf8"), "cp437" or "windows-1252" (or "cp1252"), in
// either case.
bool ParseText(std::string_view text, Options* options) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "utf-8" || lower == "utf8") {
    options->program.text_encoding = orvanel::pc::TextEncoding::kUtf8;
  } else if (lower == "cp437") {
    options->program.text_encoding = orvanel::pc::TextEncoding::kCp437;
  } else if (lower == "windows-1252" || lower == "cp1252") {
    options->program.text_encoding = orvanel::pc::TextEncoding::kWindows1252;
  } else {
    return false;
  }
  return true;
}

// Returns "" or what is wrong with the command line.
std::string ParseOptions(int argc, char** argv, Options* options) {
  for (int at = 1; at < argc; ++at) {
    std::string_view arg = argv[at];
    if (arg == "--help") {
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (arg == "--drive") {
      if (at + 1 >= argc) return "--drive needs X=DIR";
      std::string_view value = argv[++at];
      if (!ParseDrive(value, options)) return "bad drive mapping '" + std::string(value) + "'";
    } else if (arg.starts_with("--drive=")) {
      std::string_view value = arg.substr(8);
      if (!ParseDrive(value, options)) return "bad drive mapping '" + std::string(value) + "'";
    } else if (arg == "--printer") {
      if (at + 1 >= argc) return "--printer needs a file, a device or '|COMMAND'";
      std::string_view value = argv[++at];
      if (!ParsePrinter(value, options)) return "bad printer '" + std::string(value) + "'";
    } else if (arg.starts_with("--printer=")) {
      std::string_view value = arg.substr(10);
      if (!ParsePrinter(value, options)) return "bad printer '" + std::string(value) + "'";
    } else if (arg == "--page") {
      if (at + 1 >= argc) return "--page needs letter or a4";
      std::string_view value = argv[++at];
      if (!ParsePage(value, options)) return "bad page '" + std::string(value) + "', not letter or a4";
    } else if (arg.starts_with("--page=")) {
      std::string_view value = arg.substr(7);
      if (!ParsePage(value, options)) return "bad page '" + std::string(value) + "', not letter or a4";
    } else if (arg == "--close-up") {
      options->program.close_up = true;
    } else if (arg == "--text") {
      if (at + 1 >= argc) return "--text needs utf-8, cp437 or windows-1252";
      std::string_view value = argv[++at];
      if (!ParseText(value, options)) return "bad text encoding '" + std::string(value) + "'";
    } else if (arg.starts_with("--text=")) {
      std::string_view value = arg.substr(7);
      if (!ParseText(value, options)) return "bad text encoding '" + std::string(value) + "'";
    } else if (arg == "--keys" || arg.starts_with("--keys=")) {
      if (arg == "--keys" && at + 1 >= argc) return "--keys needs a file";
      std::string_view value = arg == "--keys" ? std::string_view(argv[++at]) : arg.substr(7);
      if (value.empty()) return "--keys needs a file";
      options->keys = value;
    } else if (arg == "--screen") {
      options->screen = true;
    } else if (arg.starts_with("-")) {
      return "unknown option '" + std::string(arg) + "'";
    } else {
      return "unexpected argument '" + std::string(arg) + "'";
    }
  }
  if (options->screen && options->keys.empty()) return "--screen goes with --keys";
  if (options->printer.starts_with(kPdfPrefix)) {
#ifndef ORVANEL_PDF
    return "this orvanel was built without PDF printing (cairo was missing)";
#endif
  } else if (options->page_given) {
    return "--page is for a pdf: printer";
  }
  return "";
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
int RunKeyScript(const Options& options, std::unique_ptr<orvanel::pc::Printer> printer) {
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
  Options options;
  std::string wrong = ParseOptions(argc, argv, &options);
  if (!wrong.empty()) {
    std::fprintf(stderr, "orvanel: %s; %s\n", wrong.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::printf("ORVANEL %.*s, ", static_cast<int>(orvanel::kVersionText.size()), orvanel::kVersionText.data());
    std::fputs(kHelp, stdout);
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
