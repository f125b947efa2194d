#include <string_view>

#include "core/disk_space.h"
#include "core/file_check.h"
#include "shell/program.h"

namespace orvanel {

namespace {

constexpr std::string_view kPrimaryLetters = "DRSECMFQAX";
constexpr std::string_view kAdvancedLetters = "RWFCBDNZP";
constexpr int kDiagnosticsKey = 33;  // "!", shown on no menu
constexpr int kGroupOneTrap = 1024;  // the checkpoint this module's SetErrorMode records

// 1-based place of the letter in the menu's letters, 0 when absent. An
// extended key, Enter or a blank never matches.
int MenuChoice(std::string_view letters, std::string_view letter) {
  if (letter.size() != 1) return 0;
  size_t at = letters.find(letter[0]);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

void Program::MenuLoop() {
  Next next = Next::kLoopTop;
  for (;;) {
    if (next == Next::kLoopTop) {
      errors_.Checkpoint(1002);
      console_.ShowInMultiUseArea(MenuLevel + 1);
      names_->CurrentRecord.Clear();
      console_.ShowCurrentRecord(names_->CurrentRecord, false, index_->NameCount, index_->CurrentLine);
    }

    // The prompt.
    if (console_.KeepMessage) {
      console_.KeepMessage = false;
    } else {
      console_.ShowInMessageArea(0);
    }
    console_.ClearPromptRows();
    console_.ShowFileName(names_->FileName);
    console_.PrintAt("SELECT BY LETTER:   ", 2349);
    console_.MoveCursor(23, 67);
    console_.FieldWidth = 0;
    console_.FieldInput();
    MenuKey = console_.KeyCode;
    console_.TrimUpper();
    MenuLetter = console_.MessageLine;
    console_.ShowInMessageArea(0);

    if (MenuKey == kDiagnosticsKey) {
      console_.ErrorBeep();  // the index diagnostics are not part of this program yet
      next = Next::kLoopTop;
    } else if (MenuKey == key::kEsc) {
      MenuLevel = 0;
      console_.PrintAt("    MULTI-USE AREA    ", 652);
      next = Next::kLoopTop;
    } else if (MenuLevel == 1) {
      next = AdvancedDispatch();
    } else {
      next = PrimaryDispatch();
    }
  }
}

Program::Next Program::Refuse(int screen_no) {
  console_.ErrorBeep();
  console_.ShowInMessageArea(screen_no);
  return Next::kPrompt;
}

Program::Next Program::PrimaryDispatch() {
  errors_.Checkpoint(1003);
  constexpr int kStoreFirst = 7;
  constexpr int kLoadFirst = 3;
  switch (MenuChoice(kPrimaryLetters, MenuLetter)) {
    case 2:  // R
      errors_.Checkpoint(1006);
      if (names_->FileState == 2) return Refuse(kStoreFirst);
      RetrieveDialog();
      return Next::kPrompt;
    case 3:  // S
      errors_.Checkpoint(1010);
      if (names_->FileState == 0) return Refuse(kLoadFirst);
      names_->StoreFile();
      return Next::kPrompt;
    case 4:  // E
      errors_.Checkpoint(1013);
      if (names_->FileState == 0) return Refuse(kLoadFirst);
      EditFromMenu();
      return Next::kLoopTop;
    case 5:  // C
      errors_.Checkpoint(1015);
      if (names_->FileState == 2) return Refuse(kStoreFirst);
      return CreateDialog();
    case 9:  // A
      errors_.Checkpoint(1005);
      MenuLevel = 1;
      return Next::kLoopTop;
    case 6:  // M
      labels_->PrintLabels();
      return Next::kLoopTop;
    case 8:  // Q
      printing_.PrintQuickManual(VersionText);
      return Next::kLoopTop;
    case 10:  // X
      ExitProgram();
      return Next::kLoopTop;
    default:  // D and F are not part of this program yet; anything else is no choice
      console_.ErrorBeep();
      return Next::kLoopTop;
  }
}

void Program::EditFromMenu() {
  index_->CurrentLine = EditStartLine == 0 ? 1 : EditStartLine;
  console_.ShowInMultiUseArea(0);
  console_.SelectionActive = false;
  errors_.Checkpoint(1014);
  editor_->EditNames();
  EditStartLine = index_->CurrentLine;
  // An error box left by the editing stays.
  if (errors_.ErrFlag == 0) console_.ShowInMessageArea(0);
}

Program::Next Program::AdvancedDispatch() {
  errors_.Checkpoint(1004);
  switch (MenuChoice(kAdvancedLetters, MenuLetter)) {
    case 3:  // F
      names_->FixFileIndex();
      return Next::kLoopTop;
    case 9:  // P
      MenuLevel = 0;
      console_.PrintAt("    MULTI-USE AREA    ", 652);
      return Next::kLoopTop;
    default:  // the other advanced choices are not part of this program yet
      console_.ErrorBeep();
      return Next::kLoopTop;
  }
}

void Program::RetrieveDialog() {
  for (;;) {
    console_.ClearPromptRows();
    names_->ClearNames();
    names_->FileName = names_->FileName.substr(0, 2);
    console_.ShowFileName(names_->FileName);
    console_.ShowCurrentRecord(names_->CurrentRecord, false, index_->NameCount, index_->CurrentLine);
    names_->FileState = 1;
    console_.PrintAt("EXISTING", 2350);
    console_.FieldText = names_->FileName;
    console_.PrintAt("FILE NAME: " + console_.FieldText, 2450);
    console_.FieldWidth = -14;
    console_.FieldCursor = 3;
    console_.MoveCursor(24, 61);
    errors_.Checkpoint(1007);
    console_.FieldInput();
    if (console_.KeyCode == key::kEsc) {
      names_->FileState = 0;
      return;
    }
    if (console_.KeyCode < 0) continue;
    console_.MessageLine = console_.FieldText;
    console_.TrimUpper();
    if (console_.MessageLine.size() < 3) {
      console_.ErrorBeep();
      continue;
    }
    std::string name = console_.MessageLine;

    errors_.SetErrorMode("Trap", kGroupOneTrap);
    errors_.Checkpoint(1008);
    // The file dropped from memory is closed first.
    int error = names_->CloseNameFile();
    if (error == 0) error = OpenAndClose(machine_.disk, errors_, name);
    errors_.SetErrorMode("Abort", kGroupOneTrap);
    if (error != 0) {
      console_.ReportError();
      names_->FileState = 0;
      return;
    }
    errors_.Checkpoint(1009);
    names_->FileName = name;
    names_->RetrieveFile();
    if (names_->FileState == 0) return;
    console_.ShowInMessageArea(4);  // "File Loaded - Press E to Edit"
    console_.ShowRecordCount(index_->NameCount);
    EditStartLine = 1;
    return;
  }
}

Program::Next Program::CreateDialog() {
  for (;;) {
    errors_.Checkpoint(1016);
    names_->ClearNames();
    names_->FileName = names_->FileName.substr(0, 2);
    console_.ShowFileName(names_->FileName);
    console_.ClearPromptRows();
    console_.PrintAt("NAME FOR", 2350);
    console_.FieldText = names_->FileName.substr(0, 2);
    console_.PrintAt("NEW FILE: " + console_.FieldText, 2450);
    console_.FieldWidth = -14;
    console_.MoveCursor(24, 60);
    console_.FieldCursor = 3;
    errors_.Checkpoint(1017);
    console_.FieldInput();
    if (console_.KeyCode == key::kEsc) return Next::kPrompt;
    if (console_.KeyCode != key::kAccept) continue;
    console_.MessageLine = console_.FieldText;
    console_.TrimUpper();
    if (console_.MessageLine.size() < 3) {
      console_.ErrorBeep();
      continue;
    }
    std::string name = console_.MessageLine;

    errors_.Checkpoint(1018);
    errors_.SetErrorMode("Trap", kGroupOneTrap);
    DiskSpaceResult space = DiskSpace(machine_.disk, errors_, name);
    if (errors_.ErrFlag == 0 && space.free_bytes < 512) errors_.ErrFlag = pc::err::kDiskFull;
    if (errors_.ErrFlag == 0) {
      errors_.SetErrorMode("Trap", kGroupOneTrap);
      errors_.Checkpoint(1019);
      // The file dropped from memory is closed first.
      names_->CloseNameFile();
    }
    if (errors_.ErrFlag == 0) {
      pc::FileId file = 0;
      if (errors_.Check(machine_.disk.Open(name, pc::OpenMode::kInput, &file)) != 0) {
        // It cannot be opened for reading: the name is free.
        errors_.SetErrorMode("Abort", kGroupOneTrap);
        errors_.Checkpoint(1020);
        names_->FileName = name;
        names_->RetrieveFile();  // with FileState 0: sets up the new, empty file
        if (names_->FileState == 0) return Next::kPrompt;
        names_->AddMode = 1;
        console_.ShowInMultiUseArea(0);
        errors_.Checkpoint(1021);
        editor_->EditNames();
        return Next::kLoopTop;
      }
      if (errors_.Check(machine_.disk.Close(file)) == 0) {
        errors_.SetErrorMode("Abort", kGroupOneTrap);
        errors_.ErrFlag = pc::err::kNameAlreadyUsed;
        console_.ReportError();
        continue;
      }
    }
    errors_.SetErrorMode("Abort", kGroupOneTrap);
    console_.ReportError();
    return Next::kPrompt;
  }
}

}  // namespace orvanel
