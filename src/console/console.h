#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_pos.h"
#include "console/screens.h"
#include "core/errors.h"
#include "core/name_record.h"
#include "core/states.h"
#include "namefile/name_file_reporter.h"
#include "pc/machine.h"

namespace orvanel {

struct FieldStep;

// The codes of the keys a field ends with and a single key reads as.
namespace key {
constexpr int kAccept = 0;  // Enter in a field
constexpr int kEnter = 13;  // Enter as a single key
constexpr int kEsc = -99;
constexpr int kLeft = -1;
constexpr int kRight = -2;
constexpr int kUp = -10;
constexpr int kDown = -11;
constexpr int kPgUp = -12;
constexpr int kPgDn = -13;
constexpr int kHome = -14;
constexpr int kEnd = -15;
constexpr int F(int n) { return -29 - n; }  // F1 = -30 ... F10 = -39
}  // namespace key

// The error box (catalogue screen) that explains an error number.
int ErrorBoxFor(int error);

// What a dialog asks of the one-line field editor: a field of `width`
// columns at `pos`, which edits `text` (padded to the width) with the
// cursor on `cursor`, or starts out blank in overwrite mode when `fresh`.
struct FieldRequest {
  ScreenPos pos;
  int width = 1;
  std::string text{};
  int cursor = 1;
  bool fresh = false;
  // Esc puts the text the field started from back, on screen too, and the
  // field counts as unchanged.
  bool restore_on_esc = false;
};

// What the field editor got: the key that ended the field (key::kAccept
// for Enter), the field as it was left, whether a key changed it, and where
// the cursor was left.
struct FieldAnswer {
  int key = 0;
  std::string text{};
  bool changed = false;
  int cursor = 1;
};

// One key read at the cursor: its key code and the characters it gives (one
// character, or NUL and the scan code of an extended key).
struct KeyAnswer {
  int key = 0;
  std::string text{};
};

// What the console asks of the selection: whether names are being
// selected, when the count line on row 18 of the multi-use area shows.
class SelectionStatus {
 public:
  virtual bool Selecting() const = 0;

 protected:
  ~SelectionStatus() = default;
};

// How a dialog asks for a file name: an optional heading line, then a label
// followed by the 14-column field, which starts out holding the drive
// prefix (or the text the caller offers) with the cursor after it.
struct FileNamePrompt {
  std::string_view heading;  // "" for none
  ScreenPos heading_pos;
  std::string_view label;
  ScreenPos label_pos;
  int checkpoint = 0;         // recorded as the field opens; 0 for none
  bool upper_case = true;     // the answer upper-cased (TrimUpper) or as typed, without trailing blanks
};

// What the user gave for a file name.
struct FileNameAnswer {
  static constexpr size_t kShortest = 3;

  int end_key = 0;          // the key the field ended with
  std::string typed;        // the field as it was left
  std::string name;         // trailing blanks removed, upper-cased when asked
  bool Accepted() const { return end_key == key::kAccept; }
  // Shorter names (such as the drive prefix alone) are refused by every
  // dialog, each in its own way.
  bool LongEnough() const { return name.size() >= kShortest; }
};

// The console: the screen catalogue, the fixed screen areas, colours and
// direct video writes, the one-line field editor, the sounds and the small
// text routines every dialog shares. A dialog asks for a field or a key with
// one call and reads what it got from the call's answer. The members named
// like the program's shared variables are those variables; callers must not
// count on MessageLine or MessagePos surviving a call. It shows what the
// name file reports.
class Console : public NameFileReporter {
 public:
  Console(pc::Machine& machine, ErrorState& errors);

  // --- shared state -------------------------------------------------------
  std::string MessageLine;
  ScreenPos MessagePos;
  // The last key or number given back (a field's end key, the key read, an
  // error reported), kept for the tests to see; nothing reads it as input.
  int KeyCode = 0;

  int TextColour = 7;   // 0-15
  int BackColour = 0;   // 0-7
  int NormalAttr = 7;   // BackColour * 16 + TextColour
  int InverseAttr = 0x70;
  orvanel::DisplayMode DisplayMode = DisplayMode::kDirect;
  int BeepsOff = 0;

  // The screen last drawn into each area; 0 = clear.
  int MessageAreaScreen = 0;
  int PromptAreaScreen = 0;
  int MultiUseScreen = 0;
  bool KeepMessage = false;

  // Field input: insert mode lasts from one field to the next until Enter
  // or a fresh field ends it.
  int InsertMode = 0;
  int CursorStart = 7;
  int InsertCursorStart = 4;
  int CursorEnd = 7;

  // --- screens and areas --------------------------------------------------
  void ShowScreen(int screen_no);
  // How PrintAt shows its text: in the normal colours or in inverse video.
  enum class Shade { kNormal, kInverse };
  // Shows text at pos; sets MessageLine and MessagePos first.
  void PrintAt(std::string_view text, ScreenPos pos, Shade shade = Shade::kNormal);
  void DrawBox(std::string_view ttllbbrr);
  void ShowInMessageArea(int screen_no);
  void ShowInPromptArea(int screen_no);
  void ShowInMultiUseArea(int screen_no);
  void ClearPromptRows();
  void ShowFileName(std::string_view file_name) override;
  void ShowRecordCount(int count) override;
  // The number shown at row 18, column 2: NameCount + 1 while adding, else
  // the current line when NAME is not empty, else blanks.
  void ShowCurrentRecord(const NameRecord& record, bool adding, int name_count, int current_line);
  void ShowLineNumbers(NameRecord& record);
  void ClearLineNumbers();
  void ApplyColours();
  void ClearScreen();
  void DrawMainScreen(std::string_view version, std::string_view file_name);
  void ShowTitle(std::string_view version);
  // Prints the text a character at a time, 0.05 seconds apart.
  void TypeOut(std::string_view text, ScreenPos pos);
  // Writes the text with the attribute straight into video page 0-3 from
  // pos on, without moving the cursor or clipping at a row's end.
  void FastWrite(std::string_view text, int page, ScreenPos pos, int attr);
  // The adapter's video segment, asked of the video layer the first time
  // and kept.
  uint16_t VideoSegment();
  // Cursor placement for the routines that read the keyboard.
  void MoveCursor(ScreenPos pos);

  // --- input, sounds, text ------------------------------------------------
  // Edits the field asked for; the answer says how it was left.
  FieldAnswer EditField(const FieldRequest& request);
  // Reads one key at pos, echoing a printable one there.
  KeyAnswer ReadKey(ScreenPos pos);
  // The field being edited as far as the editing got, or the last one as it
  // was left: what a key script sees while it waits for a key.
  const FieldAnswer& Field() const { return field_; }
  void SetCursorShapes();
  static int UpperKey(int key);
  // Takes one waiting key, if any; true when it is Esc.
  bool EscPressed();
  void AttentionBeep() override;
  void ErrorBeep();
  void Delay(double seconds);
  // Waits for any key and consumes it (title picture, exit screen).
  pc::Key WaitAnyKey();

  // Sounds the error and shows the box for ErrFlag in the message area.
  void ReportError() override;

  // The name file's notices, each in the message area (see NameFileReporter).
  void ShowNotice(Notice notice) override;
  bool SelectingNames() const override { return selection_ != nullptr && selection_->Selecting(); }
  // The selection to ask whether names are being selected; none, and they
  // are not.
  void FollowSelection(const SelectionStatus* selection) { selection_ = selection; }

  // --- the file-name prompt ---------------------------------------------------
  static constexpr int kFileNameWidth = 14;
  // Prints the prompt's texts (the label followed by `offered`) and edits
  // the name in the field after the label.
  FileNameAnswer AskFileName(const FileNamePrompt& prompt, std::string_view offered);
  // Edits a file name in the 14-column field at row, column, starting from
  // `offered` with the cursor on position 3 (after a drive prefix).
  FileNameAnswer EditFileName(ScreenPos pos, std::string_view offered, bool upper_case = true);

  pc::Machine& machine() { return machine_; }
  ErrorState& errors() { return errors_; }

 private:
  void BiosPrint(std::string_view text, ScreenPos pos, int attr);
  void EchoAtCursor(std::string_view text);
  // EditField's parts: the field made ready, a step drawn on the field at
  // pos, and what the key that ended it does.
  void StartField(const FieldRequest& request);
  void ShowFieldStep(const FieldStep& step, ScreenPos pos);
  void EndField(const FieldRequest& request);

  pc::Machine& machine_;
  ErrorState& errors_;
  FieldAnswer field_;
  const SelectionStatus* selection_ = nullptr;
  std::optional<uint16_t> segment_;  // VideoSegment's remembered answer
};

}  // namespace orvanel
