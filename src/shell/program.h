#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "core/errors.h"
#include "editor/name_editor.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/machine.h"
#include "printing/labels.h"
#include "printing/print_control.h"
#include "selection/selection.h"

namespace orvanel {

// The whole program on one machine: start-up, the menus, and every way it
// ends. Two Programs on two machines can run side by side.
class Program {
 public:
  static constexpr int kMinimumCapacity = 200;

  explicit Program(pc::Machine& machine);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs from start-up until the program ends; returns the process status
  // (0 after the exit screen, nonzero after an unexpected error or the
  // not-enough-memory stop).
  int Run();

  // --- the program's state, open to tests ---------------------------------
  int MenuLevel = 0;  // 0 primary menu, 1 advanced features menu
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
  PrintControl& printing() { return printing_; }

 private:
  enum class Next { kLoopTop, kPrompt };

  void StartUp();
  int SizeIndex();
  [[noreturn]] void NoMemoryStop();
  [[noreturn]] void MenuLoop();
  Next PrimaryDispatch();
  Next AdvancedDispatch();
  Next Refuse(int screen_no);
  void RetrieveDialog();
  Next CreateDialog();
  void EditFromMenu();
  void ExitProgram();
  int SorryScreen(int error);

  pc::Machine& machine_;
  ErrorState errors_;
  Console console_;
  PrintControl printing_;
  std::unique_ptr<NameIndex> index_;
  std::unique_ptr<NameFile> names_;
  std::unique_ptr<Selection> selection_;
  std::unique_ptr<NameEditor> editor_;
  std::unique_ptr<LabelPrinter> labels_;
};

}  // namespace orvanel
