#pragma once

#include <functional>
#include <string>
#include <utility>

#include "pc/error_numbers.h"

namespace orvanel {

// Gives the next piece of a file into *piece: 0 with an empty piece at the
// end of the file, or the error number of a failed read. The readers of the
// exchange formats take their bytes from one, so a file of any length is
// read in a window of a few pieces.
using ByteSource = std::function<int(std::string* piece)>;

// A source of bytes already in memory: all of them as one piece, then the end.
inline ByteSource WholeBytes(std::string bytes) {
  return [bytes = std::move(bytes)](std::string* piece) mutable {
    *piece = std::move(bytes);
    bytes.clear();
    return pc::err::kNone;
  };
}

}  // namespace orvanel
