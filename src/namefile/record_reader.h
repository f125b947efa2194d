#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "namefile/record_layout.h"
#include "pc/disk.h"

namespace orvanel {

// Records of an open name file read in large pieces instead of one read
// each, for the loops that read many: the rebuild and the stored index
// (records in ascending order) and the print runs (in index order, which is
// any order in the file). A record is whole or it is none: one cut short by
// the end of the file, as a write that never finished leaves it, is no
// record, as for NameFile::ReadRecord. The file must not be written while
// a reader holds pieces of it.
class RecordReader {
 public:
  enum class Order {
    // Each record asked for lies after the one before. Pieces start at the
    // record asked for and double from one record up to kLargestPiece, so
    // that a small file costs small reads and a large one few; only the
    // current piece is kept.
    kAscending,
    // Records come in any order. Pieces of kAlignedPiece records at fixed
    // places are read as they are first needed and kept.
    kAny,
  };
  // 64 KiB: large enough that a full file takes a few dozen reads, small
  // enough that a piece is still in the cache when its records are used.
  static constexpr int kLargestPiece = 256;  // records
  static constexpr int kAlignedPiece = 256;  // records

  RecordReader(pc::Disk& disk, pc::FileId file, Order order) : disk_(disk), file_(file), order_(order) {}

  // Record n (from 1): 0 and *record its 256 bytes, or nullptr when the file
  // holds no whole record n; or the error of the read (a later call reads
  // again). The bytes stay valid until the next call. A record of the
  // piece an ascending reader holds is given inline: the loads ask for
  // every record of the file in turn.
  int Get(int n, const uint8_t** record) {
    if (order_ == Order::kAscending && n >= 1 && n >= current_.first && n < current_.first + current_.whole) {
      *record = current_.bytes.get() + static_cast<size_t>(n - current_.first) * kRecordSize;
      return 0;
    }
    return GetOutright(n, record);
  }
  // Record n when the reader holds it already, as Get would give it without
  // reading; nullptr otherwise. Reads nothing and changes nothing.
  const uint8_t* Held(int n) const;
  // The same for records n, n + 1, ... to the end of the piece that holds n,
  // one after the other from Held(n): how many they are (0 when n is not
  // held). They stay valid as Get's record does.
  int HeldRun(int n, const uint8_t** first) const;

 private:
  struct Piece {
    int first = 0;       // record number of the first byte
    int whole = 0;       // whole records read
    bool ended = false;  // the file ended within the piece
    // Left uninitialised before the read, which writes over it at once.
    std::unique_ptr<uint8_t[]> bytes;
    size_t room = 0;  // bytes allocated
  };
  // Reads `count` records from record `first` into the piece, in the room
  // it has where that is enough; 0 or the error (the piece then holds no
  // records).
  int Read(int first, int count, Piece* piece);
  static const uint8_t* Find(const Piece& piece, int n);
  // Get, reading when the record is not held.
  int GetOutright(int n, const uint8_t** record);

  pc::Disk& disk_;
  pc::FileId file_;
  Order order_;
  Piece current_;                 // kAscending
  int next_count_ = 1;            // kAscending: records of the next piece
  std::map<int, Piece> aligned_;  // kAny: by piece number
};

}  // namespace orvanel
