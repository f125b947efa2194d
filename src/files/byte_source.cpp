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
  window_.erase(0, at_);
  at_ = 0;
  std::string piece;
  if (int error = source_(&piece); error != pc::err::kNone) {
    error_ = error;
    drained_ = true;
    return false;
  }
  if (piece.empty()) {
    drained_ = true;
    return false;
  }
  if (size_t stop = ends_at_ctrl_z_ ? piece.find(kCtrlZ) : std::string::npos; stop != std::string::npos) {
    piece.resize(stop);
    drained_ = true;
  }
  window_ += piece;
  return true;
}

}  // namespace orvanel
