#include "core/text.h"
#include "files/disk_files.h"

namespace orvanel {

namespace {

constexpr int kRenameCheckpoint = 1011;
constexpr int kDeleteCheckpoint = 1012;
constexpr int kTrapCheckpoint = 1024;

constexpr std::string_view kOldLabel = "OLD NAME: ";
constexpr ScreenPos kOldPos{23, 49};
constexpr std::string_view kNewLabel = "NEW NAME: ";
constexpr ScreenPos kNewPos{24, 49};
constexpr std::string_view kDeleteHeading = "NAME OF FILE";
constexpr ScreenPos kDeleteHeadingPos{23, 49};
constexpr std::string_view kDeleteLabel = "TO DELETE: ";
constexpr ScreenPos kDeletePos{24, 52};

constexpr size_t kPrefix = 2;

}  // namespace

FileNameAnswer DiskFiles::AskName(std::string_view label, ScreenPos label_pos, std::string_view offered) {
  const ScreenPos field{label_pos.row, label_pos.col + static_cast<int>(label.size())};
  for (;;) {
    FileNameAnswer answer = console_.EditFileName(field, offered, false);
    if (answer.Accepted() || answer.end_key == key::kEsc) return answer;
    // What was typed goes; the field starts again from the offered text.
    console_.PrintAt(std::string(label) + PadTo(offered, Console::kFileNameWidth), label_pos);
  }
}

void DiskFiles::RenameFile() {
  errors_.Checkpoint(kRenameCheckpoint);
  const std::string prefix = names_.FileName.substr(0, kPrefix);
  console_.ClearPromptRows();
  console_.PrintAt(std::string(kOldLabel) + prefix, kOldPos);
  console_.PrintAt(std::string(kNewLabel) + prefix, kNewPos);

  FileNameAnswer old_name = AskName(kOldLabel, kOldPos, prefix);
  if (!old_name.Accepted() || !old_name.LongEnough()) return;
  FileNameAnswer new_name = AskName(kNewLabel, kNewPos, old_name.name.substr(0, kPrefix));
  if (!new_name.Accepted() || !new_name.LongEnough()) return;

  // The disk refuses a new name that is already there (in any case, a link
  // included), a name on another drive and an old name that is no file:
  // nothing is ever replaced or moved. Whether the old name is the loaded
  // file is asked first, while it still leads somewhere.
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  bool loaded = false;
  errors_.Check(names_.IsLoadedFile(old_name.name, &loaded));
  if (errors_.ErrFlag == 0) errors_.Check(machine_.disk.Rename(old_name.name, new_name.name));
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  if (errors_.ErrFlag != 0) {
    console_.ReportError();
    return;
  }
  // The open file keeps its place on the disk under the new name, so it
  // stays loaded; FileName is upper case like every name the program holds.
  if (loaded) names_.FileName = UpperLetters(new_name.name);
  console_.ShowInMessageArea(screen::kFileRenamed);
}

void DiskFiles::DeleteFile() {
  errors_.Checkpoint(kDeleteCheckpoint);
  const std::string prefix = names_.FileName.substr(0, kPrefix);
  console_.ClearPromptRows();
  console_.PrintAt(kDeleteHeading, kDeleteHeadingPos);
  console_.PrintAt(std::string(kDeleteLabel) + prefix, kDeletePos);
  console_.AttentionBeep();

  FileNameAnswer answer = AskName(kDeleteLabel, kDeletePos, prefix);
  if (!answer.Accepted() || !answer.LongEnough()) return;

  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  // By the file on the disk, however its name is spelt: a loaded file whose
  // name is gone would be stored into nothing.
  bool loaded = false;
  errors_.Check(names_.IsLoadedFile(answer.name, &loaded));
  if (loaded) {
    // The loaded file goes first, changes not stored or not.
    names_.CloseNameFile();
    names_.ClearNames();
    names_.FileName = prefix;
    console_.ShowCurrentRecord(names_.CurrentRecord, false, index_.NameCount, index_.CurrentLine);
  }
  if (errors_.ErrFlag == 0) errors_.Check(machine_.disk.Remove(answer.name));
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  if (errors_.ErrFlag != 0) {
    console_.ReportError();
    return;
  }
  console_.ShowInMessageArea(screen::kFileDeleted);
}

}  // namespace orvanel
