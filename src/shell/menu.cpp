#include <algorithm>
#include <span>

#include "core/text.h"
#include "shell/fix_file_index.h"
#include "shell/program.h"

namespace orvanel {

namespace {

constexpr int kDiagnosticsKey = 33;  // "!", shown on no menu
constexpr ScreenPos kMultiUseTitlePos{6, 52};
// Screen #2 writes its own title over the multi-use box's; this puts the
// box's back.
constexpr std::string_view kMultiUseTitle = "    MULTI-USE AREA    ";

}  // namespace

// The primary menu, letter by letter as screen #1 offers them. A refused
// choice goes back to the prompt, or to the loop top where its refusal says.
// clang-format off
const Program::MenuRow Program::kPrimaryMenu[] = {
    // letter, checkpoint, refused when ({} never), action, then
    {'D', 0, {}, &Program::ListFromMenu, Then::kLoopTop},
    {'R', 1006, {FileState::kChanged, screen::kStoreFirst}, &Program::RetrieveDialog, Then::kPrompt},
    {'S', 1010, {FileState::kNone, screen::kLoadFirst}, &Program::StoreFromMenu, Then::kPrompt},
    {'E', 1013, {FileState::kNone, screen::kLoadFirst}, &Program::EditFromMenu, Then::kLoopTop},
    {'C', 1015, {FileState::kChanged, screen::kStoreFirst}, &Program::CreateDialog, Then::kLoopTopOnceLoaded},
    {'M', LabelPrinter::kEntryCheckpoint, {FileState::kChanged, screen::kStoreFirst, Then::kLoopTop},
     &Program::LabelsFromMenu, Then::kLoopTop},
    {'F', LetterPrinter::kEntryCheckpoint, {FileState::kChanged, screen::kStoreFirst, Then::kLoopTop},
     &Program::LettersFromMenu, Then::kLoopTop},
    {'Q', 0, {}, &Program::QuickManualFromMenu, Then::kLoopTop},
    {'A', 1005, {}, &Program::ToAdvancedMenu, Then::kLoopTop},
    {'X', 3009, {FileState::kChanged, screen::kStoreFirst, Then::kLoopTop}, &Program::ExitProgram,
     Then::kLoopTop},  // ends the program
};
// clang-format on

// The advanced features menu, as screen #2 offers it. Reading names in and
// writing them out need a loaded file; fixing an index is refused while
// changes are not stored; the others make their own tests.
// clang-format off
const Program::MenuRow Program::kAdvancedMenu[] = {
    {'R', NamesReader::kEntryCheckpoint, {FileState::kNone, screen::kLoadFirst, Then::kLoopTop},
     &Program::ReadNamesFromMenu, Then::kLoopTop},
    {'W', NamesWriter::kEntryCheckpoint, {FileState::kNone, screen::kLoadFirst, Then::kLoopTop},
     &Program::WriteNamesFromMenu, Then::kLoopTop},
    {'F', kFixEntryCheckpoint, {FileState::kChanged, screen::kStoreFirst, Then::kLoopTop, &Program::FixRefused},
     &Program::FixDialog, Then::kLoopTop},
    {'C', 0, {}, &Program::ColoursFromMenu, Then::kLoopTop},
    {'B', 0, {}, &Program::ToggleBeeps, Then::kLoopTop},
    {'D', 0, {}, &Program::ListFromMenu, Then::kLoopTop},
    {'N', 0, {}, &Program::RenameFromMenu, Then::kPrompt},
    {'Z', 0, {}, &Program::DeleteFromMenu, Then::kPrompt},
    {'P', 0, {}, &Program::ToPrimaryMenu, Then::kLoopTop},
};
// clang-format on

void Program::MenuLoop() {
  Then next = Then::kLoopTop;
  for (;;) {
    if (next == Then::kLoopTop) {
      errors_.Checkpoint(1002);
      console_.ShowInMultiUseArea(MenuLevel == MenuLevel::kPrimary ? screen::kPrimaryMenu : screen::kAdvancedMenu);
      names_->CurrentRecord.Clear();
      console_.ShowCurrentRecord(names_->CurrentRecord, false, index_->NameCount, index_->CurrentLine);
    }

    // The prompt.
    if (console_.KeepMessage) {
      console_.KeepMessage = false;
    } else {
      console_.ShowInMessageArea(screen::kNone);
    }
    console_.ClearPromptRows();
    console_.ShowFileName(names_->FileName);
    console_.PrintAt("SELECT BY LETTER:   ", {23, 49});
    const KeyAnswer pressed = console_.ReadKey({23, 67});
    MenuKey = pressed.key;
    MenuLetter = TrimUpper(pressed.text);
    console_.ShowInMessageArea(screen::kNone);

    if (MenuKey == kDiagnosticsKey) {
      DiagnosticsFromMenu();
      next = Then::kLoopTop;
    } else if (MenuKey == key::kEsc) {
      ToPrimaryMenu();
      next = Then::kLoopTop;
    } else if (MenuLevel == MenuLevel::kAdvanced) {
      errors_.Checkpoint(1004);
      next = Dispatch(kAdvancedMenu);
    } else {
      errors_.Checkpoint(1003);
      next = Dispatch(kPrimaryMenu);
    }
  }
}

const Program::MenuRow* Program::FindChoice(std::span<const MenuRow> menu, std::string_view letter) {
  // An extended key, Enter or a blank is no letter of any menu.
  if (letter.size() != 1) return nullptr;
  for (const MenuRow& row : menu)
    if (row.letter == letter[0]) return &row;
  return nullptr;
}

Program::Then Program::Dispatch(std::span<const MenuRow> menu) {
  const MenuRow* row = FindChoice(menu, MenuLetter);
  if (row == nullptr) {
    console_.ErrorBeep();
    return Then::kLoopTop;
  }
  if (row->checkpoint != 0) errors_.Checkpoint(row->checkpoint);
  if (row->refusal.applies && names_->FileState == row->refusal.when) {
    console_.ErrorBeep();
    console_.ShowInMessageArea(row->refusal.screen_no);
    if (row->refusal.closing != nullptr) (this->*row->refusal.closing)();
    return row->refusal.then;
  }
  (this->*row->action)();
  if (row->then == Then::kLoopTopOnceLoaded)
    return names_->FileState == FileState::kNone ? Then::kPrompt : Then::kLoopTop;
  return row->then;
}

void Program::StoreFromMenu() { names_->StoreFile(); }

void Program::EditFromMenu() {
  index_->CurrentLine = EditStartLine == 0 ? 1 : EditStartLine;
  console_.ShowInMultiUseArea(screen::kNone);
  selection_->EndSelecting();
  errors_.Checkpoint(1014);
  editor_->EditNames();
  EditStartLine = index_->CurrentLine;
  // An error box left by the editing stays.
  if (errors_.ErrFlag == 0) console_.ShowInMessageArea(screen::kNone);
}

void Program::LabelsFromMenu() { labels_->PrintLabels(); }

void Program::LettersFromMenu() { letters_->PrintLetters(); }
void Program::ReadNamesFromMenu() { reader_->ReadNamesIn(); }

void Program::WriteNamesFromMenu() {
  writer_->WriteNamesOut();
  // Deleting the names written may leave fewer names than the editor
  // would start at.
  EditStartLine = std::min(EditStartLine, index_->NameCount);
}

void Program::QuickManualFromMenu() { printing_.PrintQuickManual(VersionText); }

void Program::ListFromMenu() {
  console_.ClearPromptRows();
  disk_files_->ListDirectory();
}

void Program::RenameFromMenu() { disk_files_->RenameFile(); }

void Program::DeleteFromMenu() { disk_files_->DeleteFile(); }

void Program::ToAdvancedMenu() { MenuLevel = MenuLevel::kAdvanced; }

void Program::ToPrimaryMenu() {
  MenuLevel = MenuLevel::kPrimary;
  console_.PrintAt(kMultiUseTitle, kMultiUseTitlePos);
}

}  // namespace orvanel
