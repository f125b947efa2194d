#include "files/byte_source.h"

namespace orvanel {

int ByteWindow::PeekPulling(size_t ahead) {
  while (at_ + ahead >= window_.size()) {
    if (!Pull()) return -1;
  }
  return static_cast<unsigned char>(window_[at_ + ahead]);
}

bool ByteWindow::Pull() {
  if (drained_) return false;
  // What has been passed is dropped, so the window stays as small as the
  // pieces.
  consumed_ += at_;
  if (at_ == window_.size()) {
    // All of it passed: its room, still at its full size, is what the next
    // piece is read into, so that a source filling a piece of a set size
    // has no bytes to clear first.
    piece_.swap(window_);
    window_.clear();
  } else {
    window_.erase(0, at_);
  }
  at_ = 0;
  if (int error = source_(&piece_); error != pc::err::kNone) {
    error_ = error;
    drained_ = true;
    return false;
  }
  if (piece_.empty()) {
    drained_ = true;
    return false;
  }
  if (size_t stop = ends_at_ctrl_z_ ? piece_.find(kCtrlZ) : std::string::npos; stop != std::string::npos) {
    piece_.resize(stop);
    drained_ = true;
  }
  // A reader takes the window's bytes up to its end before it asks for
  // more, so the piece is most often the whole window: no bytes are copied
  // then, and the room of the one passed serves the next piece.
  if (window_.empty()) {
    window_.swap(piece_);
  } else {
    window_ += piece_;
  }
  return true;
}

}  // namespace orvanel
