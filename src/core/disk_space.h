#pragma once

#include <cstdint>
#include <string_view>

#include "core/errors.h"
#include "pc/disk.h"

namespace orvanel {

struct DiskSpaceResult {
  uint32_t free_bytes = 0;
  uint32_t total_bytes = 0;
  int status = 0;  // 0, 15 for a letter that names no drive, else the drive's error
};

// Free and total bytes of the drive named by the first character of a file
// name (either case). Never waits for the user: a missing or empty drive
// fails at once, and any failure sets ErrFlag to 71. The byte counts stop at
// 4,294,967,295 instead of wrapping, so a big disk never looks full.
DiskSpaceResult DiskSpace(pc::Disk& disk, ErrorState& errors, std::string_view file_name);

}  // namespace orvanel
