#include <optional>
#include <string>

#include "console/console.h"
#include "console/text.h"
#include "core/file_check.h"
#include "namefile/name_file.h"

namespace orvanel {
namespace {

// FileExists belongs with the disk routines, whose SetErrorMode records 2012.
constexpr int kDiskTrapCheckpoint = 2012;

// Message-area screens.
constexpr int kStoreFirst = 7;
constexpr int kFixQuestion = 13;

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

std::optional<std::string> NameFile::AskFileToFix() {
  for (;;) {
    // Do you want to do this now (Y/N)? The answer is edited on the box's N.
    console_.AttentionBeep();
    console_.ShowInMessageArea(kFixQuestion);
    console_.FieldText.assign(1, 'N');
    console_.FieldWidth = -1;
    console_.FieldCursor = 1;
    console_.MoveCursor(24, 39);
    console_.FieldInput();
    const int answer_key = console_.KeyCode;
    if (answer_key != key::kAccept && answer_key != key::kEsc) continue;
    // Whichever of Enter and Esc left the field, the text is the answer.
    const std::string answer = UpperLetters(console_.FieldText);
    if (answer != "Y") {
      if (answer == "N" || answer_key == key::kEsc) return std::nullopt;
      console_.ErrorBeep();
      continue;
    }

    for (;;) {
      errors_.Checkpoint(4007);
      console_.ClearPromptRows();
      const std::string drive = FileName.substr(0, 2);
      std::string prompt = "FILE TO FIX: ";
      prompt += drive;
      console_.PrintAt(prompt, 2349);
      console_.FieldText = drive;
      console_.FieldWidth = -14;
      console_.FieldCursor = 3;
      console_.MoveCursor(23, 62);
      console_.FieldInput();
      if (console_.KeyCode == key::kEsc) return std::nullopt;
      if (console_.KeyCode != key::kAccept) break;  // the question again
      console_.MessageLine = console_.FieldText;
      console_.TrimUpper();
      if (console_.MessageLine.size() < 3) {
        console_.ErrorBeep();
        continue;
      }
      return console_.MessageLine;
    }
  }
}

void NameFile::FixFileIndex() {
  errors_.Checkpoint(4006);
  // Only a failure of this fix is reported at its end, not one left over
  // from an earlier choice.
  errors_.ErrFlag = 0;
  if (FileState == 2) {
    console_.ErrorBeep();
    console_.ShowInMessageArea(kStoreFirst);
  } else if (std::optional<std::string> name = AskFileToFix()) {
    FileName = *name;
    errors_.Checkpoint(4008);
    CloseNameFile();
    if (FileExists() == 0) {
      // A failed load: nothing stays loaded; the error is reported below.
      FileState = 0;
      index_.NameCount = 0;
      FileName = FileName.substr(0, 2);
    } else {
      FileState = 1;
      ForceRebuild = 1;
      RetrieveFile();
      errors_.Checkpoint(4009);
      ForceRebuild = 0;
      if (FileState != 0) StoreFile();
    }
  }
  errors_.Checkpoint(4010);
  if (errors_.ErrFlag > 1) {
    console_.ReportError();
  } else {
    console_.KeepMessage = false;
  }
}

}  // namespace orvanel
