#include "console/console.h"

namespace orvanel {

namespace {

// Error number -> the error box that explains it.
struct ErrorBox {
  int error;
  int screen;
};
constexpr ErrorBox kErrorBoxes[] = {
    {pc::err::kFileNotFound, 60},     {pc::err::kFileExists, 66}, {pc::err::kDiskFull, 61},
    {pc::err::kPermissionDenied, 62}, {pc::err::kDiskNotReady, 63}, {pc::err::kDiskMedia, 64},
};
constexpr int kInvalidNameBox = 65;

}  // namespace

int ErrorBoxFor(int error) {
  for (const ErrorBox& entry : kErrorBoxes)
    if (entry.error == error) return entry.screen;
  // The program's own numbers 81 to 90 have their boxes ten below them
  // (#71 to #80); a number beyond them would name no box at all.
  if (error > 80 && error <= 90) return error - 10;
  return kInvalidNameBox;
}

void Console::ReportError() {
  errors_.Checkpoint(4003);
  ErrorBeep();
  KeyCode = errors_.ErrFlag;
  ShowInMessageArea(ErrorBoxFor(errors_.ErrFlag));
}

}  // namespace orvanel
