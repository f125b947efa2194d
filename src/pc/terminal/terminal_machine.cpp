/*
 * Joins the terminal session and the devices into one machine and renders the emulated screen as
 * text. Start builds the object, takes the terminal, then connects the video presenter and the
 * speaker, which both rely on a started session. ScreenText reads only the video memory, so it
 * works after Restore.
 */
#include "pc/terminal/terminal_machine.h"

#include <utility>

#include "pc/cp437.h"
#include "pc/host_printer.h"

namespace orvanel::pc {

// The printer must not be null: machine_ is bound to *printer_ here.
TerminalMachine::TerminalMachine(std::unique_ptr<Printer> printer)
    : session_(video_),
      // What was printed is out while the user decides.
      keyboard_(session_, [this] { printer_->Flush(); }),
      speaker_(session_),
      clock_(session_),
      printer_(std::move(printer)),
      disk_("."),
      machine_{video_, keyboard_, speaker_, clock_, *printer_, disk_, memory_} {}

TerminalMachine::~TerminalMachine() { Restore(); }

std::unique_ptr<TerminalMachine> TerminalMachine::Start(std::string printer_target, std::string* problem) {
  return Start(std::make_unique<HostPrinter>(std::move(printer_target)), problem);
}

std::unique_ptr<TerminalMachine> TerminalMachine::Start(std::unique_ptr<Printer> printer,
                                                        std::string* problem) {
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<TerminalMachine> terminal(new TerminalMachine(std::move(printer)));
  *problem = terminal->session_.Start();
  if (!problem->empty()) return nullptr;
  terminal->video_.SetMonochrome(!terminal->session_.Colour());
  // Progress drawn while the program works is painted at most once a frame.
  TerminalSession& session = terminal->session_;
  terminal->video_.SetPresenter([&session] { session.PaintIfDue(); });
  terminal->speaker_.Start();
  return terminal;
}

void TerminalMachine::Restore() { session_.Restore(); }

std::string TerminalMachine::ScreenText() const {
  std::string text;
  size_t kept = 0;  // length of text up to its last non-empty line
  for (const auto& row : video_.PageText()) {
    size_t length = row.size();
    while (length > 0 && (row[length - 1] == ' ' || row[length - 1] == 0)) --length;
    text += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(row.data()), length));
    text += '\n';
    // Blank rows between text stay, trailing ones go: rows "A", "", "B" and then blanks leave kept
    // at 5, the length of "A\n\nB\n".
    if (length > 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

void TerminalMachine::DumpScreen(std::FILE* out) const {
  std::string text = ScreenText();
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace orvanel::pc
