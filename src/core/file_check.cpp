/*
 * Tests a file by opening and closing it; a failed open returns before the close.
 */
#include "core/file_check.h"

namespace orvanel {

int OpenAndClose(pc::Disk& disk, ErrorState& errors, std::string_view name) {
  pc::FileId file = 0;
  if (int error = errors.Check(disk.Open(name, pc::OpenMode::kInput, &file)); error != 0) return error;
  return errors.Check(disk.Close(file));
}

}  // namespace orvanel
