/*
 * Looks up a drive's free and total space and narrows the 64-bit counts to the 32 bits of the
 * result.
 */
#include "core/disk_space.h"

#include <algorithm>
#include <limits>

namespace orvanel {

namespace {

constexpr int kNoSuchDrive = 15;

// 5,000,000,000 bytes become 4,294,967,295; a plain cast would wrap to 705,032,704.
uint32_t Saturated(uint64_t bytes) {
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

DiskSpaceResult DiskSpace(pc::Disk& disk, ErrorState& errors, std::string_view file_name) {
  errors.Checkpoint(2011);
  DiskSpaceResult result;
  // An empty name gives a NUL, which fails the A to H test below with status 15.
  char drive = file_name.empty() ? '\0' : file_name[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 32);
  if (drive < 'A' || drive > 'H') {
    result.status = kNoSuchDrive;
  } else {
    uint64_t free_bytes = 0;
    uint64_t total_bytes = 0;
    result.status = disk.FreeSpace(drive, &free_bytes, &total_bytes);
    if (result.status == 0) {
      result.free_bytes = Saturated(free_bytes);
      result.total_bytes = Saturated(total_bytes);
    }
  }
  if (result.status != 0) errors.ErrFlag = pc::err::kDiskNotReady;
  return result;
}

}  // namespace orvanel
