#pragma once

#include "console/console.h"
#include "core/errors.h"
#include "namefile/name_file.h"

namespace orvanel {

// Advanced-menu F: refused while changes are not stored; asks whether to
// fix an index and which file's, has the name file rebuild and store it,
// and reports what failed.
void FixFileIndex(Console& console, ErrorState& errors, NameFile& names);

}  // namespace orvanel
