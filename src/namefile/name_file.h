#pragma once

#include <string>

#include "core/errors.h"
#include "core/name_record.h"
#include "namefile/name_index.h"
#include "pc/disk.h"

namespace orvanel {

// The loaded name file. (Skeleton: opening, record reads and writes come with
// the name-file work.)
class NameFile {
 public:
  NameFile(pc::Disk& disk, ErrorState& errors, NameIndex& index);

  std::string FileName = "A:";  // drive and name; only the drive while none is loaded
  int FileState = 0;            // 0 none loaded, 1 loaded and stored, 2 changed since the store
  NameRecord CurrentRecord;
  NameRecord SavedRecord;

  // Drops the loaded file from memory.
  void ClearNames();

 private:
  pc::Disk& disk_;
  ErrorState& errors_;
  NameIndex& index_;
};

}  // namespace orvanel
