#include "namefile/name_index.h"

#include <cmath>

namespace orvanel {

NameIndex::NameIndex(int capacity) : IndexCapacity(capacity) {
  // n + 1 four-byte units, n = round((capacity * 13 + 1000) / 4).
  auto n = static_cast<size_t>(std::nearbyint((capacity * 13.0 + 1000.0) / 4.0));
  block_.assign((n + 1) * 4, ' ');
}

}  // namespace orvanel
