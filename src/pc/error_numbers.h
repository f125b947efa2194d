/*
 * Gives operations and their callers one set of plain integers to return and compare, with zero
 * alone meaning success. That lets a call be tested directly, as in `if (int error = ...)`, and
 * lets one number be passed up unchanged through several layers.
 */
#pragma once

namespace orvanel::pc {

// The program's error numbers. Machine operations return one of them; 0 is
// success.
namespace err {
constexpr int kNone = 0;
constexpr int kCataloguePastEnd = 4;
constexpr int kBadArgument = 5;
constexpr int kOverflow = 6;
constexpr int kNoMemory = 7;
constexpr int kSubscript = 9;
constexpr int kNoTextRoom = 14;
constexpr int kDeviceTimeOut = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIo = 57;
constexpr int kFileExists = 58;
constexpr int kDiskFull = 61;
constexpr int kPastEnd = 62;
constexpr int kBadRecordNumber = 63;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDiskMedia = 72;
constexpr int kPathAccess = 75;
constexpr int kPathNotFound = 76;
// The program's own.
constexpr int kLetterTooLarge = 81;
// LoadIndex puts this in place of kFileExists when creating a name file, so 58 from the disk
// reaches the report as 84.
constexpr int kNameAlreadyUsed = 84;
constexpr int kManualMissing = 85;
constexpr int kIndexFull = 86;
constexpr int kPrinterProblem = 90;
}  // namespace err

}  // namespace orvanel::pc
