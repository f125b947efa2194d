#pragma once

#include <cstdint>
#include <vector>

namespace orvanel {

// The in-memory index: one packed block of 13-byte lines, sized once at
// start-up. (Skeleton: the accessors, sort and search come with the name-file work.)
class NameIndex {
 public:
  explicit NameIndex(int capacity);

  int IndexCapacity = 0;
  int NameCount = 0;
  int LineCount = 0;
  int CurrentLine = 0;
  int IndexOrder = 0;
  int WantedOrder = 0;
  int SelectedCount = 0;

 private:
  std::vector<uint8_t> block_;
};

}  // namespace orvanel
