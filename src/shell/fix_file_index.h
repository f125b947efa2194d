#pragma once

#include "console/console.h"
#include "core/errors.h"
#include "namefile/name_file.h"

namespace orvanel {

// Recorded as advanced-menu F is chosen, before the menu may refuse it
// (while changes are not stored).
constexpr int kFixEntryCheckpoint = 4006;

// Advanced-menu F, once the menu lets it run: asks whether to fix an index
// and which file's, has the name file rebuild and store it, and reports
// what failed.
void FixFileIndex(Console& console, ErrorState& errors, NameFile& names);
// What a fix the menu refused still does after the box: it ends as every
// fix ends, with no failure of its own to report.
void EndRefusedFix(Console& console, ErrorState& errors);

}  // namespace orvanel
