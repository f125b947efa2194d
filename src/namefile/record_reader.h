#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
    // Records come in any order, as the caller foretells it (Foretell;
    // without one, the records from the one asked for on). A record not
    // held gives up everything held and brings in a window of the records
    // foretold from it, as many as the reader's window (kWindow unless
    // told): they are read in file order, one
    // read for those of each span of kSpan records (at fixed places) of the
    // file, and only they are kept. Memory stays at a window whatever the
    // size of the file, and a whole pass over a file in its index order
    // costs its size in spans a window: a window of every record of the
    // pass reads the file once.
    kAny,
  };
  // 64 KiB: large enough that a full file takes a few dozen reads, small
  // enough that a piece is still in the cache when its records are used.
  static constexpr int kLargestPiece = 256;  // records
  static constexpr int kWindow = 256;        // records
  static constexpr int kSpan = 256;          // records

  // kAny: the records to be asked for from record n on (n, which is asked
  // for now, first), in the order they will be, up to `most` of them, into
  // *records (given empty). It is a guess: a record foretold but never
  // asked for costs room in the window, one asked for but not foretold a
  // read.
  using Foretell = std::function<void(int n, int most, std::vector<int>* records)>;

  // window: kAny, the most records held at once (at least 1).
  RecordReader(pc::Disk& disk, pc::FileId file, Order order, Foretell foretell = {}, int window = kWindow)
      : disk_(disk),
        file_(file),
        order_(order),
        foretell_(std::move(foretell)),
        window_room_(std::max(window, 1)) {}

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
  // The same for records n, n + 1, ... as far as the reader holds them one
  // after the other from Held(n): how many they are (0 when n is not held).
  // They stay valid as Get's record does.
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
  // kAny: the window brought in for record n; 0 or the error (the window
  // then holds nothing).
  int ReadWindow(int n);
  // kAny: the records of the window for record n, ascending: those
  // foretold (or the next ones), n among them, none before record 1 or
  // past the end of the file, no more than the window has room for.
  void ChooseWindow(int n);
  // kAny: reads the window's records into its bytes, span by span, and
  // keeps those the file holds; 0 or the error.
  int ReadSpans();
  // kAny: where record n lies among the window's, or -1.
  int InWindow(int n) const;

  pc::Disk& disk_;
  pc::FileId file_;
  Order order_;
  Foretell foretell_;
  Piece current_;       // kAscending
  int next_count_ = 1;  // kAscending: records of the next piece
  // kAny: the most records held, and the records held, ascending, each
  // one's bytes at its place in window_bytes_ (allocated for as many as
  // the first window foretold, larger when a later one foretells more).
  int window_room_;
  std::vector<int> window_;
  std::unique_ptr<uint8_t[]> window_bytes_;
  size_t window_bytes_room_ = 0;  // records
  // kAny: of each record number up to the highest held so far, its place
  // in the window, or -1: the names are asked for in index order, which
  // is no order of the file, and each is found at once (4 bytes a record
  // of the file at most).
  std::vector<int> place_of_;
  // kAny: a span read for the records it holds, kept from window to window.
  std::unique_ptr<uint8_t[]> span_bytes_;
  int ended_at_ = 0;  // kAny: the first record found not whole, or 0
};

}  // namespace orvanel
