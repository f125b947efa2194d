#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/errors.h"
#include "diagnostics/diagnostics.h"
#include "editor/name_editor.h"
#include "files/configuration.h"
#include "files/disk_files.h"
#include "files/read_names.h"
#include "files/write_names.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/machine.h"
#include "printing/labels.h"
#include "printing/letters.h"
#include "printing/print_control.h"
#include "selection/selection.h"

namespace orvanel {

// What the command line asks of the program beyond its machine.
struct ProgramOptions {
  // Labels leave out the lines a name has empty (LabelPrinter::SetCloseUp).
  bool close_up = false;
  // How names written out to a comma-separated file are encoded.
  pc::TextEncoding text_encoding = pc::TextEncoding::kUtf8;
};

// The whole program on one machine: start-up, the menus, and every way it
// ends. Two Programs on two machines can run side by side.
class Program {
 public:
  static constexpr int kMinimumCapacity = 200;

  explicit Program(pc::Machine& machine, ProgramOptions options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs from start-up until the program ends; returns the process status
  // (0 after the exit screen, nonzero after an unexpected error or the
  // not-enough-memory stop).
  int Run();

  // How names written out to a plain-text file are encoded; set before Run.
  void SetTextEncoding(pc::TextEncoding encoding) { options_.text_encoding = encoding; }

  // --- the program's state, open to tests ---------------------------------
  orvanel::MenuLevel MenuLevel = MenuLevel::kPrimary;
  int EditStartLine = 0;
  std::string VersionText;
  int MenuKey = 0;
  std::string MenuLetter;

  ErrorState& errors() { return errors_; }
  Console& console() { return console_; }
  // These exist once start-up has sized the index.
  NameIndex* index() { return index_.get(); }
  NameFile* names() { return names_.get(); }
  Selection* selection() { return selection_.get(); }
  NameEditor* editor() { return editor_.get(); }
  LabelPrinter* labels() { return labels_.get(); }
  LetterPrinter* letters() { return letters_.get(); }
  NamesReader* reader() { return reader_.get(); }
  NamesWriter* writer() { return writer_.get(); }
  PrintControl& printing() { return printing_; }

 private:
  // Where the menu loop goes after a choice: the loop top redraws the menu
  // and blanks the name editing area, the prompt keeps the menu on screen.
  enum class Then { kLoopTop, kPrompt, kLoopTopOnceLoaded };

  // The file state that refuses a choice, the box it shows then, what the
  // refused routine still does after the box (nullptr: nothing) and where
  // the loop goes after it. The choice is refused here only: the routine
  // behind it is reached through its row alone and does not ask again.
  struct Refusal {
    bool applies;
    FileState when;
    int screen_no;
    Then then;
    void (Program::*closing)() = nullptr;
    constexpr Refusal()
        : applies(false), when(FileState::kNone), screen_no(screen::kNone), then(Then::kPrompt) {}
    constexpr Refusal(FileState refused_when, int screen, Then after = Then::kPrompt,
                      void (Program::*closing_steps)() = nullptr)
        : applies(true), when(refused_when), screen_no(screen), then(after), closing(closing_steps) {}
  };

  // One choice of a menu.
  struct MenuRow {
    char letter;
    int checkpoint;  // recorded when the letter is chosen, before any refusal; 0 for none
    Refusal refusal;
    void (Program::*action)();
    Then then;
  };
  static const MenuRow kPrimaryMenu[];
  static const MenuRow kAdvancedMenu[];

  void StartUp();
  // The label and letter set-ups as every run begins them, their file
  // entries on the drive of FileName.
  void GiveSetupsInitialValues();
  int SizeIndex();
  [[noreturn]] void NoMemoryStop();
  [[noreturn]] void MenuLoop();
  static const MenuRow* FindChoice(std::span<const MenuRow> menu, std::string_view letter);
  Then Dispatch(std::span<const MenuRow> menu);

  // The actions of the menus.
  void RetrieveDialog();
  void StoreFromMenu();
  void EditFromMenu();
  void CreateDialog();
  void LabelsFromMenu();
  void LettersFromMenu();
  void QuickManualFromMenu();
  void ToAdvancedMenu();
  [[noreturn]] void ExitProgram();
  void FixDialog();
  void FixRefused();
  void ColoursFromMenu();
  void ChangeColours();
  void ToggleBeeps();
  // Keeps the settings in the configuration file.
  void SaveSettings();
  void ListFromMenu();
  void RenameFromMenu();
  void DeleteFromMenu();
  void ReadNamesFromMenu();
  void WriteNamesFromMenu();
  void ToPrimaryMenu();
  void DiagnosticsFromMenu();

  int SorryScreen(int error);

  pc::Machine& machine_;
  ProgramOptions options_;
  ErrorState errors_;
  Console console_;
  PrintControl printing_;
  std::unique_ptr<NameIndex> index_;
  std::unique_ptr<NameFile> names_;
  std::unique_ptr<Selection> selection_;
  std::unique_ptr<NameEditor> editor_;
  std::unique_ptr<LabelPrinter> labels_;
  std::unique_ptr<LetterPrinter> letters_;
  std::unique_ptr<Configuration> configuration_;
  std::unique_ptr<DiskFiles> disk_files_;
  std::unique_ptr<NamesReader> reader_;
  std::unique_ptr<NamesWriter> writer_;
  std::unique_ptr<IndexDiagnostics> diagnostics_;
};

}  // namespace orvanel
