#pragma once

#include "core/errors.h"

namespace orvanel {

// The checkpoint this module's SetErrorMode records.
inline constexpr int kDiskTrapCheckpoint = 2012;

// Runs one disk operation (returning an error number) with errors trapped
// and gives its error number back, 0 on success; ErrFlag holds it as well.
// The routines between the operations (storing a name, reporting) switch
// the mode themselves, so each operation is trapped on its own.
template <typename Operation>
int Trapped(ErrorState& errors, Operation operation) {
  errors.SetErrorMode("Trap", kDiskTrapCheckpoint);
  errors.Check(operation());
  errors.SetErrorMode("Abort", kDiskTrapCheckpoint);
  return errors.ErrFlag;
}

}  // namespace orvanel
