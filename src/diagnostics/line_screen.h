#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "pc/machine.h"

namespace orvanel {

// A typed line read as a whole number: its leading number rounded (halves
// to the even one), 0 when it holds none, kept within 16 bits as every
// number the program reads.
int WholeNumber(std::string_view line);

// The line without the blanks around it.
std::string_view TrimBlanks(std::string_view line);

// The whole screen as a plain line terminal in the current colours: text
// goes out at the BIOS cursor and the screen scrolls at the bottom; a prompt
// is followed by "? " and answered with a line typed after it.
class LineScreen {
 public:
  LineScreen(pc::Machine& machine, Console& console) : machine_(machine), console_(console) {}

  // Blank screen, cursor at the top left.
  void Clear();
  void MoveTo(int row, int column);
  // The text, then the cursor to the start of the next line.
  void WriteLine(std::string_view text = "");

  // Writes the prompt and "? " and reads a line. Printable keys are echoed
  // as they are typed, Backspace takes back the last one and Esc the whole
  // line; extended keys do nothing. Enter ends the line and moves to the
  // next one. The line stops growing at the last column but one, so what is
  // typed never wraps.
  std::string Ask(std::string_view prompt);
  // Ask, the line read as a WholeNumber.
  int AskNumber(std::string_view prompt);
  // AskNumber at a place of the screen, the rest of its row blanked first
  // so that nothing of an earlier answer stays beside the new one.
  int AskNumberAt(int row, int column, std::string_view prompt);

  // The console bell, which sounds whether beeps are off or not.
  void Bell();

 private:
  void Write(std::string_view text);
  pc::Key WaitKey();

  pc::Machine& machine_;
  Console& console_;
};

}  // namespace orvanel
