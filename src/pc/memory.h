#pragma once

namespace orvanel::pc {

class Memory {
 public:
  virtual ~Memory() = default;
  // Bytes free for large data blocks, asked once at start-up.
  virtual double FreeBytes() = 0;
};

}  // namespace orvanel::pc
