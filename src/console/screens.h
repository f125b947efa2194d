#pragma once

// The catalogue screens by name. Code names a screen only through these;
// the numbers are the catalogue's own (screen_catalogue.h), so a screen
// drawn and a screen tested are the same number. 0 is no screen: the area
// routines only clear.

namespace orvanel::screen {

inline constexpr int kNone = 0;

// Menus and short messages.
inline constexpr int kPrimaryMenu = 1;
inline constexpr int kAdvancedMenu = 2;
inline constexpr int kLoadFirst = 3;          // "Kiv FILE MUST BE LOADED FIRST"
inline constexpr int kFileLoaded = 4;         // "File Loaded - Press E to Edit"
inline constexpr int kFileDeleted = 5;        // "File Deleted as Requested"
inline constexpr int kFileRenamed = 6;        // "File Succesfully Renamed"
inline constexpr int kStoreFirst = 7;         // "STORE FIRST !!"
inline constexpr int kIndexStored = 8;        // "Index Stored"
inline constexpr int kColourFields = 9;       // "TEXT (0-15):", "BACKGROUND (0-7):"
inline constexpr int kSortingAlpha = 10;      // "Names being sorted Alphabetically"
inline constexpr int kSortingZip = 11;        // "Names being sorted by Zip Code"
inline constexpr int kIndexRebuilding = 12;   // "INDEX BEING REBUILT - PLEASE BE PATIENT"
inline constexpr int kFixQuestion = 13;       // "FIX FILE-INDEX" ... "(Y/N) ?"

// Set-up screens and their help boxes.
inline constexpr int kLetterSetup = 20;
inline constexpr int kLabelSetup = 21;
inline constexpr int kSelectionBox = 22;
inline constexpr int kSelectByZip = 23;
inline constexpr int kSelectByCode = 24;
inline constexpr int kSelectByHand = 25;
inline constexpr int kLabelLinesHelp = 26;    // LINES TO USE with LISTING
inline constexpr int kLinesHelp = 27;         // LINES TO USE, LOAD INTO / WRITE lines
inline constexpr int kPrintChoice = 28;       // "P - PRINT 1 LETTER/LABEL & STOP" ...
inline constexpr int kWhilePrinting = 29;     // "WHILE PRINTING ... PRESS <Esc>"
inline constexpr int kQuickManual = 30;
inline constexpr int kLabelHeightHelp = 31;
inline constexpr int kLabelAcrossHelp = 32;
inline constexpr int kLabelWidthHelp = 33;
inline constexpr int kReadNamesSetup = 34;
inline constexpr int kWriteNamesSetup = 35;
inline constexpr int kDeleteAfterHelp = 36;
inline constexpr int kFileTypeHelp = 37;      // "A  ASCII items: ..." a line or two a type
inline constexpr int kReadNamesDone = 38;     // "READ NAMES COMPLETED"
inline constexpr int kWriteNamesDone = 39;    // "WRITE NAMES COMPLETED"

// The name editor.
inline constexpr int kNameLines = 50;         // the line labels of the name editing area
inline constexpr int kEditingKeys = 51;       // "F1 Add New Name(s)" ...
inline constexpr int kSearch = 52;            // "SEARCH FOR A NAME"
inline constexpr int kNoExactMatch = 53;
inline constexpr int kMultipleMatches = 54;
inline constexpr int kConfirmDelete = 55;     // "Press Y to confirm Delete"
inline constexpr int kAddingNames = 56;       // the room-to-add box

// Error boxes.
inline constexpr int kFileNotFound = 60;      // "FILE NOT FOUND ON DISK"
inline constexpr int kDiskFull = 61;          // "DISK F-U-L-L"
inline constexpr int kWriteProtected = 62;    // "DISK WRITE PROTECTED"
inline constexpr int kDiskNotReady = 63;      // "DISK ERROR" (no disk)
inline constexpr int kDiskMedia = 64;         // "DISK ERROR" (reading)
inline constexpr int kFileNameInvalid = 65;   // "FILE NAME INVALID"
inline constexpr int kNameOnDisk = 66;        // "FILE NAME ALREADY ON DISK"
inline constexpr int kEndsInsideAName = 67;   // "FILE ENDS PART WAY THROUGH A NAME"
inline constexpr int kNotANameFile = 70;      // "FILE WAS NOT A ~NAME~ FILE"
inline constexpr int kNotALetter = 71;        // "NON-ASCII FILE SPECIFIED FOR LETTER"
inline constexpr int kLetterMissingBlanks = 72;
inline constexpr int kMoreLinesThanBlanks = 73;
inline constexpr int kNameAlreadyUsed = 74;   // "FILENAME ALREADY USED"
inline constexpr int kManualMissing = 75;     // "Missing File:  KIVQUICK.MAN"
inline constexpr int kIndexFull = 76;         // "INDEX IN MEMORY FULL"
inline constexpr int kTooBigForIndex = 77;    // "FILE TOO BIG FOR MEMORY INDEX"
inline constexpr int kNoMemory = 78;          // "SORRY..." (not enough memory)
inline constexpr int kPrinterProblem = 80;    // "PRINTER PROBLEM"
inline constexpr int kTableColumns = 81;      // "COLUMNS OF THE TABLE", the columns of a headed table

}  // namespace orvanel::screen
