#include "namefile/name_file.h"

namespace orvanel {

NameFile::NameFile(pc::Disk& disk, ErrorState& errors, NameIndex& index)
    : disk_(disk), errors_(errors), index_(index) {}

void NameFile::ClearNames() {
  errors_.Checkpoint(4000);
  FileState = 0;
  CurrentRecord.Clear();
  SavedRecord.Clear();
  index_.CurrentLine = 1;
  index_.NameCount = 0;
  index_.LineCount = 0;
}

}  // namespace orvanel
