#pragma once

#include <array>
#include <string>

#include "console/console.h"
#include "console/setup_entries.h"
#include "context/context.h"
#include "core/errors.h"
#include "files/exchange_types.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/machine.h"

namespace orvanel {

constexpr int kReadInEntries = 3;

// Entry numbers of the reading-in set-up, from 1 as on the screen.
namespace read_in_entry {
constexpr int kFile = 1, kType = 2, kLines = 3;
}  // namespace read_in_entry

// How entry 1 ... 3 of the reading-in set-up is edited.
const SetupField& ReadInField(int entry);

// The line under the completion of reading when characters were written
// "?": the count, " CHARACTERS COULD NOT BE KEPT" (" 1 CHARACTER ..." for
// one).
std::string UnkeptNotice(int count);
// The same for control characters replaced by a blank or dropped ("...
// CONTROL CHARACTERS REPLACED"), for lines cut to their width ("... LINES
// CUT TO FIT"), and, beside the box of an error that ended reading, for
// the names added before it ("... NAMES ADDED").
std::string ReplacedNotice(int count);
std::string CutNotice(int count);
std::string AddedNotice(int count);

// R of the advanced menu: adds the names of another file to the loaded one,
// each exactly as a name typed in as new would be added. The other file is
// a plain-text name file (type A, its items placed by LOAD INTO LINES; in
// UTF-8 when the whole file is well-formed UTF-8 beyond ASCII, else in code
// page 437), another name file (type K, its nine lines as they are; deleted
// names skipped; its stored index not used, so a file marked bad reads as
// well) or a file of vCards (type V, a name a card). No line added holds a
// control character, whatever the source. Characters with no code page 437
// form are written "?", control characters replaced or dropped and lines
// cut to their width, and each kind is counted at the end. Owns no file
// beyond the source, which is open only while it is read.
class NamesReader : private Feature {
 public:
  explicit NamesReader(const Context& context);

  // Recorded by the menu as the choice is made. The menu refuses the choice
  // with no file loaded, so ReadNamesIn always has one to add to.
  static constexpr int kEntryCheckpoint = 2017;
  void ReadNamesIn();

 private:
  // How reading ended.
  struct Outcome {
    int added = 0;  // names added to the loaded file
    // Characters of the names added written "?" for want of a code page
    // 437 form.
    int unkept = 0;
    // Control characters of the names added replaced by a blank or dropped.
    int replaced = 0;
    // Lines of the names added that lost more than blanks to their width.
    int cut = 0;
    bool began = false;  // the source was opened and reading began
    int error = 0;  // 0, or the error that stopped reading
    // The error's box has been shown already (by the store of a name).
    bool reported = false;
    bool not_a_name_file = false;
  };

  EntryVerdict ExamineEntry(int entry, const std::string& answer);
  // The FILE TO READ answer: neither the loaded file nor one that cannot
  // be opened.
  EntryVerdict ExamineSource(const std::string& answer);
  Outcome Read();
  // Writes the names gathered so far to the loaded file; 0 or the error of
  // that write (reported), kept: once it has failed, reading is over.
  int WriteGathered();
  // The piece of the source at offset (empty at its end), with errors
  // trapped; 0 or the error. The names gathered are written first.
  int ReadPiece(pc::FileId source, uint64_t offset, std::string* piece);
  // What stands before the first name; false when reading is over before
  // it (the reason is in the outcome).
  bool BeginReading(ExchangeReader& reader, ExchangeLayout layout, Outcome* outcome);
  // Adds every name the reader gives, until its end or an error.
  void ReadNames(ExchangeReader& reader, ExchangeLayout layout, Outcome* outcome);
  // Derives the keys of CurrentRecord and adds it as a new name; false when
  // reading is to stop (the reason is in the outcome).
  bool AddName(Outcome* outcome);
  // The running count of names added: drawn at the first name, then each
  // time it passes another hundred, and by Read once more at the end when
  // it has changed since.
  void ShowCount(int added);
  void DrawCount(int added);
  void End(const Outcome& outcome);

  // The set-up texts; they live only while the operation runs.
  std::array<std::string, kReadInEntries> entries_;
  // While reading: the names of the loaded file before it (those added are
  // the rest), and the count last drawn (-1: none yet).
  int names_before_ = 0;
  int count_shown_ = -1;
  NameFile::AddingMany* adding_ = nullptr;
  int store_error_ = 0;  // the failed write of gathered names
};

}  // namespace orvanel
