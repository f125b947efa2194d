#pragma once

// The exchange types: the kinds of file that names are read in from (R of
// the advanced menu) and written out to (W), one row of a table each. A row
// is all that reading in and writing out know of a type: its letter (the
// answer to FILE TYPE), whether the user chooses its lines (LOAD INTO LINES,
// LINES TO WRITE) or it gives all nine, how its names stand in the file,
// and its codec, a reader of names from the file's bytes and a writer of a
// name's bytes. A type that is only read has no writer, one only written no
// reader. The codecs are in ascii_name_file.h (A), header_table.h (H) and
// vcard.h (V); a name
// file's records (K) are read and written by namefile/record_layout.h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/name_record.h"
#include "files/ascii_name_file.h"
#include "files/read_losses.h"
#include "namefile/record_layout.h"
#include "pc/utf8.h"

namespace orvanel {

// How a type's names stand in its file.
enum class ExchangeLayout {
  // One after another, each as long as it is: items, cards.
  kStream,
  // As in a name file: 256-byte records, record 1 first, the k-th name at
  // the record of pointer k.
  kRecords,
};

// Bytes asked of the disk at a time.
constexpr size_t kExchangePieceSize = 65536;

// Gives the piece of a file that begins at `offset` (a multiple of
// kExchangePieceSize, or where the piece before it ended): that many bytes,
// fewer at the end of the file, none beyond it. 0 or the error of the read
// (the piece empty then).
using PieceAt = std::function<int(uint64_t offset, std::string* piece)>;

// Reads the names of one file of its type, in the order the file holds
// them. Every count is of the last name read.
class ExchangeReader {
 public:
  // What a read found.
  enum class Found { kName, kPassedOver, kEnd };

  virtual ~ExchangeReader() = default;

  // Looks at what stands before the first name: 0 or the error of a read;
  // *not_names when the file is none of names of the type.
  virtual int Begin(bool* not_names) {
    *not_names = false;
    return 0;
  }
  // No name begins after the position. False where the reader cannot tell
  // before it reads (Next finds the end then) and while a failed read is
  // still to be told by Next.
  virtual bool AtEnd() = 0;
  // A file of the type that holds not one name is none of names.
  virtual bool NeedsAName() const { return false; }
  // The next name: lines 1 to 9 of *record as the file gives them (the
  // keys left for the caller), or a name passed over (a deleted one), or
  // the end. 0, or the error that ended reading (62 when the file ends
  // inside a name).
  virtual int Next(NameRecord* record, Found* found) = 0;
  // Adds to *losses what the last name read did not bring in as it stood:
  // characters without a code page 437 form, control characters
  // replaced, lines cut to their width, parts of the source no line holds.
  virtual void AddLosses(ReadLosses* losses) const { (void)losses; }
  // The encoding the file was read in, where it holds more than ASCII and
  // the type has a choice of them ("UTF-8", "WINDOWS-1252"); else empty.
  virtual std::string_view EncodingRead() const { return {}; }
  // The columns of a file whose first row names them, as the completion
  // of Begin found them: those that give lines and those left out, in the
  // file's order, in code page 437. nullptr for a type without.
  struct Columns {
    std::vector<std::string> used;
    std::vector<std::string> left_out;
  };
  virtual const Columns* ColumnsFound() const { return nullptr; }
};

// What holds for every name of the file read.
struct ReadChoices {
  const LinesMap& lines;  // LOAD INTO LINES
  // The user named Windows-1252 as the encoding of plain-text files: it
  // is taken unless a byte-order mark says otherwise.
  bool windows_1252 = false;
};

// One name as writing out gives it to a type's writer: its lines and its
// record as the loaded file holds it.
struct NameToWrite {
  const NameRecord& record;
  const RecordBytes& stored;
};

// What holds for every name of the file written.
struct WriteChoices {
  const LinesMap& lines;      // LINES TO WRITE
  pc::TextEncoding encoding;  // that of plain-text files
};

struct ExchangeType {
  char letter;
  // The user chooses the lines by the lines entry; else the entry is passed
  // over and set to all nine.
  bool lines_chosen;
  ExchangeLayout layout;
  // A reader of the file whose pieces piece_at gives; nullptr: the type is
  // not read.
  std::unique_ptr<ExchangeReader> (*reader)(PieceAt piece_at, const ReadChoices& choices);
  // The bytes that stand before the first name; nullptr: none.
  std::string (*head)(const WriteChoices& choices);
  // The bytes of one name; nullptr: the type is not written.
  std::string (*writer)(const NameToWrite& name, const WriteChoices& choices);
};

// Every exchange type, one row each.
std::span<const ExchangeType> ExchangeTypes();

// The type of an accepted FILE TYPE answer (upper-cased) that can be read
// in, or written out; nullptr for any other answer.
const ExchangeType* ReadType(std::string_view answer);
const ExchangeType* WriteType(std::string_view answer);

// The letters of the types that can be read in, or written out, in the
// table's order ("AKV").
std::string ReadLetters();
std::string WriteLetters();

// The lines entry of a type that gives every line.
constexpr std::string_view kAllLines = "123456789";

}  // namespace orvanel
