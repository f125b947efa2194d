/*
 * Runs the program from start-up to its exit status. StartUp sizes the name index from free
 * memory, builds the index, name file, selection, editor, printers and file routines around one
 * Context, and MenuLoop then takes over without returning. Endings travel as exceptions:
 * ProgramExit carries a chosen status, and Run turns other failures into the sorry screen.
 * errors_, console_ and printing_ exist from construction, but the pointer members stay null until
 * StartUp has sized the index.
 */
#include "shell/program.h"

#include <cmath>
#include <new>

#include "core/text.h"
#include "core/version.h"
#include "pc/headless_stop.h"

namespace orvanel {

// Fields are built in the order the class declares them, so errors_ has to stay above console_
// there, and both above printing_, which takes the two.
Program::Program(pc::Machine& machine, ProgramOptions options)
    : machine_(machine),
      options_(options),
      errors_(machine.video),
      console_(machine, errors_),
      printing_(machine, errors_, console_) {}

Program::~Program() = default;

int Program::Run() {
  try {
    StartUp();
    MenuLoop();
  } catch (const pc::HeadlessStop&) {
    // A headless stop must reach the caller of Run unchanged; without this clause the catch-all
    // below would turn it into a sorry screen.
    throw;
  } catch (const ProgramExit& exit) {
    return exit.status;
  } catch (const UnexpectedError& error) {
    return SorryScreen(error.number);
  } catch (const std::bad_alloc&) {
    return SorryScreen(pc::err::kNoMemory);
  } catch (...) {
    // Anything else escaping a routine is a fault of the program itself.
    return SorryScreen(pc::err::kBadArgument);
  }
}

// Order matters here: index_ and names_ must exist before the Context dereferences them, and
// labels_, letters_ and names_ before LoadConfiguration, whose callback fills in their set-ups.
// Colours are applied after loading and before the first drawing.
void Program::StartUp() {
  errors_.Checkpoint(1001);
  errors_.SetErrorMode("Abort", 1024);
  int capacity = SizeIndex();
  console_.SetCursorShapes();
  index_ = std::make_unique<NameIndex>(capacity, errors_);
  names_ = std::make_unique<NameFile>(machine_.disk, errors_, *index_, console_);
  const Context context{machine_, errors_, console_, *index_, *names_};
  selection_ = std::make_unique<Selection>(context);
  editor_ = std::make_unique<NameEditor>(context, printing_, *selection_);
  labels_ = std::make_unique<LabelPrinter>(context, *selection_, printing_, [this] { editor_->EditNames(); });
  labels_->SetCloseUp(options_.close_up);
  letters_ =
      std::make_unique<LetterPrinter>(context, *selection_, printing_, [this] { editor_->EditNames(); });
  reader_ = std::make_unique<NamesReader>(context, options_.text_encoding);
  writer_ = std::make_unique<NamesWriter>(
      context, *selection_, [this] { editor_->EditNames(); }, options_.text_encoding);
  diagnostics_ = std::make_unique<IndexDiagnostics>(context, VersionText);
  VersionText = kVersionText;
  configuration_ = std::make_unique<Configuration>(context);
  disk_files_ = std::make_unique<DiskFiles>(context, VersionText);
  const int save_error = configuration_->LoadConfiguration([this] { GiveSetupsInitialValues(); });
  console_.ApplyColours();
  console_.ShowTitle(VersionText);
  console_.DrawMainScreen(VersionText, names_->FileName);
  names_->FileState = FileState::kNone;
  // A settings file that could not be written at the first start is told
  // about here, where its box stays on the screen until the first choice.
  if (save_error != 0) {
    errors_.ErrFlag = save_error;
    console_.ReportError();
  }
}

void Program::GiveSetupsInitialValues() {
  labels_->LabelSetup = LabelSetupEntries{};
  labels_->LabelSetup[label_entry::kFile] = names_->FileName;
  letters_->LetterSetup = LetterSetupEntries{};
  letters_->LetterSetup[letter_entry::kFile] = names_->FileName;
  letters_->LetterSetup[letter_entry::kLetter] = names_->FileName;
}

// Allows 13 bytes an entry after holding back 1000. With 60000 bytes or more free, 59000 / 13 =
// 4538.46 gives 4538 entries; 3594 free gives 199.54, rounded to the minimum of 200, while 3593
// gives 199 and stops the program.
int Program::SizeIndex() {
  errors_.Checkpoint(5002);
  double free_bytes = machine_.memory.FreeBytes();
  if (free_bytes > 60000) free_bytes = 60000;
  free_bytes -= 1000;
  // nearbyint rounds halves to even, as the old sizing did.
  int capacity = static_cast<int>(std::nearbyint(free_bytes / 13));
  if (capacity < kMinimumCapacity) NoMemoryStop();
  return capacity;
}

// Runs before index_, names_ and configuration_ exist, so it may use only errors_ and console_.
// The exception makes Run return 1.
void Program::NoMemoryStop() {
  errors_.Checkpoint(5013);
  console_.ErrorBeep();
  console_.TextColour = 7;
  console_.BackColour = 0;
  console_.ApplyColours();
  console_.ClearScreen();
  console_.DrawBox("07231764");
  console_.ShowScreen(screen::kNoMemory);
  console_.ErrorBeep();
  console_.MoveCursor({20, 1});
  throw ProgramExit{1};
}

// Settings are saved and the name file closed before the wait for a key, so neither depends on
// that key being pressed.
void Program::ExitProgram() {
  console_.ClearScreen();
  // A failing save is not reported: the program is ending.
  configuration_->SaveConfiguration();
  names_->CloseNameFile();
  console_.PrintAt("THANKS FOR SUPPORTING Kiv !", {20, 27});
  console_.PrintAt(" PRESS <Space> FOR DOS PROMPT ", {22, 26}, Console::Shade::kInverse);
  console_.MoveCursor({22, 57});
  machine_.video.SetCursorVisible(true);
  console_.WaitAnyKey();
  throw ProgramExit{0};
}

int Program::SorryScreen(int error) {
  static constexpr const char* kLines[] = {
      "* SORRY... Program has encountered an unexpected error *",
      "* Please make a Print Screen (PrtSc) of this screen    *",
      "* and contact Dorvel & Kelmo for Assistance - Thanks.  *",
  };
  std::string code_line = "* CODE:     CHKPT:                                     *";
  // Each number replaces as many characters as its text has, from its place.
  auto place = [&code_line](size_t at, long value) {
    // Five characters is the width of one slot: the error fills columns 7 to 11, just before
    // "CHKPT:", and checkpoints start at 18, 23, 28 and so on. A longer number is cut rather than
    // run into its neighbour.
    std::string text = NumberText(value).substr(0, 5);
    code_line.replace(at, text.size(), text);
  };
  place(7, error);
  for (int i = 0; i < ErrorState::kHistory; ++i) place(18 + 5 * static_cast<size_t>(i), errors_.CheckpointHistory[i]);

  constexpr uint8_t kWhiteOnBlack = 0x0F;
  pc::Video& video = machine_.video;
  int row = 10;
  for (const char* line : kLines) {
    video.SetCursor(row++, 10);
    video.TtyWrite(line, kWhiteOnBlack);
    video.TtyWrite("\r\n", kWhiteOnBlack);
  }
  video.SetCursor(row, 10);
  video.TtyWrite(code_line, kWhiteOnBlack);
  video.TtyWrite("\r\n", kWhiteOnBlack);
  video.SetCursorVisible(true);
  return 1;
}

void Program::DiagnosticsFromMenu() { diagnostics_->Diagnostics(); }

}  // namespace orvanel
