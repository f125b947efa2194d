#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/paper_layout.h"
#include "pc/utf8.h"
#include "shell/program.h"

namespace orvanel {

// What the command line asks for.
struct Options {
  bool help = false;
  bool version = false;
  std::vector<std::pair<char, std::string>> drives;
  std::string printer;  // the printer target; empty for the machine's default
  bool page_given = false;
  pc::Paper paper = pc::LetterPaper();
  // How a file or spooler printer target gets the text bytes 128-255: as
  // the printer's code page 437 bytes, or as the characters in UTF-8.
  pc::TextEncoding printer_text = pc::TextEncoding::kCp437;
  ProgramOptions program;
  std::string keys;  // the key script, when run from one
  bool screen = false;
  // The label-sheet options as given; the pdf: printer reads their values
  // by its own rules once the command line is read.
  struct Sheet {
    std::string name;  // --sheet NAME, or "list"
    std::optional<std::string> offset, scale, first_label;
    bool outline = false;
    std::string other;  // the first sheet option given but --sheet
  } sheet;
};

// One option of the command line. An option with a value takes it as the
// next argument or after "=" in the same one.
struct OptionRow {
  std::string_view name;   // "--drive"
  std::string_view value;  // what the value is, as --help shows it; empty for none
  // The complaint when the value is missing.
  std::string_view missing;
  // Reads the value (empty for an option without one) into the options;
  // "" or what is wrong with it.
  std::string (*apply)(std::string_view value, Options* options);
  // The option's description in --help: lines of 61 columns at most, each
  // ended by a line feed.
  std::string_view help;
};

// Every option, in the order --help lists them.
std::span<const OptionRow> OptionRows();

// The usage line told with a refused command line.
extern const std::string_view kUsage;

// The text of --help after the program's name and version.
std::string HelpText();

// Reads the arguments (the program's name not among them) into *options.
// Returns "" or what is wrong with the command line. pdf_printing: this
// build can print to a pdf: target.
std::string ParseOptions(std::span<const std::string_view> args, bool pdf_printing, Options* options);

}  // namespace orvanel
