#pragma once

#include <array>
#include <string>

#include "console/setup_entries.h"
#include "context/context.h"
#include "files/exchange_types.h"
#include "namefile/name_file.h"

namespace orvanel {

constexpr int kReadInEntries = 3;

// Entry numbers of the reading-in set-up, from 1 as on the screen.
namespace read_in_entry {
constexpr int kFile = 1, kType = 2, kLines = 3;
}  // namespace read_in_entry

// How entry 1 ... 3 of the reading-in set-up is edited.
const SetupField& ReadInField(int entry);

// The row under the completion of reading: the count, " NAMES READ" ("
// 1 NAME READ" for one) and, where the file held more than ASCII, " IN "
// and the encoding it was read in.
std::string ReadNotice(int count, std::string_view encoding);
// Beside the box of an error that ended reading, the names added before
// it: the count, " NAMES ADDED" (" 1 NAME ADDED" for one).
std::string AddedNotice(int count);

// R of the advanced menu: adds the names of another file to the loaded one,
// each exactly as a name typed in as new would be added. The other file is
// a plain-text name file (type A, its items placed by LOAD INTO LINES), a
// table with a header row (type H, a row a name, the columns it uses and
// those it leaves out shown before reading starts), another name file
// (type K, its nine lines as they are; deleted names skipped; its stored
// index not used, so a file marked bad reads as well) or a file of vCards
// (type V, a name a card). A and H files are read in the encoding their
// bytes show (UTF-16, UTF-8, Windows-1252, code page 437). No line added
// holds a control character, whatever the source. The completion tells
// the names read, the encoding read beyond ASCII, and what did not come in
// as it stood, by kind. Owns no file beyond the source, which is open only
// while it is read.
class NamesReader : private Feature {
 public:
  // `text_encoding` Windows-1252: plain-text and headed files are read in
  // it unless a byte-order mark says otherwise; any other value leaves the
  // encoding to be found from the file.
  explicit NamesReader(const Context& context, pc::TextEncoding text_encoding = pc::TextEncoding::kUtf8);

  // Recorded by the menu as the choice is made. The menu refuses the choice
  // with no file loaded, so ReadNamesIn always has one to add to.
  static constexpr int kEntryCheckpoint = 2017;
  void ReadNamesIn();

 private:
  // How reading ended.
  struct Outcome {
    int added = 0;  // names added to the loaded file
    // What the names added did not bring in as they stood, by kind.
    ReadLosses losses;
    bool began = false;  // the source was opened and reading began
    int error = 0;  // 0, or the error that stopped reading
    // The error's box has been shown already (by the store of a name).
    bool reported = false;
    bool not_a_name_file = false;
    // The encoding the source was read in, where it held more than ASCII.
    std::string_view encoding;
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
  // The columns of a headed table, those used and those left out, on a
  // screen of their own: false when the user stops there (Esc).
  bool ShowColumns(const ExchangeReader::Columns& columns);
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

  pc::TextEncoding text_encoding_;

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
