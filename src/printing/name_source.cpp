/*
 * Handles the first two entries of a set-up screen. A new file name is tried on disk and then
 * loaded in place of the current names, an unchanged one only has its names counted again, and the
 * second answer is passed on to the selection. The file has to be settled first, since loading
 * replaces the very names that selecting marks.
 */
#include "printing/name_source.h"

#include <utility>

#include "core/file_check.h"

namespace orvanel {

namespace {

// "FILE NAME INVALID" is also the number left in ErrFlag with its box.
constexpr int kFileNameInvalid = screen::kFileNameInvalid;

}  // namespace

NameSource::NameSource(const Context& context, Selection& selection, PrintControl& print,
                       std::function<void()> select_by_hand)
    : Feature(context), selection_(selection), print_(print), select_by_hand_(std::move(select_by_hand)) {}

void NameSource::ShowSetUp(int screen_no, std::span<const SetupField> fields, std::span<std::string> values) {
  console_.ShowInMultiUseArea(screen_no);
  // Must come before the values are drawn, so that the screen shows the loaded file and not an
  // earlier answer.
  values[0] = names_.FileName;
  ShowEntryValues(console_, fields, values);
  console_.ShowLineNumbers(names_.CurrentRecord);
}

EntryVerdict NameSource::ExamineFile(const std::string& answer) {
  if (answer.size() < FileNameAnswer::kShortest) {
    console_.ErrorBeep();
    errors_.ErrFlag = kFileNameInvalid;
    console_.ShowInMessageArea(screen::kFileNameInvalid);
    return EntryVerdict::AskAgain();
  }
  if (answer == names_.FileName) {
    index_.CountLive();
  } else if (!LoadNamedFile(answer)) {
    return EntryVerdict::AskAgain(0, true);
  }
  return EntryVerdict::Accepted();
}

EntryVerdict NameSource::ExamineAllNames(const std::string& answer) {
  return selection_.UseAllNames(answer, select_by_hand_);
}

bool NameSource::LoadNamedFile(const std::string& name) {
  // Only whether the file opens is tested; the loaded names stay until it
  // does.
  print_.SetErrorMode("Trap");
  OpenAndClose(machine_.disk, errors_, name);
  print_.SetErrorMode("Abort");
  if (errors_.ErrFlag != 0) {
    console_.ReportError();
    return false;
  }
  names_.ClearNames();
  // RetrieveFile is given no name, so the new one has to stand in FileName before the call.
  names_.FileName = name;
  if (names_.RetrieveFile(LoadMode::kLoad) == FileState::kNone) return false;
  index_.CountLive();
  return true;
}

}  // namespace orvanel
