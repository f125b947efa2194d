#include "shell/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {
namespace {

std::string Parse(std::vector<std::string_view> args, Options* options, bool pdf_printing = true) {
  return ParseOptions(args, pdf_printing, options);
}

// Each option in each of its spellings, and what it leaves in the options.
TEST(ParseOptions, EveryOptionSetsWhatItNames) {
  struct Case {
    std::vector<std::string_view> args;
    std::function<bool(const Options&)> holds;
  };
  using Pairs = std::vector<std::pair<char, std::string>>;
  const Case cases[] = {
      {{},
       [](const Options& o) {
         return !o.help && !o.version && o.drives.empty() && o.printer.empty() && !o.page_given &&
                o.printer_text == pc::TextEncoding::kCp437 && !o.program.close_up &&
                o.program.text_encoding == pc::TextEncoding::kUtf8 && o.keys.empty() && !o.screen;
       }},
      {{"--help"}, [](const Options& o) { return o.help; }},
      {{"--version"}, [](const Options& o) { return o.version; }},
      {{"--drive", "b=/media/usb"},
       [](const Options& o) {
         return o.drives == Pairs{{'B', "/media/usb"}};
       }},
      {{"--drive=H=x", "--drive", "A=/tmp"},
       [](const Options& o) {
         return o.drives == Pairs{{'H', "x"}, {'A', "/tmp"}};
       }},
      {{"--printer", "out.txt", "--printer=|lp -o raw"},
       [](const Options& o) { return o.printer == "|lp -o raw"; }},
      {{"--printer", "--help"}, [](const Options& o) { return o.printer == "--help" && !o.help; }},
      {{"--printer-text", "UTF8"},
       [](const Options& o) { return o.printer_text == pc::TextEncoding::kUtf8; }},
      {{"--printer-text=utf-8", "--printer-text", "cp437"},
       [](const Options& o) { return o.printer_text == pc::TextEncoding::kCp437; }},
      {{"--printer", "pdf:a.pdf", "--printer-text", "utf-8"},
       [](const Options& o) {
         return o.printer == "pdf:a.pdf" && o.printer_text == pc::TextEncoding::kUtf8;
       }},
      {{"--printer=pdf:a.pdf", "--page", "A4"},
       [](const Options& o) { return o.page_given && o.paper.name == "a4"; }},
      {{"--printer=pdf:a.pdf", "--page=letter"},
       [](const Options& o) { return o.page_given && o.paper.name == pc::LetterPaper().name; }},
      {{"--close-up"}, [](const Options& o) { return o.program.close_up; }},
      {{"--text", "CP437"},
       [](const Options& o) { return o.program.text_encoding == pc::TextEncoding::kCp437; }},
      {{"--text", "Windows-1252"},
       [](const Options& o) { return o.program.text_encoding == pc::TextEncoding::kWindows1252; }},
      {{"--text=cp1252"},
       [](const Options& o) { return o.program.text_encoding == pc::TextEncoding::kWindows1252; }},
      {{"--text=cp437", "--text=Utf-8"},
       [](const Options& o) { return o.program.text_encoding == pc::TextEncoding::kUtf8; }},
      {{"--keys", "a.keys", "--screen"}, [](const Options& o) { return o.keys == "a.keys" && o.screen; }},
      {{"--keys=b.keys"}, [](const Options& o) { return o.keys == "b.keys" && !o.screen; }},
      // The sheet options keep their text for the pdf: printer to read.
      {{"--printer=pdf:a.pdf", "--sheet", "5160", "--sheet-offset=1,-2", "--sheet-scale", "99,101",
        "--first-label", "4", "--sheet-outline"},
       [](const Options& o) {
         return o.sheet.name == "5160" && o.sheet.offset == "1,-2" && o.sheet.scale == "99,101" &&
                o.sheet.first_label == "4" && o.sheet.outline && o.sheet.other == "--sheet-offset";
       }},
      {{"--sheet", "list"}, [](const Options& o) { return o.sheet.name == "list" && o.printer.empty(); }},
  };
  for (const Case& c : cases) {
    std::ostringstream shown;
    for (std::string_view arg : c.args) shown << "[" << arg << "] ";
    SCOPED_TRACE(shown.str());
    Options options;
    EXPECT_EQ(Parse(c.args, &options), "");
    EXPECT_TRUE(c.holds(options));
  }
}

// A command line that is refused, and the words that say why.
TEST(ParseOptions, RefusesWhatIsWrongSayingWhat) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view wrong;
    bool pdf_printing = true;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--help", "NAMES"}, "unexpected argument 'NAMES'"},
      {{"--close-up=yes"}, "unknown option '--close-up=yes'"},
      {{"--help=1"}, "unknown option '--help=1'"},
      {{"--drivex=B=/tmp"}, "unknown option '--drivex=B=/tmp'"},
      {{"--drive"}, "--drive needs X=DIR"},
      {{"--drive", "B"}, "bad drive mapping 'B'"},
      {{"--drive", "B="}, "bad drive mapping 'B='"},
      {{"--drive", "=DIR"}, "bad drive mapping '=DIR'"},
      {{"--drive", "I=/tmp"}, "bad drive mapping 'I=/tmp'"},
      {{"--drive", "BB=/tmp"}, "bad drive mapping 'BB=/tmp'"},
      {{"--drive=B"}, "bad drive mapping 'B'"},
      {{"--printer"}, "--printer needs a file, a device or '|COMMAND'"},
      {{"--printer", ""}, "bad printer ''"},
      {{"--printer="}, "bad printer ''"},
      {{"--printer", "| \t"}, "bad printer '| \t'"},
      {{"--printer", "pdf:"}, "bad printer 'pdf:'"},
      {{"--printer-text"}, "--printer-text needs utf-8 or cp437"},
      {{"--printer-text", "latin1"}, "bad printer text encoding 'latin1'"},
      {{"--printer-text="}, "bad printer text encoding ''"},
      {{"--printer=pdf:a.pdf", "--page"}, "--page needs letter or a4"},
      {{"--printer=pdf:a.pdf", "--page", "legal"}, "bad page 'legal', not letter or a4"},
      {{"--page", "a4"}, "--page is for a pdf: printer"},
      {{"--printer", "pdf:a.pdf", "--printer", "out.txt", "--page", "a4"}, "--page is for a pdf: printer"},
      {{"--printer", "pdf:a.pdf"}, "this orvanel was built without PDF printing (cairo was missing)", false},
      {{"--text"}, "--text needs utf-8, cp437 or windows-1252"},
      {{"--text", "ascii"}, "bad text encoding 'ascii'"},
      {{"--keys"}, "--keys needs a file"},
      {{"--keys="}, "--keys needs a file"},
      {{"--keys", ""}, "--keys needs a file"},
      {{"--screen"}, "--screen goes with --keys"},
      {{"--printer=pdf:a.pdf", "--sheet"}, "--sheet needs a value"},
      {{"--sheet", "5160"}, "--sheet is for a pdf: printer"},
      {{"--printer=pdf:a.pdf", "--first-label", "2", "--sheet-outline"}, "--first-label goes with --sheet"},
      {{"--printer=pdf:a.pdf", "--sheet-outline"}, "--sheet-outline goes with --sheet"},
      {{"--sheet", "list"}, "this orvanel was built without PDF printing (cairo was missing)", false},
  };
  for (const Case& c : cases) {
    std::ostringstream shown;
    for (std::string_view arg : c.args) shown << "[" << arg << "] ";
    SCOPED_TRACE(shown.str());
    Options options;
    EXPECT_EQ(Parse(c.args, &options, c.pdf_printing), c.wrong);
  }
}

// --help lists every option with its value in the order of the table, its
// description beside or under it, and no line wider than the screen.
TEST(HelpText, ListsEveryOptionAndFitsTheScreen) {
  const std::string help = HelpText();
  const std::string indent(17, ' ');
  size_t from = help.find("\nOptions:\n");
  ASSERT_NE(from, std::string::npos);
  for (const OptionRow& row : OptionRows()) {
    std::string head = "\n  " + std::string(row.name);
    if (!row.value.empty()) head += " " + std::string(row.value);
    SCOPED_TRACE(head);
    std::string block;  // the description, each line in the column of descriptions
    for (std::string_view lines = row.help; !lines.empty(); lines.remove_prefix(lines.find('\n') + 1))
      block += indent + std::string(lines.substr(0, lines.find('\n') + 1));
    // The first line beside a short name, or every line under a long one.
    std::string beside = head;
    beside.resize(indent.size() + 1, ' ');
    beside += block.substr(indent.size());
    const size_t at = std::min(help.find(beside, from), help.find(head + "\n" + block, from));
    ASSERT_NE(at, std::string::npos);
    from = at + head.size();
    EXPECT_NE(kUsage.find("[" + std::string(row.name) + (row.value.empty() ? "" : " ")),
              std::string_view::npos);
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace orvanel
