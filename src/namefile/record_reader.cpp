/*
 * Serves whole 256-byte records out of larger disk reads, in one of two ways fixed at
 * construction. An ascending reader keeps one piece and replaces it when a record outside it is
 * asked for. The other keeps a sorted window: ReadWindow has ChooseWindow pick the record numbers
 * and ReadSpans fetch them, then notes in place_of_ where each one lies. A record the file does
 * not hold is no error: Get returns 0 with a null record.
 */
#include "namefile/record_reader.h"

#include <algorithm>
#include <span>

#include "pc/error_numbers.h"

namespace orvanel {

int RecordReader::Read(int first, int count, Piece* piece) {
  const size_t size = static_cast<size_t>(count) * kRecordSize;
  if (piece->room < size) {
    piece->bytes.reset(new uint8_t[size]);
    piece->room = size;
  }
  piece->first = first;
  // Cleared before the read, so that after a failure Find matches nothing in the piece.
  piece->whole = 0;
  piece->ended = false;
  size_t got = 0;
  const uint64_t offset = static_cast<uint64_t>(first - 1) * kRecordSize;
  if (int error = disk_.ReadAt(file_, offset, std::span(piece->bytes.get(), size), &got)) return error;
  piece->whole = static_cast<int>(got / kRecordSize);
  // A short read is taken as the end of the file. If 4 records are wanted and 700 bytes come, 2
  // are whole and the last 188 bytes count as none.
  piece->ended = got < size;
  return 0;
}

const uint8_t* RecordReader::Find(const Piece& piece, int n) {
  if (n < piece.first || n >= piece.first + piece.whole) return nullptr;
  return piece.bytes.get() + static_cast<size_t>(n - piece.first) * kRecordSize;
}

const uint8_t* RecordReader::Held(int n) const {
  const uint8_t* first = nullptr;
  HeldRun(n, &first);
  return first;
}

int RecordReader::HeldRun(int n, const uint8_t** first) const {
  if (order_ == Order::kAscending) {
    *first = Find(current_, n);
    // With records 8 to 15 held, n = 10 gives 8 + 8 - 10 = 6.
    return *first == nullptr ? 0 : current_.first + current_.whole - n;
  }
  const int at = InWindow(n);
  if (at < 0) {
    *first = nullptr;
    return 0;
  }
  *first = window_bytes_.get() + static_cast<size_t>(at) * kRecordSize;
  int run = 1;
  // The window is ascending but may have gaps: with 5, 6, 7, 12 held, a run from 6 is 2 long.
  while (static_cast<size_t>(at + run) < window_.size() && window_[static_cast<size_t>(at + run)] == n + run)
    ++run;
  return run;
}

int RecordReader::InWindow(int n) const {
  return n >= 0 && static_cast<size_t>(n) < place_of_.size() ? place_of_[static_cast<size_t>(n)] : -1;
}

int RecordReader::GetOutright(int n, const uint8_t** record) {
  *record = nullptr;
  if (n < 1) return pc::err::kBadRecordNumber;
  if (order_ == Order::kAscending) {
    if (const uint8_t* found = Find(current_, n)) {
      *record = found;
      return 0;
    }
    // The file ended in the piece: nothing after it is there.
    if (current_.ended && n >= current_.first) return 0;
    // Starts at n itself, so records skipped by the caller are not fetched. The size doubles only
    // after a success: 1, then 2-3, then 4-7.
    if (int error = Read(n, next_count_, &current_)) return error;
    next_count_ = std::min(next_count_ * 2, kLargestPiece);
    *record = Find(current_, n);
    return 0;
  }

  int at = InWindow(n);
  // Once the end is known, numbers from there on are answered without a read.
  if (at < 0 && (ended_at_ == 0 || n < ended_at_)) {
    if (int error = ReadWindow(n)) return error;
    at = InWindow(n);
  }
  if (at >= 0) *record = window_bytes_.get() + static_cast<size_t>(at) * kRecordSize;
  return 0;
}

int RecordReader::ReadWindow(int n) {
  // Must precede ChooseWindow, which empties window_, the only list of the entries set. One left
  // behind would point at another record's bytes.
  for (int held : window_) place_of_[static_cast<size_t>(held)] = -1;
  ChooseWindow(n);
  if (window_bytes_room_ < window_.size()) {
    window_bytes_.reset(new uint8_t[window_.size() * kRecordSize]);
    window_bytes_room_ = window_.size();
  }
  if (!span_bytes_) span_bytes_.reset(new uint8_t[static_cast<size_t>(kSpan) * kRecordSize]);
  if (int error = ReadSpans()) {
    // With the places already reset, an empty window makes the next call read again.
    window_.clear();
    return error;
  }
  if (!window_.empty() && place_of_.size() <= static_cast<size_t>(window_.back()))
    place_of_.resize(static_cast<size_t>(window_.back()) + 1, -1);
  for (size_t at = 0; at < window_.size(); ++at)
    place_of_[static_cast<size_t>(window_[at])] = static_cast<int>(at);
  return 0;
}

void RecordReader::ChooseWindow(int n) {
  window_.clear();
  const auto room = static_cast<size_t>(window_room_);
  if (foretell_) {
    foretell_(n, window_room_, &window_);
  } else {
    for (int next = n; next < n + window_room_; ++next) window_.push_back(next);
  }
  // n is in it, and the window holds no more than it has room for.
  if (window_.size() > room) window_.resize(room);
  // A forecast may leave n out; it then takes the place of the last number if the window is full.
  if (std::find(window_.begin(), window_.end(), n) == window_.end()) {
    if (window_.size() == room) window_.pop_back();
    window_.push_back(n);
  }
  // The trimming below searches by halves and needs this order, as do ReadSpans and HeldRun.
  std::sort(window_.begin(), window_.end());
  window_.erase(std::unique(window_.begin(), window_.end()), window_.end());
  window_.erase(window_.begin(), std::lower_bound(window_.begin(), window_.end(), 1));
  if (ended_at_ > 0)
    window_.erase(std::lower_bound(window_.begin(), window_.end(), ended_at_), window_.end());
}

int RecordReader::ReadSpans() {
  // Each span of the file that holds records of the window is read from
  // its first such record to its last: straight into the window where the
  // window holds every record between them, else into the span's bytes,
  // of which only the window's records are kept.
  size_t kept = 0;
  for (size_t from = 0; from < window_.size();) {
    const int first = window_[from];
    size_t to = from + 1;
    while (to < window_.size() && (window_[to] - 1) / kSpan == (first - 1) / kSpan) ++to;
    // Spans are fixed, 1-256, 257-512 and so on, so this never exceeds kSpan. For 3, 5, 6 it is 4
    // against 3 wanted, so the read goes through span_bytes_; 3, 4, 5 go straight into the window.
    const auto records = static_cast<size_t>(window_[to - 1] - first + 1);
    const size_t size = records * kRecordSize;
    const bool whole = records == to - from;
    uint8_t* into = whole ? window_bytes_.get() + kept * kRecordSize : span_bytes_.get();
    size_t got = 0;
    const uint64_t offset = static_cast<uint64_t>(first - 1) * kRecordSize;
    if (int error = disk_.ReadAt(file_, offset, std::span(into, size), &got)) return error;
    for (; from < to; ++from) {
      const size_t place = static_cast<size_t>(window_[from] - first) * kRecordSize;
      if (place + kRecordSize > got) break;
      if (!whole)
        std::copy_n(span_bytes_.get() + place, kRecordSize, window_bytes_.get() + kept * kRecordSize);
      // Packs the list in place; kept never runs ahead of from, so no number is overwritten before
      // it is used.
      window_[kept++] = window_[from];
    }
    // The file ended within the span: no record from there on is in it.
    if (got < size) {
      // With first = 257 and 700 bytes read, 257 and 258 are whole and this becomes 259.
      ended_at_ = first + static_cast<int>(got / kRecordSize);
      break;
    }
  }
  // Drops the numbers past the end, including those of spans not read.
  window_.resize(kept);
  return 0;
}

}  // namespace orvanel
