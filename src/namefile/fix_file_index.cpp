#include <string>

#include "core/file_check.h"
#include "namefile/name_file.h"

namespace orvanel {
namespace {

// FileExists belongs with the disk routines, whose SetErrorMode records 2012.
constexpr int kDiskTrapCheckpoint = 2012;

}  // namespace

int NameFile::FileExists() {
  errors_.Checkpoint(2013);
  errors_.SetErrorMode("Trap", kDiskTrapCheckpoint);
  // The plain-file channel is never left open, so there is nothing to close
  // before the test.
  const bool opened = OpenAndClose(disk_, errors_, FileName) == 0;
  errors_.SetErrorMode("Abort", kDiskTrapCheckpoint);
  return opened ? 1 : 0;
}

void NameFile::RebuildAndStore(const std::string& name) {
  FileName = name;
  errors_.Checkpoint(4008);
  CloseNameFile();
  if (FileExists() == 0) {
    // A failed load: nothing stays loaded; the caller reports the error.
    FileState = FileState::kNone;
    index_.NameCount = 0;
    FileName = FileName.substr(0, 2);
    return;
  }
  const orvanel::FileState loaded = RetrieveFile(LoadMode::kRebuild);
  errors_.Checkpoint(4009);
  if (loaded != FileState::kNone) StoreFile();
}

}  // namespace orvanel
