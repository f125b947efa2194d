#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/name_record.h"
#include "namefile/name_file_reporter.h"
#include "namefile/name_index.h"
#include "namefile/record_layout.h"
#include "namefile/record_reader.h"
#include "pc/disk.h"

namespace orvanel {

// The sorting notice: alphabetically or by ZIP while the index is sorted,
// cleared after.
NameIndex::SortNotice SortingNotice(NameFileReporter& reporter);

// How RetrieveFile comes by FileName's names.
enum class LoadMode {
  kCreate,   // a new file; the caller has checked that none exists
  kLoad,     // an existing file (the caller has checked that it opens for
             // reading): its stored index, or one rebuilt from the names
             // when the stored one is marked bad or damaged
  kRebuild,  // an existing file, its index rebuilt whatever record 1 says
};

// What WriteName does with the name of CurrentLine.
enum class WriteKind {
  kChange,  // writes CurrentRecord over it
  kAdd,     // CurrentRecord becomes a new name after the live ones
  kDelete,  // writes it in its deleted form
};

// What FetchName found, and the error of its read (0 when it read the name
// or had nothing to read; otherwise reported, and CurrentRecord kept what
// it held).
struct FetchAnswer {
  orvanel::FetchResult result = FetchResult::kRead;
  int error = 0;
};

// The loaded name file: its name and state, the current name, and the one
// open file with its record buffer. The file stays open for reading and
// writing records by number from OpenNameFile until it is closed or another
// file is opened.
//
// The rule that keeps names safe: the stored index in the file is either
// exactly the index in memory or visibly marked bad. Every name is written
// to the file at once (names added many at a time: with the others of their
// piece, see AddingMany); the index goes back into the file only by StoreFile
// (and the fix, which stores). Before the first write that changes the
// index after a load or a store, record 1 gets the bad-index mark and is
// synced; a store writes record 1 last and syncs before and after it, with
// record 1 marked while the other blocks are being written. A crash at any
// point therefore leaves a valid stored index or a marked one, and a marked
// one is rebuilt from the keys in the name records on the next load.
class NameFile {
 public:
  NameFile(pc::Disk& disk, ErrorState& errors, NameIndex& index, NameFileReporter& reporter);
  ~NameFile();
  NameFile(const NameFile&) = delete;
  NameFile& operator=(const NameFile&) = delete;

  std::string FileName = "A:";  // drive and name, upper case; only the drive while none is loaded
  orvanel::FileState FileState = FileState::kNone;
  NameRecord CurrentRecord;
  NameRecord SavedRecord;

  // 0 while the stored index matches the index in memory; 3 once record 1
  // carries the bad-index mark because of a change since the last load,
  // rebuild or store.
  int IndexDirty = 0;
  // The key a find was last given; a fetch that reads a name leaves its
  // AlphaKey followed by its pointer as two bytes, low byte first.
  std::string SearchKey;

  // --- loading, storing, reading and writing names ------------------------
  // Loads FileName as the mode says. Returns the FileState it leaves: 0 when
  // nothing could be loaded (only the drive kept in FileName, no names;
  // the reason shown), 1 when the stored index was loaded or the new file
  // set up, 2 when the index was rebuilt from the name records.
  orvanel::FileState RetrieveFile(LoadMode mode);
  // Writes the index into the index blocks of the open file and makes it
  // durable; FileState 1 and "Index Stored", or the error reported and
  // FileState 2.
  void StoreFile();
  // Moves CurrentLine as the operation says and reads that name into
  // CurrentRecord. A find looks for the first five characters of find_key
  // (kept in SearchKey), upper-cased; the other operations ignore it.
  FetchAnswer FetchName(orvanel::FetchOp op, std::string find_key = {});
  // Writes the name of CurrentLine as the kind says and brings its index
  // line up to date; FileState 2 afterwards. Returns 0, or the error
  // (ErrFlag, its box shown; the index as it was). With no name at
  // CurrentLine to change or delete it does nothing and returns 0.
  int WriteName(WriteKind kind);
  // The file work of the index fix: loads the named file rebuilding its
  // index from its records, and stores that index. A file that cannot be
  // opened leaves nothing loaded; every failure is left in ErrFlag (the
  // rebuild's and the store's are also shown) for the caller to report.
  void RebuildAndStore(const std::string& name);
  // 1 when FileName opens for reading as a plain file; else 0 with the error
  // in ErrFlag.
  int FileExists();

  // --- the open file, record by record --------------------------------------
  // Opens FileName for reading and writing records, creating an empty file
  // when there is none, with errors trapped: returns ErrFlag, and on a
  // failure nothing else has changed (a file already open stays open). On
  // success the file opened replaces the one open before.
  int OpenNameFile();
  // Creates FileName as a new name file, with errors trapped: never over
  // anything already on the disk (58; only an empty plain file, which a
  // create cut short leaves, is taken as new), never through a link. Record
  // 1, the marker with the index marked bad, is written and synced at once,
  // so the file is a name file from its first moment, whatever stops the
  // program before its first store. Returns ErrFlag; on a failure no file
  // is open.
  int CreateNameFile();
  // Whether the name leads to the loaded file, however it is spelt (the
  // drive, "./", another drive on the same directory): decided by the file
  // on the disk, not by the text. 0 and *loaded (false while nothing is
  // loaded), or the error of the lookup, not yet passed to the error state.
  int IsLoadedFile(std::string_view name, bool* loaded);
  // Closes the open file, if any. Returns the error number (through the
  // error state, in its mode).
  int CloseNameFile();
  bool IsOpen() const { return file_.has_value(); }

  // Record n (from 1) of the open file into buffer(), or buffer() into
  // record n. Each returns the error number through the error state (Trap:
  // ErrFlag; Abort: the unexpected-error stop); on a failure the buffer and
  // the file are as they were. A record that lies beyond the end of the
  // file, wholly or in part (a torn last write), reads as no data: the
  // buffer is untouched and PastEnd() is true. A write puts the whole 256
  // bytes at the record's place, so it makes a torn record whole. Writing
  // beyond the end extends the file; the records skipped over have no
  // defined content. Record numbers below 1 are error 63, no open file is
  // error 52.
  int ReadRecord(int n);
  int WriteRecord(int n);
  // The last successful ReadRecord found no whole record.
  bool PastEnd() const { return past_end_; }
  // Asks the processor to bring record n into its cache where a
  // ReadingAhead holds it already, so that reading it soon does not wait on
  // memory; reads nothing and changes nothing.
  void Prefetch(int n) const {
    if (!read_ahead_) return;
    if (const uint8_t* record = read_ahead_->Held(n))
      for (size_t at = 0; at < kRecordSize; at += 64) __builtin_prefetch(record + at);
  }
  // Makes every record written so far durable.
  int SyncNameFile();

  // While one lives, records are read in pieces of the open file kept in
  // memory (RecordReader, any order) instead of one read each: for a print
  // run, which reads every selected name once, in index order, and writes
  // none; what it reads next is foretold as the records of the index lines
  // from CurrentLine on. A write, an open or a close of the file ends it at
  // once, so that nothing is ever read from a stale piece. window: the most
  // records held at once (RecordReader's window).
  class ReadingAhead {
   public:
    explicit ReadingAhead(NameFile& names, int window = RecordReader::kWindow) : names_(names) {
      if (names_.file_ && names_.WriteAddedPiece() == 0)
        names_.read_ahead_.emplace(
            names_.disk_, *names_.file_, RecordReader::Order::kAny,
            [&index = names_.index_](int, int most, std::vector<int>* records) {
              const int last = std::min(index.NameCount, index.CurrentLine + most - 1);
              for (int line = std::max(index.CurrentLine, 1); line <= last; ++line)
                records->push_back(FileRecordOf(index.ReadLinePointer(line)));
            },
            window);
    }
    ~ReadingAhead() { names_.read_ahead_.reset(); }
    ReadingAhead(const ReadingAhead&) = delete;
    ReadingAhead& operator=(const ReadingAhead&) = delete;

   private:
    NameFile& names_;
  };

  // While one lives, the names WriteName adds at the end of the file, each
  // in a new record right after the one before, are gathered and written
  // together, a kPieceBytes span of the file a write, instead of one write
  // a name: for reading names in. Everything else of an add is done at
  // once as ever: the index line and count, and before the first change
  // the bad-index mark in record 1, durable before any record is written. A name that
  // takes a deleted name's record is written on its own. What is gathered
  // is written when the next name does not fit, before any other read,
  // write, sync, open or close of the file, by WriteGathered (the owner
  // calls it before it touches the disk otherwise, so that every name
  // added is on the disk whenever another operation can fail) and at the
  // end of the scope. A write of gathered records that fails adds none of
  // their names: their index lines are put back as for one add that
  // failed, and the error is in ErrFlag and its box shown. A crash in the
  // middle of one leaves at worst a torn last record, which reads as no
  // record. A rebuild, which reads the file past ReadRecord, is not for
  // while one lives.
  class AddingMany {
   public:
    static constexpr size_t kPieceBytes = size_t{64} << 10;

    explicit AddingMany(NameFile& names) : names_(names), unwinding_(std::uncaught_exceptions()) {
      names_.adding_many_ = true;
    }
    // Writes what is still gathered, unless an exception is on its way
    // through: a crash or an abort writes nothing more.
    ~AddingMany() {
      if (std::uncaught_exceptions() == unwinding_) WriteGathered();
      names_.adding_many_ = false;
      names_.piece_ = {};
    }
    AddingMany(const AddingMany&) = delete;
    AddingMany& operator=(const AddingMany&) = delete;

    // Writes what is gathered so far: 0, or the error (reported; the
    // piece's names are no longer in the index).
    int WriteGathered() { return names_.WriteAddedPiece(); }

   private:
    NameFile& names_;
    int unwinding_;
  };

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
  enum class StoredIndexRead { kLoaded, kFailed, kDamaged };

  // RetrieveFile from the open up to the record count: sets FileState 0
  // when nothing could be loaded.
  void LoadIndex(LoadMode mode);
  // Record n of the reader under Trap, a failure reported; 0 or the error.
  int ReadTrapped(RecordReader& reader, int record_no, const uint8_t** record);
  // The stored index, block by block from record 1. kFailed has been
  // reported; kDamaged means it cannot be trusted: it runs past the end of
  // the file, or its pointers are impossible (see CheckPointers).
  StoredIndexRead ReadStoredIndex();
  // Lines of a stored index block, in stored form, into the index from
  // line `first` on.
  void PutStoredLines(std::span<const uint8_t> stored, int first);
  // Whether the lines of the index read lead to every name record of the
  // file, one each: the pointers, as stored, are 1 ... LineCount, the file
  // holds the record of the highest and none after it. kDamaged otherwise.
  StoredIndexRead CheckPointers();
  // Rebuilds the index from the keys in the name records of the open file,
  // pointers 1, 2, 3 ... in record order, sorted alphabetically; FileState 2.
  // False when it failed (shown).
  bool RebuildIndex();
  // Writes the bad-index mark into record 1 and syncs it, with errors
  // trapped by the caller; IndexDirty 3 when it worked. The error or 0.
  int MarkIndexBad();
  // The first deleted line after the live names, whose record a new name
  // takes over; 0 when there is none.
  int FreeLineForNewName() const;
  // FetchName's move of CurrentLine; false when there is no name to read.
  bool MoveForFetch(orvanel::FetchOp op, std::string_view find_key);
  // The line a find lands on for the upper-cased key (NameCount >= 1).
  int FindLine(const std::string& key) const;

  // What an add changes in the index before its name is written: the line
  // it takes (line), the line whose pointer it takes (free_line, the same or
  // a deleted one further on), and the counts, as they were.
  struct IndexBeforeAdd {
    int name_count, line_count, current_line, line, free_line;
    std::array<char, NameIndex::kLineSize> line_text{}, free_line_text{};
  };
  // Undoes an add whose name did not reach the file, so that no line leads
  // to a record that does not hold its name.
  void PutBack(const IndexBeforeAdd& before);
  // An add's line and pointer: the line after the live names, the pointer
  // of a deleted line or a new one, the index before it kept in *before;
  // *gathered when the record joins the gathered ones. 0, or the error
  // (shown; the index untouched).
  int OpenLineForNewName(std::optional<IndexBeforeAdd>* before, bool* gathered);
  // Marks the index bad first when the write changes it and it is not
  // marked yet, then writes (or gathers) CurrentRecord as the record of the
  // pointer. 0 or the error, not yet shown.
  int PutNameRecord(int pointer, bool changes_index, bool gathered, std::optional<IndexBeforeAdd>& before);
  // After a deletion is written: one live name fewer, its line sorted
  // behind the live ones.
  void DropDeletedLine();
  // The records of new names gathered while an AddingMany lives.
  struct AddedPiece {
    std::vector<uint8_t> bytes;  // from the first name's record on
    int first_record = 0;
    int last_pointer = 0;
    std::vector<IndexBeforeAdd> names;  // in the order added
  };
  // Whether the record of a new pointer joins the piece: the piece is empty,
  // or the pointer follows its last and the record still fits.
  bool PieceTakes(int pointer) const;
  // buffer() as the record of a new pointer, gathered.
  void GatherRecord(int pointer, IndexBeforeAdd before);
  // Writes the gathered records with one write, errors trapped whatever
  // the mode; 0 when there are none. On a failure their names are put back
  // (newest first) and the error reported. Returns the error.
  int WriteAddedPiece();

  pc::Disk& disk_;
  ErrorState& errors_;
  NameIndex& index_;
  NameFileReporter& reporter_;
  std::optional<pc::FileId> file_;
  RecordBytes buffer_{};
  bool past_end_ = false;
  std::optional<RecordReader> read_ahead_;
  bool adding_many_ = false;
  AddedPiece piece_;
};

}  // namespace orvanel
