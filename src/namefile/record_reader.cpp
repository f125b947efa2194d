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
  piece->whole = 0;
  piece->ended = false;
  size_t got = 0;
  const uint64_t offset = static_cast<uint64_t>(first - 1) * kRecordSize;
  if (int error = disk_.ReadAt(file_, offset, std::span(piece->bytes.get(), size), &got)) return error;
  piece->whole = static_cast<int>(got / kRecordSize);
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
  const Piece* piece = &current_;
  if (order_ == Order::kAny) {
    auto at = n < 1 ? aligned_.end() : aligned_.find((n - 1) / kAlignedPiece);
    piece = at == aligned_.end() ? nullptr : &at->second;
  }
  *first = piece == nullptr ? nullptr : Find(*piece, n);
  return *first == nullptr ? 0 : piece->first + piece->whole - n;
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
    if (int error = Read(n, next_count_, &current_)) return error;
    next_count_ = std::min(next_count_ * 2, kLargestPiece);
    *record = Find(current_, n);
    return 0;
  }

  const int number = (n - 1) / kAlignedPiece;
  auto at = aligned_.find(number);
  if (at == aligned_.end()) {
    Piece piece;
    if (int error = Read(number * kAlignedPiece + 1, kAlignedPiece, &piece)) return error;
    at = aligned_.emplace(number, std::move(piece)).first;
  }
  *record = Find(at->second, n);
  return 0;
}

}  // namespace orvanel
