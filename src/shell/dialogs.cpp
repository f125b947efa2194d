#include "core/disk_space.h"
#include "core/file_check.h"
#include "core/text.h"
#include "shell/fix_file_index.h"
#include "shell/program.h"

namespace orvanel {

namespace {

constexpr int kGroupOneTrap = 1024;  // the checkpoint this module's SetErrorMode records
// A new file needs room for at least its first records.
constexpr uint64_t kRoomForNewFile = 512;

constexpr FileNamePrompt kRetrievePrompt{"EXISTING", {23, 50}, "FILE NAME: ", {24, 50}, 1007};
constexpr FileNamePrompt kCreatePrompt{"NAME FOR", {23, 50}, "NEW FILE: ", {24, 50}, 1017};

}  // namespace

void Program::RetrieveDialog() {
  for (;;) {
    console_.ClearPromptRows();
    names_->ClearNames();
    names_->FileName = names_->FileName.substr(0, 2);
    console_.ShowFileName(names_->FileName);
    console_.ShowCurrentRecord(names_->CurrentRecord, false, index_->NameCount, index_->CurrentLine);
    // While the name is asked for, the file state reads as a file to load.
    names_->FileState = FileState::kStored;
    const FileNameAnswer answer = console_.AskFileName(kRetrievePrompt, names_->FileName);
    if (answer.end_key == key::kEsc) {
      names_->FileState = FileState::kNone;
      return;
    }
    if (answer.end_key < 0) continue;
    if (!answer.LongEnough()) {
      console_.ErrorBeep();
      continue;
    }

    errors_.SetErrorMode("Trap", kGroupOneTrap);
    errors_.Checkpoint(1008);
    // The file dropped from memory is closed first.
    int error = names_->CloseNameFile();
    if (error == 0) error = OpenAndClose(machine_.disk, errors_, answer.name);
    errors_.SetErrorMode("Abort", kGroupOneTrap);
    if (error != 0) {
      console_.ReportError();
      names_->FileState = FileState::kNone;
      return;
    }
    errors_.Checkpoint(1009);
    names_->FileName = answer.name;
    if (names_->RetrieveFile(LoadMode::kLoad) == FileState::kNone) return;
    console_.ShowInMessageArea(screen::kFileLoaded);
    console_.ShowRecordCount(index_->NameCount);
    EditStartLine = 1;
    return;
  }
}

void Program::CreateDialog() {
  for (;;) {
    errors_.Checkpoint(1016);
    names_->ClearNames();
    names_->FileName = names_->FileName.substr(0, 2);
    console_.ShowFileName(names_->FileName);
    console_.ClearPromptRows();
    const FileNameAnswer answer = console_.AskFileName(kCreatePrompt, names_->FileName.substr(0, 2));
    if (answer.end_key == key::kEsc) return;
    if (!answer.Accepted()) continue;
    if (!answer.LongEnough()) {
      console_.ErrorBeep();
      continue;
    }
    const std::string& name = answer.name;

    errors_.Checkpoint(1018);
    errors_.SetErrorMode("Trap", kGroupOneTrap);
    DiskSpaceResult space = DiskSpace(machine_.disk, errors_, name);
    if (errors_.ErrFlag == 0 && space.free_bytes < kRoomForNewFile) errors_.ErrFlag = pc::err::kDiskFull;
    if (errors_.ErrFlag == 0) {
      errors_.SetErrorMode("Trap", kGroupOneTrap);
      errors_.Checkpoint(1019);
      // The file dropped from memory is closed first.
      names_->CloseNameFile();
    }
    errors_.SetErrorMode("Abort", kGroupOneTrap);
    if (errors_.ErrFlag == 0) {
      errors_.Checkpoint(1020);
      // The create is the test of the name: it makes the file only where
      // nothing answers to the name, a link included, and says 84 (shown)
      // where something does.
      names_->FileName = name;
      if (names_->RetrieveFile(LoadMode::kCreate) == FileState::kNone) {
        if (errors_.ErrFlag == pc::err::kNameAlreadyUsed) continue;
        return;
      }
      console_.ShowInMultiUseArea(screen::kNone);
      errors_.Checkpoint(1021);
      editor_->EditNames(NameEditor::Start::kAdding);
      return;
    }
    console_.ReportError();
    return;
  }
}

void Program::FixDialog() { FixFileIndex(console_, errors_, *names_); }

void Program::FixRefused() { EndRefusedFix(console_, errors_); }

}  // namespace orvanel
