#pragma once

#include <optional>
#include <string>

#include "core/errors.h"
#include "core/name_record.h"
#include "namefile/name_index.h"
#include "namefile/record_layout.h"
#include "pc/disk.h"

namespace orvanel {

// The loaded name file: its name and state, the current name, and the one
// open file with its record buffer. The file stays open for reading and
// writing records by number from OpenNameFile until it is closed or another
// file is opened.
class NameFile {
 public:
  NameFile(pc::Disk& disk, ErrorState& errors, NameIndex& index);
  ~NameFile();
  NameFile(const NameFile&) = delete;
  NameFile& operator=(const NameFile&) = delete;

  std::string FileName = "A:";  // drive and name, upper case; only the drive while none is loaded
  int FileState = 0;            // 0 none loaded, 1 loaded and stored, 2 changed since the store
  NameRecord CurrentRecord;
  NameRecord SavedRecord;

  // Opens FileName for reading and writing records, creating an empty file
  // when there is none, with errors trapped: returns ErrFlag, and on a
  // failure nothing else has changed (a file already open stays open). On
  // success the file opened replaces the one open before.
  int OpenNameFile();
  // Closes the open file, if any. Returns the error number (through the
  // error state, in its mode).
  int CloseNameFile();
  bool IsOpen() const { return file_.has_value(); }

  // Record n (from 1) of the open file into buffer(), or buffer() into
  // record n. Each returns the error number through the error state (Trap:
  // ErrFlag; Abort: the unexpected-error stop); on a failure the buffer and
  // the file are as they were. A record that lies wholly beyond the end of
  // the file reads as no data: the buffer is untouched and PastEnd() is
  // true; a record cut short by the end has its missing bytes read as
  // spaces. Writing beyond the end extends the file; the records skipped
  // over have no defined content. Record numbers below 1 are error 63, no
  // open file is error 52.
  int ReadRecord(int n);
  int WriteRecord(int n);
  // The last successful ReadRecord found no data.
  bool PastEnd() const { return past_end_; }
  // Makes every record written so far durable.
  int SyncNameFile();

  // The one buffer for every record read or written: a name record or an
  // index block.
  RecordBytes& buffer() { return buffer_; }
  const RecordBytes& buffer() const { return buffer_; }

  // Drops the loaded file from memory: blanks index lines 1 ... NameCount,
  // FileState 0, both records emptied, CurrentLine 1, no names or lines.
  void ClearNames();

 private:
  // Checks the record number and the open file; 0 or the error number (not
  // yet passed to the error state).
  int Usable(int n) const;

  pc::Disk& disk_;
  ErrorState& errors_;
  NameIndex& index_;
  std::optional<pc::FileId> file_;
  RecordBytes buffer_{};
  bool past_end_ = false;
};

}  // namespace orvanel
