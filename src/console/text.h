#pragma once

// The small text routines are core's (the name file, below the console,
// uses them too); the console's callers reach them through this header.
#include "core/text.h"
