#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "core/errors.h"
#include "core/name_record.h"
#include "core/printer_send.h"
#include "pc/machine.h"

namespace orvanel {

// What the printing functions share (the printer failure rule, the print
// choice prompt, the sort mark) and the two small print functions: the
// record print of the name editor and the quick manual of the primary menu.
// Holds no printer state between calls: every byte is given to the printer
// at once (the host printer writes it out with its line).
class PrintControl {
 public:
  static constexpr int kPrinterNumber = kProgramPrinter;
  static constexpr int PrintFailure = kPrintFailure;
  // The quick manual, in the current directory.
  static constexpr std::string_view kManualFile = "KIVQUICK.MAN";

  PrintControl(pc::Machine& machine, ErrorState& errors, Console& console);

  // The printing module's own SetErrorMode (it records checkpoint 6000).
  void SetErrorMode(std::string_view mode);

  // Sends the text to printer 1. On a failure applies the printer failure
  // rule (ReportPrintFailure) and returns false: the caller stops its output.
  bool SendToPrinter(std::string_view text);
  // The printer failure rule: ErrFlag = PrintFailure and box #80 in the
  // message area.
  void ReportPrintFailure();
  // Ends the printing run: what it printed is out (a file synced) before
  // the run reports its end or waits for a key. A failure there is the
  // run's printer failure (ReportPrintFailure) and gives false.
  bool EndPrintRun();

  // Box #28 in the prompt area and one key: 'P', 'R', 'N', 'C' or 'X' (Esc
  // counts as X; small letters count). Any other key, the space bar
  // included, sounds the attention tones and asks again.
  char PrintChoicePrompt();

  // StripSortMark, recording its checkpoint.
  std::string StripSortMark(std::string_view text);

  // F5 of the name editor: the nine lines of the record as they stand
  // (trailing blanks and sort mark kept), captions 9 wide, then three line
  // feeds, in one send. No Esc poll and no form feed; a failure shows box
  // #80 and the editor goes on.
  void PrintRecord(const NameRecord& record);

  // Q of the primary menu: screen #30 and one key; the space bar prints
  // KIVQUICK.MAN line by line (CR LF after each, the first "@VER" of a line
  // overwritten with version_text) and a form feed at the end; Esc between
  // lines stops without the form feed. Any other key at screen #30 prints
  // nothing and leaves screen #30 standing. A missing manual shows box #75,
  // any other failure box #80; after printing was begun the manual is
  // closed and screen #1 drawn in the multi-use area whatever happened.
  void PrintQuickManual(std::string_view version_text);

 private:
  // Prints the manual from its open file, line by line, until its end, a
  // failure (left in ErrFlag) or Esc.
  void PrintManualLines(pc::FileId file, std::string_view version_text);

  pc::Machine& machine_;
  ErrorState& errors_;
  Console& console_;
};

}  // namespace orvanel
