#pragma once

#include "console/console.h"

namespace orvanel::testing {

// Names being selected or not, as a test says, for a console with no
// selection behind it.
struct SelectingFlag : SelectionStatus {
  bool on = false;
  bool Selecting() const override { return on; }
};

}  // namespace orvanel::testing
