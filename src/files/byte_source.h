#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "pc/error_numbers.h"

namespace orvanel {

// Gives the next piece of a file into *piece: 0 with an empty piece at the
// end of the file, or the error number of a failed read. The readers of the
// exchange formats take their bytes from one, so a file of any length is
// read in a window of a few pieces.
using ByteSource = std::function<int(std::string* piece)>;

// The byte that ends a plain-text file where it stands.
constexpr char kCtrlZ = 26;

// A source of bytes already in memory: all of them as one piece, then the end.
inline ByteSource WholeBytes(std::string bytes) {
  return [bytes = std::move(bytes)](std::string* piece) mutable {
    *piece = std::move(bytes);
    bytes.clear();
    return pc::err::kNone;
  };
}

// The bytes of a source seen through a window of a few pieces: a reader
// looks ahead of its position and moves on, and what it has passed is
// dropped when the next piece comes. The source ends at its end, at a failed
// read (whose error stays) and, where asked, at a byte 26.
class ByteWindow {
 public:
  ByteWindow(ByteSource source, bool ends_at_ctrl_z)
      : source_(std::move(source)), ends_at_ctrl_z_(ends_at_ctrl_z) {}

  // The byte `ahead` places after the position, or -1 beyond the end of the
  // source (or of what could be read).
  int Peek(size_t ahead = 0) {
    if (at_ + ahead < window_.size()) return static_cast<unsigned char>(window_[at_ + ahead]);
    return PeekPulling(ahead);
  }
  void Advance(size_t count = 1) { at_ += count; }
  // The bytes from the position to the end of what has been read so far.
  std::string_view Held() const { return std::string_view(window_).substr(at_); }
  // Bytes passed so far, counted from the start of the source.
  size_t Position() const { return consumed_ + at_; }
  // The error of the read that failed, or 0.
  int Error() const { return error_; }

 private:
  // Peek beyond what has been read: pieces are added until the byte is
  // there or the source has none left.
  int PeekPulling(size_t ahead);
  // Adds the next piece to the window; false when there is none.
  bool Pull();

  ByteSource source_;
  bool ends_at_ctrl_z_;
  std::string window_;  // bytes from consumed_ on
  std::string piece_;   // the room the next piece is read into
  size_t at_ = 0;       // the position in window_
  size_t consumed_ = 0;
  bool drained_ = false;
  int error_ = 0;
};

}  // namespace orvanel
