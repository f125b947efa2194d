#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "diagnostics/line_screen.h"

namespace orvanel {

// The index diagnostics behind "!" at the menu prompt: the index of the
// loaded file as it is in memory, and the stored index and the name records
// of any name file, on the screen or on the printer. A plain line tool on
// the whole screen; the program's screen is drawn afresh when it ends.
//
// The memory exams change nothing. A disk exam unloads the loaded file (its
// names are on the disk already) and leaves the examined file open, with no
// file loaded, until another is retrieved or created. A file that does not
// exist or cannot be opened, a failing read and a failing printer are
// reported on the diagnostics screen and lead back to a question or a menu.
class IndexDiagnostics : private Feature {
 public:
  IndexDiagnostics(const Context& context, const std::string& version_text);

  // From the exam choice until an empty answer there; then the main screen,
  // the name editing area and screen #1 in the multi-use area.
  void Diagnostics();

 private:
  enum class Listing { kMemoryIndex, kDiskIndex, kDiskNames };
  enum class Medium { kScreen, kPrinter };

  void MemoryExams();
  void DiskExams();
  // Asks for a file name until one opens (its name) or the answer is empty.
  std::string AskFileToExamine();
  // Unloads the loaded file and opens the named one for record access; 0
  // or the error number. A name that is not an existing readable file is
  // refused before the open, which would otherwise create it.
  int OpenForExam(const std::string& name);
  void DiskMenu(const std::string& name);
  // "Choice #" at the place until the answer is not 0 and not above highest.
  int AskChoice(int row, int column, int highest);
  // "Starting #" at row 11; 0 means 1.
  int AskStart();

  static int DumpCheckpoint(Listing listing, Medium medium);
  // Block after block from `start` until Q at the block prompt, or until a
  // failure, which is reported before going back.
  void RunDump(Listing listing, Medium medium, int start, std::string_view file_name);
  // One block; false on a failure, its number in ErrFlag.
  bool ShowBlock(Listing listing, int start);
  bool PrintBlock(Listing listing, int start, std::string_view file_name);
  std::vector<std::string> HeaderLines(Listing listing, Medium medium, std::string_view file_name);
  // The entry line of a position; false when reading the file failed.
  bool Entry(Listing listing, int position, std::string* line);
  bool MemoryIndexEntry(int position, std::string* line);
  bool DiskIndexEntry(int position, std::string* line);
  bool DiskNameEntry(int pointer, std::string* line);
  // Record n of the open file into the name file's buffer, errors trapped;
  // false when the read failed, and *past_end when there is no whole record.
  bool ReadForDump(int record_no, bool* past_end);

  // The error sound and the text of the error's box, line by line.
  void ReportOnScreen(int error);
  void Leave();

  const std::string& version_text_;
  LineScreen screen_;
};

}  // namespace orvanel
