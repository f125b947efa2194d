#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "console/setup_entries.h"
#include "context/context.h"
#include "pc/utf8.h"
#include "selection/selection.h"

namespace orvanel {

constexpr int kWriteOutEntries = 5;

// Entry numbers of the writing-out set-up, from 1 as on the screen.
namespace write_out_entry {
constexpr int kFile = 1, kType = 2, kAllNames = 3, kLines = 4, kDeleteAfter = 5;
}  // namespace write_out_entry

// How entry 1 ... 5 of the writing-out set-up is edited.
const SetupField& WriteOutField(int entry);

// W of the advanced menu: copies the selected names of the loaded file, in
// index order, into a new file: a plain-text name file (type A, LINES TO
// WRITE choosing the items; in UTF-8 or code page 437 as the program was
// told), a name file (type K), whose record 1 carries the bad-index mark so
// that its index is built when it is first retrieved, and whose k-th name
// is the record of pointer k, byte for byte, or a file of vCards (type V, a
// card a name, always UTF-8). A name already on the disk is never
// replaced. With DELETE AFTER the copied names are then deleted from the
// loaded file, and only when the new file was written, made durable and
// closed without an error: a name is never in neither file.
class NamesWriter : private Feature {
 public:
  // select_by_hand runs the name editor for selecting names by hand;
  // text_encoding is that of plain-text files.
  NamesWriter(const Context& context, Selection& selection, std::function<void()> select_by_hand,
              pc::TextEncoding text_encoding = pc::TextEncoding::kUtf8);

  // Recorded by the menu as the choice is made. The menu refuses the choice
  // with no file loaded, so WriteNamesOut always has one to write from.
  static constexpr int kEntryCheckpoint = 2048;
  void WriteNamesOut();

 private:
  struct Outcome {
    int written = 0;  // names given to the new file (the one that failed included)
    int error = 0;    // 0, or the error that stopped writing or deleting
    // The error's box has been shown already (by a name's read or write).
    bool reported = false;
  };

  EntryVerdict ExamineEntry(int entry, const std::string& answer);
  // Whether anything answers to the name on the disk (a file, a folder, a
  // link, even one to nothing): 0 for nothing, kFileExists for something,
  // or the error that kept the disk from telling.
  int NameOnDisk(const std::string& name);
  Outcome Write();
  // Writes the selected names; false when an error stopped it.
  bool WriteSelected(pc::FileId file, Outcome* outcome);
  // The bytes at offset of the new file, with errors trapped; 0 or the
  // error.
  int WriteBytes(pc::FileId file, uint64_t offset, const std::string& bytes);
  void DeleteWritten(Outcome* outcome);
  void End(Outcome outcome);

  Selection& selection_;
  std::function<void()> select_by_hand_;
  pc::TextEncoding text_encoding_;

  // The set-up texts; they live only while the operation runs.
  std::array<std::string, kWriteOutEntries> entries_;
  // The new file while it is open.
  std::optional<pc::FileId> file_;
};

}  // namespace orvanel
