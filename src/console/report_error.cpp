#include "console/console.h"

namespace orvanel {

namespace {

// Error number -> the error box that explains it.
struct ErrorBox {
  int error;
  int screen;
};
constexpr ErrorBox kErrorBoxes[] = {
    {pc::err::kFileNotFound, screen::kFileNotFound},
    {pc::err::kFileExists, screen::kNameOnDisk},
    {pc::err::kDiskFull, screen::kDiskFull},
    {pc::err::kPermissionDenied, screen::kWriteProtected},
    {pc::err::kDiskNotReady, screen::kDiskNotReady},
    {pc::err::kDiskMedia, screen::kDiskMedia},
};

// The name file's notice -> its screen, and whether the error sounds first.
struct NoticeScreen {
  NameFileReporter::Notice notice;
  int screen;
  bool error_sound;
};
constexpr NoticeScreen kNoticeScreens[] = {
    {NameFileReporter::Notice::kCleared, screen::kNone, false},
    {NameFileReporter::Notice::kNotANameFile, screen::kNotANameFile, true},
    {NameFileReporter::Notice::kTooBigForIndex, screen::kTooBigForIndex, true},
    {NameFileReporter::Notice::kIndexRebuilding, screen::kIndexRebuilding, true},
    {NameFileReporter::Notice::kIndexStored, screen::kIndexStored, false},
    {NameFileReporter::Notice::kSortingAlpha, screen::kSortingAlpha, false},
    {NameFileReporter::Notice::kSortingZip, screen::kSortingZip, false},
};

}  // namespace

int ErrorBoxFor(int error) {
  for (const ErrorBox& entry : kErrorBoxes)
    if (entry.error == error) return entry.screen;
  // The program's own numbers 81 to 90 have their boxes ten below them
  // (#71 to #80); a number beyond them would name no box at all.
  if (error > 80 && error <= 90) return error - 10;
  return screen::kFileNameInvalid;
}

void Console::ReportError() {
  errors_.Checkpoint(4003);
  ErrorBeep();
  KeyCode = errors_.ErrFlag;
  ShowInMessageArea(ErrorBoxFor(errors_.ErrFlag));
}

void Console::ShowNotice(Notice notice) {
  for (const NoticeScreen& entry : kNoticeScreens) {
    if (entry.notice != notice) continue;
    if (entry.error_sound) ErrorBeep();
    ShowInMessageArea(entry.screen);
    return;
  }
}

}  // namespace orvanel
