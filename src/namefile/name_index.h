#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/states.h"

namespace orvanel {

// Sorts lines 1 ... count of `lines`, records of record_size bytes, into
// ascending order of the key_width bytes at key_offset (unsigned bytes, the
// first difference decides). The order of equal keys is fixed by the method
// and is part of the program's behaviour: three equal lines A, B, C end as
// C, A, B, two end swapped. The lines are exchanged in place; beyond them
// it needs a few words per halving of count. Returns 0, or error 5 when the
// lines or the key do not fit the span (nothing is touched then).
int SortLines(std::span<uint8_t> lines, size_t record_size, size_t count, size_t key_offset,
              size_t key_width);

enum class LocateMode { kExact, kNearest };

// The in-memory index: one 13-byte line per name, packed in one block that
// is sized once at start-up and never grows. A line is AlphaKey (bytes 0-4),
// RecordPointer (5-6, 16-bit signed, low byte first; its absolute value is
// the name's record pointer, a negative value marks the name selected) and
// ZipKey (7-12). Lines are numbered from 1.
//
// Invariants after a load, a rebuild, or an alphabetical sort followed by
// CountLive: lines 1 ... NameCount are live names and NameCount + 1 ...
// LineCount deleted ones (AlphaKey "|DEL|"); every line in use has its own
// pointer; lines beyond LineCount mean nothing.
//
// No access ever reaches outside the block: a line number outside 1 ...
// LineRoom() is error 9 (Trap mode: reads give 13 spaces and writes do
// nothing; Abort mode: the unexpected-error stop).
class NameIndex {
 public:
  static constexpr size_t kLineSize = 13;

  NameIndex(int capacity, ErrorState& errors);

  int IndexCapacity = 0;
  int NameCount = 0;    // live names: lines 1 ... NameCount
  int LineCount = 0;    // lines in use: live names, then deleted ones
  int CurrentLine = 0;  // 1 ... NameCount; 0 = none
  orvanel::IndexOrder IndexOrder = IndexOrder::kNone;
  orvanel::IndexOrder WantedOrder = IndexOrder::kNone;
  int SelectedCount = 0;

  // Whole lines the block holds (a little more than IndexCapacity).
  int LineRoom() const { return static_cast<int>(block_.size() / kLineSize); }

  // The 13 bytes of line n.
  std::string IndxReadLin(int n) const;
  // The same where they lie, valid until line n is written.
  std::string_view LineText(int n) const;
  // Copies the first 13 bytes of text into line n; a shorter text replaces
  // only as many bytes at the start. An empty text is refused (error 5).
  void IndxWriteLin(int n, std::string_view text);

  // Lines first ... first + count - 1 as they lie in the block, for a load
  // that fills them, or a check that reads them, in one go: no checkpoint,
  // IndexOrder not touched. Empty, the failure passed on (error 9), when
  // they are not all in the block.
  std::span<uint8_t> LinesInPlace(int first, int count);
  std::span<const uint8_t> LinesInPlace(int first, int count) const;

  std::string ReadLineAlpha(int n) const;
  int ReadLinePointer(int n) const;
  std::string ReadLineZip(int n) const;
  // The same keys where they lie, valid until the line is written.
  std::string_view LineAlpha(int n) const;
  std::string_view LineZip(int n) const;
  // Key padded with spaces to 5 bytes; a change of the alphabetical order's
  // key leaves the index in no particular order (IndexOrder 1 becomes 0).
  void WriteLineAlpha(int n, std::string_view key);
  // value must fit 16 bits (error 6 otherwise); IndexOrder is not touched.
  void WriteLinePointer(int n, int value);
  // Key padded with spaces to 6 bytes; IndexOrder 2 becomes 0.
  void WriteLineZip(int n, std::string_view key);

  // What a sort shows while it runs: called with the order being brought
  // about before the lines move, and with IndexOrder::kNone when they are
  // in place.
  using SortNotice = std::function<void(orvanel::IndexOrder sorting)>;

  // Brings lines 1 ... LineCount into WantedOrder (alphabetical or by ZIP)
  // unless IndexOrder already is that, telling `notice` around the sort.
  void SortIndex(const SortNotice& notice = nullptr);
  // NameCount = LineCount less the deleted lines at the end.
  void CountLive();
  // Moves CurrentLine to the next line up to NameCount whose pointer is zero
  // or negative, or to 0 when there is none. Start with CurrentLine 0.
  void NextSelected();
  // The first of lines 1 ... line_count whose AlphaKey starts with key (1 to
  // 5 bytes; a longer key is cut to 5). Nearest mode gives, when no line
  // starts with key, the first line above it. 0 = not found, and always when
  // key is above line line_count. Assumes the lines in ascending AlphaKey
  // order.
  int LocateKey(std::string_view key, LocateMode mode, int line_count) const;
  // Overwrites lines 1 ... count with spaces (ClearNames).
  void BlankLines(int count);

 private:
  void Mark(int checkpoint) const;
  // Passes a failure to the error state (Trap or Abort); gives back the
  // error.
  int Fail(int error) const;
  bool LineInBlock(int n) const { return n >= 1 && n <= LineRoom(); }
  // Where lines first ... first + count - 1 begin in the block, or kNoLines
  // (the failure passed on) when they are not all in it.
  static constexpr size_t kNoLines = ~size_t{0};
  size_t LinesAt(int first, int count) const;
  // After a sort: deleted lines behind every live one, whatever the live
  // keys hold.
  void DeletedLast();
  // The 13 bytes of line n; outside the block the failure is passed on and
  // the bytes are blanks.
  const uint8_t* LineBytes(int n) const;
  // Compares key with the first key.size() bytes of line n's AlphaKey.
  int CompareAlpha(std::string_view key, int n) const;
  // Puts the key, padded with spaces or cut to the width, at the offset of
  // line n (in the block).
  template <size_t kOffset, size_t kWidth>
  void PutKey(int n, std::string_view key);

  ErrorState& errors_;
  std::vector<uint8_t> block_;
};

}  // namespace orvanel
