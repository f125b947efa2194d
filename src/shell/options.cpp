/*
 * Turns the command line into an Options value and builds the help text, both from one table of
 * option rows. ParseOptions takes the arguments in order, has RowOf find the row of each, fetches
 * its value from behind "=" or from the next argument, and passes that to the row's apply
 * function. An apply function stores the value and returns "", or returns a message, which ends
 * the parse with the earlier options already stored. Combinations are tested by CheckTogether only
 * after the last argument, so the order in which options are given does not affect those tests.
 */
#include "shell/options.h"

#include <optional>

#include "pc/host_printer.h"

namespace orvanel {

namespace {

// Matched exactly, in lower case: "PDF:x" is taken as an ordinary target. SetPrinter refuses the
// prefix with nothing behind it, and CheckTogether tells a PDF target from the others by it.
constexpr std::string_view kPdfPrefix = "pdf:";

// The column the descriptions of --help begin in.
constexpr size_t kHelpIndent = 17;

std::string Quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

// An option without a value that turns on one flag of the options.
template <bool Options::*kFlag>
std::string SetFlag(std::string_view, Options* options) {
  // The flag is a template argument, so every flag gets a function of its own with the signature
  // the table's apply column needs. The unnamed text is "" here, as these rows take no value.
  options->*kFlag = true;
  return "";
}

// "X=DIR" with X a drive letter A-H in either case and DIR not empty.
std::string AddDrive(std::string_view text, Options* options) {
  // The length is tested first, so that text[0] and text[1] exist. The '\0' fails the range test
  // below, which gives a short text or a missing "=" the same message as a wrong letter: "c=/tmp"
  // becomes C and "/tmp", while "C=" has only two characters and is refused.
  char letter = text.size() >= 3 && text[1] == '=' ? text[0] : '\0';
  if (letter >= 'a' && letter <= 'h') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'H') return "bad drive mapping " + Quoted(text);
  // A letter given twice is not refused here: both pairs are added, in the order typed.
  options->drives.emplace_back(letter, std::string(text.substr(2)));
  return "";
}

// A path, "|" and a command that is more than blanks, or "pdf:" and a path.
std::string SetPrinter(std::string_view text, Options* options) {
  // The search starts behind the bar, so "|" and "|  " both count as no command, while "|lp"
  // passes. For "|" alone it starts at the end of the text, which is allowed and finds nothing.
  const bool no_command = text.starts_with('|') && text.find_first_not_of(" \t", 1) == std::string_view::npos;
  if (text.empty() || no_command || text == kPdfPrefix) return "bad printer " + Quoted(text);
  options->printer = text;
  return "";
}

std::string SetPage(std::string_view text, Options* options) {
  std::optional<pc::Paper> paper = pc::PaperNamed(text);
  if (!paper) return "bad page " + Quoted(text) + ", not letter or a4";
  options->paper = *paper;
  // The paper alone cannot show whether --page was typed, since letter is also the default.
  // CheckTogether needs to know, to refuse --page without a pdf: printer.
  options->page_given = true;
  return "";
}

// SetFlag cannot serve here: its template argument points to a bool directly in Options, and this
// one lies inside options->program.
std::string SetCloseUp(std::string_view, Options* options) {
  options->program.close_up = true;
  return "";
}

// Changes A to Z only and passes other bytes through, whatever the locale is.
std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// "utf-8" (or "utf8") or "cp437", in either case; with `windows_1252`,
// "windows-1252" (or "cp1252") as well.
std::optional<pc::TextEncoding> EncodingNamed(std::string_view text, bool windows_1252 = false) {
  const std::string lower = LowerCase(text);
  if (lower == "utf-8" || lower == "utf8") return pc::TextEncoding::kUtf8;
  if (lower == "cp437") return pc::TextEncoding::kCp437;
  if (windows_1252 && (lower == "windows-1252" || lower == "cp1252")) return pc::TextEncoding::kWindows1252;
  return std::nullopt;
}

// The exchange files take Windows-1252 as well ("windows-1252" or
// "cp1252", in either case).
std::string SetText(std::string_view text, Options* options) {
  std::optional<pc::TextEncoding> encoding = EncodingNamed(text, true);
  if (!encoding) return "bad text encoding " + Quoted(text);
  options->program.text_encoding = *encoding;
  return "";
}

// Leaves windows_1252 at false, so "cp1252" is refused here although --text takes it.
std::string SetPrinterText(std::string_view text, Options* options) {
  std::optional<pc::TextEncoding> encoding = EncodingNamed(text);
  if (!encoding) return "bad printer text encoding " + Quoted(text);
  options->printer_text = *encoding;
  return "";
}

// ParseOptions notices only a value that is absent; "--keys=" brings one that is present but
// empty. It has to be refused here, because CheckTogether reads empty keys as --keys not given.
std::string SetKeys(std::string_view text, Options* options) {
  if (text.empty()) return "--keys needs a file";
  options->keys = text;
  return "";
}

// The options that go with --sheet: each keeps its text, and the first
// given is named if --sheet is not.
std::string NoteSheetOption(std::string_view name, Options* options) {
  // Later options leave the first name in place: "--first-label 3 --sheet-scale 99,99" without
  // --sheet is reported as "--first-label goes with --sheet".
  if (options->sheet.other.empty()) options->sheet.other = name;
  return "";
}

std::string SetSheet(std::string_view text, Options* options) {
  options->sheet.name = text;
  return "";
}

// Keeps the text as typed without reading numbers from it, so a malformed offset is not reported
// by the parse. The scale and the first label are kept the same way.
std::string SetSheetOffset(std::string_view text, Options* options) {
  options->sheet.offset = text;
  return NoteSheetOption("--sheet-offset", options);
}

std::string SetSheetScale(std::string_view text, Options* options) {
  options->sheet.scale = text;
  return NoteSheetOption("--sheet-scale", options);
}

std::string SetFirstLabel(std::string_view text, Options* options) {
  options->sheet.first_label = text;
  return NoteSheetOption("--first-label", options);
}

std::string SetSheetOutline(std::string_view, Options* options) {
  options->sheet.outline = true;
  return NoteSheetOption("--sheet-outline", options);
}

// The name stands for --sheet and `other` for the options that go with it. A new sheet option must
// call NoteSheetOption, or this test and CheckTogether will not see it.
bool AnySheetOption(const Options::Sheet& sheet) { return !sheet.name.empty() || !sheet.other.empty(); }

// The help of --printer has the 10 seconds written into its text. A changed deadline stops the
// build here until that text is changed too.
static_assert(pc::HostPrinter::kWriteDeadline == std::chrono::seconds(10),
              "the help text names the printer's deadline");

// Each row holds the name, the value as the help shows it, the message for a missing value, the
// apply function and the description. An empty value column means the option takes none; RowOf,
// ParseOptions and HelpText all go by that. The help lists the rows in this order.
constexpr OptionRow kOptionRows[] = {
    {"--drive", "X=DIR", "--drive needs X=DIR", AddDrive,
     "let drive letter X (A to H) stand for the directory DIR;\n"
     "may be given for several drives. Drive A: is the current\n"
     "directory unless mapped; unmapped drives B: to H: are\n"
     "not ready, like empty floppy drives.\n"},
    {"--printer", "TARGET", "--printer needs a file, a device or '|COMMAND'", SetPrinter,
     "where printed output goes; the last one given counts:\n"
     "  FILE        appended to, created if it does not exist;\n"
     "              the default is PRINTER.TXT in the current\n"
     "              directory\n"
     "  DEVICE      a printer device such as /dev/usb/lp0 or\n"
     "              /dev/lp0, whose status the program reads\n"
     "  '|COMMAND'  each printing run piped to COMMAND, run by\n"
     "              /bin/sh, such as '|lp -o raw'\n"
     "  pdf:FILE    a PDF of the printer's paper, 10 characters\n"
     "              and 6 lines an inch: written whole at the\n"
     "              end of each printing, it holds all that\n"
     "              was printed since the program started and\n"
     "              replaces the FILE of an earlier run\n"
     "A printer that fails, or does not take a byte within\n"
     "10 seconds, gives the PRINTER PROBLEM message.\n"},
    {"--printer-text", "utf-8|cp437", "--printer-text needs utf-8 or cp437", SetPrinterText,
     "how the text bytes 128 to 255 (accented letters, the\n"
     "PC's lines and signs) go to a printer other than pdf:.\n"
     "cp437 (the default) sends the PC's code page 437 bytes,\n"
     "as a printer expects; utf-8 sends the characters in\n"
     "UTF-8, so that a file shows them in a Linux pager.\n"
     "Control codes go as they are. A pdf: printer draws the\n"
     "characters and ignores it.\n"},
    {"--page", "letter|a4", "--page needs letter or a4", SetPage,
     "the paper of a pdf: printer; letter unless given\n"},
    {"--close-up", "", "", SetCloseUp,
     "labels leave out the lines a name has empty and move the\n"
     "lines below up, so that no address has a gap; each label\n"
     "keeps its height, the freed lines blank at its foot\n"},
    {"--sheet", "NAME|list", "--sheet needs a value", SetSheet,
     "with a pdf: printer, labels are drawn inside the labels of\n"
     "the sheet NAME: a maker's product code such as 5160 or\n"
     "L7160, or a sheet of the glabels-data templates where\n"
     "installed. The sheet gives the label spacing; a line too\n"
     "long for its label is drawn smaller, down to 6 points,\n"
     "then cut. --sheet list shows every sheet known\n"},
    {"--sheet-offset", "X,Y", "--sheet-offset needs a value", SetSheetOffset,
     "move the sheet's page X mm right and Y mm down (either\n"
     "may be negative), for a printer whose feed is off\n"},
    {"--sheet-scale", "SX,SY", "--sheet-scale needs a value", SetSheetScale,
     "scale the labels' places by SX and SY per cent about the\n"
     "page's top left corner; 100,100 unless given\n"},
    {"--first-label", "N", "--first-label needs a value", SetFirstLabel,
     "start the first sheet at its label N, across then down\n"},
    {"--sheet-outline", "", "", SetSheetOutline,
     "draw every label's outline and number, to hold a print\n"
     "on plain paper against a sheet\n"},
    {"--text", "utf-8|cp437|windows-1252", "--text needs utf-8, cp437 or windows-1252", SetText,
     "how names written out to a comma-separated file are\n"
     "encoded: UTF-8 (the default), the PC's code page 437\n"
     "or Windows-1252. Comma-separated and header-row files\n"
     "read in are taken as their bytes show (UTF-16 or UTF-8\n"
     "after a byte-order mark, UTF-8, Windows-1252, code page\n"
     "437); with windows-1252 they are read as Windows-1252\n"
     "unless a byte-order mark says otherwise, and header-row\n"
     "files are written in it too (else UTF-8 with a\n"
     "byte-order mark). vCard files are always UTF-8.\n"},
    {"--keys", "FILE", "--keys needs a file", SetKeys,
     "run without a terminal, typing the keys of FILE as a\n"
     "person watching the screen would: characters stand for\n"
     "themselves, <Enter> <Esc> <Tab> <BS> <Del> <Ins> <Home>\n"
     "<End> <Up> <Down> <Left> <Right> <PgUp> <PgDn> <F1>..<F10>\n"
     "for those keys, << for <; line ends are not keys and a\n"
     "line starting with # is a comment. Sounds and pauses\n"
     "take no time. The exit status is the program's, or 3\n"
     "when the script ends first.\n"},
    {"--screen", "", "", SetFlag<&Options::screen>, "with --keys: print the last screen at the end\n"},
    {"--help", "", "", SetFlag<&Options::help>, "show this text and end\n"},
    {"--version", "", "", SetFlag<&Options::version>, "show the version and end\n"},
};

// The row the argument names, and the value it carries after "=" (when
// it has one); null for an argument that names no option.
const OptionRow* RowOf(std::string_view arg, std::optional<std::string_view>* attached) {
  // One name may begin another: "--printer-text=utf-8" starts with "--printer", but "-text"
  // follows instead of "=", so the search goes on to the right row. The order of the rows
  // therefore does not matter.
  for (const OptionRow& row : kOptionRows) {
    // Leaves *attached without a value, which tells ParseOptions to look at the next argument.
    if (arg == row.name) return &row;
    // Only an option with a value takes one after "=": "--close-up=yes"
    // names no option.
    if (!row.value.empty() && arg.starts_with(row.name) && arg.substr(row.name.size()).starts_with('=')) {
      *attached = arg.substr(row.name.size() + 1);
      return &row;
    }
  }
  return nullptr;
}

// What the options say together; "" or what is wrong.
std::string CheckTogether(const Options& options, bool pdf_printing) {
  if (options.screen && options.keys.empty()) return "--screen goes with --keys";
  if (options.printer.starts_with(kPdfPrefix)) {
    if (!pdf_printing) return "this orvanel was built without PDF printing (cairo was missing)";
  } else if (options.page_given) {
    // Reached for the default printer as well, so --page on its own is refused.
    return "--page is for a pdf: printer";
  }
  // Stands before the two tests below so that a build without PDF printing names that cause first,
  // even for "--sheet list".
  if (AnySheetOption(options.sheet) && !pdf_printing)
    return "this orvanel was built without PDF printing (cairo was missing)";
  if (options.sheet.name.empty() && !options.sheet.other.empty()) return options.sheet.other + " goes with --sheet";
  // "list" is exempt because it only shows the sheets and needs no printer.
  if (!options.sheet.name.empty() && options.sheet.name != "list" && !options.printer.starts_with(kPdfPrefix))
    return "--sheet is for a pdf: printer";
  return "";
}

}  // namespace

// Written by hand, like the usage lines in HelpText: a new option has to be added to both as well
// as to the table.
const std::string_view kUsage =
    "usage: orvanel [--help] [--version] [--drive X=DIR]... [--printer TARGET] [--printer-text utf-8|cp437] "
    "[--page letter|a4] [--close-up] [--sheet NAME|list [--sheet-offset X,Y] [--sheet-scale SX,SY] "
    "[--first-label N] [--sheet-outline]] [--text utf-8|cp437|windows-1252] [--keys FILE [--screen]]";

std::span<const OptionRow> OptionRows() { return kOptionRows; }

std::string HelpText() {
  std::string text =
      "names and addresses: mailing labels and form letters.\n"
      "\n"
      "usage: orvanel [--help] [--version] [--drive X=DIR]... [--printer TARGET]\n"
      "               [--printer-text utf-8|cp437] [--page letter|a4] [--close-up]\n"
      "               [--sheet NAME|list [--sheet-offset X,Y] [--sheet-scale SX,SY]\n"
      "                [--first-label N] [--sheet-outline]]\n"
      "               [--text utf-8|cp437|windows-1252] [--keys FILE [--screen]]\n"
      "\n"
      "Options:\n";
  for (const OptionRow& row : kOptionRows) {
    const std::string indent(kHelpIndent, ' ');
    std::string head = "  " + std::string(row.name);
    if (!row.value.empty()) head += " " + std::string(row.value);
    // A name too long to leave two blanks before the description stands
    // on a line of its own.
    if (head.size() + 2 > kHelpIndent) {
      // With an indent of 17, a head of up to 15 characters shares the line: "  --drive X=DIR" is
      // exactly 15, while "  --sheet NAME|list" is 19 and gets its own.
      text += head + "\n";
      head = indent;
    }
    head.resize(kHelpIndent, ' ');
    std::string_view lines = row.help;
    // Each round moves one line with its newline. Text behind the last newline would be dropped,
    // so every description must end in one.
    for (size_t end = lines.find('\n'); end != std::string_view::npos; end = lines.find('\n')) {
      text += head;
      text += lines.substr(0, end + 1);
      lines.remove_prefix(end + 1);
      head = indent;
    }
  }
  text +=
      "\n"
      "The program needs a terminal of at least 80 x 25. Keys: the letters of the\n"
      "menus, Enter, Esc (back), F1 to F10, the cursor keys, Home, End, PgUp,\n"
      "PgDn, Ins and Del, Backspace and Tab. The quick manual KIVQUICK.MAN is\n"
      "read from the current directory; the program copies it there from its\n"
      "installed files when it is missing.\n";
  return text;
}

// For "--printer pdf:out.pdf --page=a4" the first round takes the second argument as its value,
// and the next round finds "a4" attached. Returns "" when all is accepted.
std::string ParseOptions(std::span<const std::string_view> args, bool pdf_printing, Options* options) {
  for (size_t at = 0; at < args.size(); ++at) {
    const std::string_view arg = args[at];
    std::optional<std::string_view> value;
    const OptionRow* row = RowOf(arg, &value);
    if (row == nullptr) {
      // The dash only chooses the wording; "--close-up=yes" ends here as an unknown option.
      if (arg.starts_with('-')) return "unknown option " + Quoted(arg);
      return "unexpected argument " + Quoted(arg);
    }
    if (!row->value.empty() && !value) {
      if (at + 1 >= args.size()) return std::string(row->missing);
      // The next argument is taken whatever it looks like, so "--keys --screen" names a file
      // "--screen". Advancing `at` keeps the value from being read as an option.
      value = args[++at];
    }
    if (std::string wrong = row->apply(value.value_or(""), options); !wrong.empty()) return wrong;
  }
  return CheckTogether(*options, pdf_printing);
}

}  // namespace orvanel
