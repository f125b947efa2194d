#pragma once

#include <string_view>

#include "core/errors.h"
#include "pc/disk.h"

namespace orvanel {

// Whether a file exists and can be read: opens it for reading and closes it
// again, each through the error state in its present mode. Returns 0, or
// the number of the step that failed (in ErrFlag when trapping).
int OpenAndClose(pc::Disk& disk, ErrorState& errors, std::string_view name);

}  // namespace orvanel
