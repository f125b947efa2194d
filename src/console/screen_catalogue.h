#pragma once

// The screen catalogue: every menu, field label, help box and error box of
// the program, as one script of numbered lines.
//
// Script syntax. Each line is a list of items separated by commas, and the
// items run on from one line to the next:
//   - an item that starts with a double quote runs to the next double quote
//     and keeps everything between them, blanks and commas included; a quote
//     left open runs to the end of the line;
//   - any other item runs to the next comma or the end of the line, with the
//     blanks, tabs and line feeds in front of it skipped and the blanks at its
//     end removed;
//   - after an item, blanks are skipped up to the comma or the end of the
//     line (anything else after a closing quote is dropped);
//   - a line that is empty or holds only blanks, tabs and line feeds holds
//     no items.
// By its first character an item is a header "#n" (screen n starts here and
// the screen before it ends), a position "@R.CC" (row R, column CC: the
// fraction in hundredths, "@20.08" is row 20, column 8), or a text line drawn
// at the current position, after which the row goes up by one. In a text
// line "~" stands for a double quote. Screens appear in ascending number and
// each begins with a position; "#99" closes the catalogue. Texts are code
// page 437 bytes, at most 43 to a line.
//
// Line numbers are looked up only for the five entry lines below. An entry
// line must begin with the header named there: it only shortens the search,
// and reading from the first line must find the same screen.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_pos.h"

namespace orvanel {

struct ScriptLine {
  int number;  // ascending through the script
  std::string_view text;
};

// One text line of a screen, ready to print: "~" already turned into a
// double quote.
struct ScreenLine {
  ScreenPos pos;
  std::string text;

  friend bool operator==(const ScreenLine&, const ScreenLine&) = default;
};

struct ScreenText {
  // Items read over before the screen's header was found; the caller
  // records one checkpoint for each.
  int items_passed = 0;
  std::vector<ScreenLine> lines;
};

// The items of one script line, in order, quotes removed.
std::vector<std::string> SplitItems(std::string_view line);

// Reads screen `screen_no`: from the entry line for that number (or from the
// first line when the script has no such line) up to the first header whose
// number is at least `screen_no`, so a number without a screen of its own
// reads the next higher screen; then the screen's lines up to the next
// header. Returns 0, or pc::err::kCataloguePastEnd when the items run out
// first (any number above the last screen, which finds "#99"); `out` then
// holds what was read before the end.
int ReadScreen(std::span<const ScriptLine> script, int screen_no, ScreenText* out);
// The same on kScreenCatalogue.
int ReadScreen(int screen_no, ScreenText* out);

// Entry lines: screens below 20 from line 69 ("#1"), below 50 from 98
// ("#20"), below 60 from 168 ("#50"), below 80 from 186 ("#60"), the rest
// from 252 ("#80").
// clang-format off
inline constexpr ScriptLine kScreenCatalogue[] = {
    {69, "#1,@8.49"},
    {70, "\"D - DISPLAY  \xBF\",\"R - RETRIEVE \xC3 DISK FILE(S)\",\"S - STORE    \xD9\""},
    {71, "\" \",\"E - EDIT FILE\",\"C - CREATE NEW FILE\",\" \""},
    {72, "\"M - MAILING LABELS \xBF\",\"F - FORM LETTERS   \xC3 PRINT\",\"Q - QUICK MANUAL   \xD9\""},
    {73, "\" \",\"A - ADVANCED FEATURES\",\" \",\"X - EXIT PROGRAM\""},
    {74, "#2,@6.52,\"ADVANCED FEATURES MENU\""},
    {75, "@8.49,\"R - READ NAMES IN FROM\",\"    ANOTHER FILE\",\"W - WRITE NAMES TO NEW FILE\""},
    {76, "\" \",\"F - FIX FILE-INDEX\",\"C - CHANGE SCREEN COLORS\",\"B - BEEPING ON/OFF\""},
    {77, "\" \",\"D - DISPLAY \xBF\",\"N - RENAME  \xC3 DISK FILE(S)\",\"Z - DELETE  \xD9\""},
    {78, "\" \",\"P - EXIT TO PRIMARY MENU\""},
    {79, "#3,@20.08,\"Kiv FILE MUST BE LOADED FIRST\""},
    {80, "@22.03,\"Either RETRIEVE an existing file,\",\"    or CREATE a new file.\""},
    {81, "#4,@21.09,File Loaded - Press E to Edit"},
    {82, "#5,@22.09,File Deleted as Requested"},
    {83, "#6,@22.12,File Succesfully Renamed"},
    {84, "#7,@22.15,STORE FIRST !!"},
    {85, "#8,@21.17,Index Stored"},
    {86, "#9,@23.49,\"     TEXT (0-15):\",\"BACKGROUND (0-7):\""},
    {87, "#10,@21.05,\"Names being sorted Alphabetically\""},
    {88, "@23.05,\"This will take a few moments ...\""},
    {89, "#11,@21.05,\"Names being sorted by Zip Code\""},
    {90, "@23.05,\"This will take a few moments ...\""},
    {91, "#12,@20.04,\"INDEX BEING REBUILT - PLEASE BE PATIENT\""},
    {92, "@22.04,\"Do not disturb while rebuild in process!\""},
    {93, "#13"},
    {94, "@20.17,\"FIX FILE-INDEX\""},
    {95, "@22.03,\"In the event names become un-alphabetized\""},
    {96, "\"use this option to ~rebuild~ index.\""},
    {97, "\"Do You want to do this now (Y/N) ?  N\""},
    {98, "#20,@8.53,\"FORM LETTER SET-UP\""},
    {99, "@10.50,\"  FILE W/NAMES:\",\" USE ALL NAMES:     (Y/N)\",\"ZIP CODE ORDER:     (Y/N)\""},
    {100, "\"  LINES TO USE:\",\" FILE W/LETTER:\",\" MARGIN OFFSET:     (0-60)\""},
    {101, "\"  ADD FORMFEED:     (Y/N)\""},
    {102, "@17.48,"
         "\"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\""},
    {103, "#21,@8.56,\"LABEL SET-UP\""},
    {104, "@10.50,\"  FILE W/NAMES:\",\" USE ALL NAMES:     (Y/N)\",\"ZIP CODE ORDER:     (Y/N)\""},
    {105, "\"  LINES TO USE:\",\"NUMBER OF SETS:     (1-999)\",\" LABEL SPACING: H-   A-  W-\""},
    {106, "\" MARGIN OFFSET:     (0-60)\""},
    {107, "@17.48,"
         "\"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\""},
    {108, "#22,@19.48,\"Select records with \xB3" "A ALL\",\"methods shown at    \xB3Z BY ZIP\""},
    {109, "\"right, then press   \xB3" "C BY CODE \",\"'X' to exit the     \xB3M MANUALLY\""},
    {110, "\"selection process.  \xB3K CLEAR\",@24.68,\"\xB3X EXIT\""},
    {111, "#23,@19.54,SELECT BY ZIP CODE,@21.50,FROM ZIP:,\"    THRU:\""},
    {112, "@24.50,Press <return> if no more"},
    {113, "#24,@19.53,SELECT BY CLASS. CODE,@21.50,FROM CODE:,\"     THRU:\""},
    {114, "@24.50,Press <return> if no more"},
    {115, "#25,@19.57,\"SELECT MANUALLY\""},
    {116, "@21.48,\"Press:  F7  to Select\",\"        F8  to De-select\""},
    {117, "\" Then:  Esc to exit Manual\""},
    {118, "@24.60,\"selection.\""},
    {119, "#26,@19.48,\"Using the numbers (1-9) shown\""},
    {120, "\"in the Name Edit Area, enter\",\"the lines to use.\""},
    {121, "@23.48,\"Enter `LISTING' for a report\""},
    {122, "\"style listing of all info.\""},
    {123, "#27,@19.48,\"Using the numbers (1-9) shown\""},
    {124, "\"in the Name Edit Area, enter\",\"the lines to use.\""},
    {125, "@23.48,\"For example: 1234<return> will\""},
    {126, "\"select name and address lines.\""},
    {127, "#28,@18.48,\"P - PRINT 1 LETTER/LABEL & STOP\""},
    {128, "\"R - RE-PRINT LAST LETTER/LABEL\",\"N - NON-STOP PRINTING\""},
    {129, "\"C - CHANGE SET-UP ENTRIES\",\"X - EXIT TO MENU\""},
    {130, "@24.53,\"SELECT BY LETTER:\""},
    {131, "#29,@19.52,\"WHILE PRINTING ...\",\" \",\"   PRESS  <Esc>\",\" \",\"TO PAUSE OR STOP\""},
    {132, "#30,@9.54,\"PRINT ~QUICK-GUIDE~\""},
    {133, "@12.49, Make sure printer is Ready,and has at least 15 sheets"},
    {134, "of paper loaded.,\" \",\" \",Then Press:"},
    {135, "@19.51,\"<Space>  TO BEGIN PRINTING\",\" \""},
    {136, "\"<Esc>    TO QUIT PRINTING\""},
    {137, "#31,@19.48,\"LABEL SPACING  (H) HEIGHT\""},
    {138, "\"Enter a number from 3 to 18 to\",\"tell Kiv how many lines from\""},
    {139, "\"top of one label to the next.\",\"- Enter 6 for 1~ high labels,\""},
    {140, "\"  9 for 1.5~ high, etc.\""},
    {141, "#32,@19.48,\"LABEL SPACING   (A) # ACROSS\",\" \""},
    {142, "\"Enter 1, 2, 3, or 4 depending\""},
    {143, "\"on number of labels on each row\""},
    {144, "\"of label sheets you are using.\""},
    {145, "#33,@19.48,\"LABEL SPACING  (W) WIDTH BETWEEN\",\" \""},
    {146, "\"Enter the number of print\",\"positions (26 to 60) from left\""},
    {147, "\"edge of one label to the left\",\"edge of the next label.\""},
    {148, "#34,@8.49,\"READ NAMES IN FROM ANOTHER FILE\""},
    {149, "@10.49,\"   FILE TO READ:\",\"      FILE TYPE:   (A/K/V/H)\""},
    {150, "\"LOAD INTO LINES: 1234\""},
    {151, "@17.48,"
         "\"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\""},
    {152, "#35,@8.52,\"WRITE NAMES TO NEW FILE\""},
    {153, "@10.48,\"NAME FOR NEW FILE:\""},
    {154, "@11.51,\"     FILE TYPE:  (A/K/V/H)\",\" USE ALL NAMES:     (Y/N)\""},
    {155, "\"LINES TO WRITE:\",\"  DELETE AFTER:     (Y/N)\""},
    {156, "@17.48,"
         "\"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\""},
    {157, "#36,@19.57,\"DELETE AFTER\""},
    {158, "@21.49,\"After the new file has been\""},
    {159, "\"made, do you want all of those\""},
    {160, "\"names to be deleted from the\",\"file now loaded ?\""},
    {161, "#37,@18.48,\"A  ASCII items: ~Name~,~City~<cr>\""},
    {162, "\"   read & produced by many\",\"K  Kiv file, this program only\""},
    {163, "\"V  vCards of phones & address\",\"   books (.vcf)\""},
    {164, "\"H  Table, header row first: from\""},
    {165, "\"   spreadsheets, Google, Outlook\""},
    {166, "#38,@21.13,\"READ NAMES COMPLETED\""},
    {167, "#39,@21.13,\"WRITE NAMES COMPLETED\""},
    {168, "#50,@8.05,\"  NAME:\",\"  ADD1:\",\"  ADD2:\""},
    {169, "\"  ADD3:\",\"  DEAR:\",\" PHONE:\""},
    {170, "MISC 1:,MISC 2:,\"  CODE:        (Max. 4 #'s/letters)"},
    {171, "#51,@20.03,\"F1 Add New Name(s)  \xB3  Esc   Done Editing\""},
    {172, "\"F2 Duplicate        \xB3  PgUp  Prev Name\""},
    {173, "\"F3 Delete Name      \xB3  PgDn  Next Name\""},
    {174, "\"F4 Search for Name  \xB3  Home  1st Line\""},
    {175, "\"F5 Print Record     \xB3  End   Last Line\""},
    {176, "#52,@20.10,\"SEARCH FOR A NAME\""},
    {177, "@22.03,\"Search for (5 letters):\",@24.07,\"(Press Esc to skip search)\""},
    {178, "#53,@21.10,\"NO EXACT MATCHES FOUND\",@23.08,\"Nearest Match is displayed\""},
    {179, "#54,@21.10,\"MULTIPLE MATCHES FOUND\""},
    {180, "@23.05,\"Press PgDn to see other Matches\""},
    {181, "#55,@21.06,\"Press Y to confirm Delete\",\"   or N to save Name:\""},
    {182, "#56,@21.02"},
    {183, "\"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\""},
    {184, "@23.02,"
         "\"\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
         "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\""},
    {185, "\" F2  Duplicate Line  \xB3 Esc  Done Adding\""},
    {186, "#60,@20.10,\"FILE NOT FOUND ON DISK\""},
    {187, "@22.05,\"Please check the following:\""},
    {188, "\"+ Was file name spelled correctly ?\""},
    {189, "\"+ Is the right disk inserted ?\""},
    {190, "#61,@20.17,\"DISK F-U-L-L\""},
    {191, "@22.03,\"You must either ERASE unused files on\""},
    {192, "\"this disk, or copy this file to another\""},
    {193, "\"disk with more room and proceed.\""},
    {194, "#62,@20.12,\"DISK WRITE PROTECTED\""},
    {195, "@22.05,\"Your options are to:\""},
    {196, "\"+ Remove write protect label\""},
    {197, "\"+ Use a different disk not protected\""},
    {198, "#63,@20.17,\"DISK ERROR\""},
    {199, "@22.03,\"Please check to make sure a disk is\""},
    {200, "\"inserted into the drive selected\""},
    {201, "\"and that the Drive Cover is closed.\""},
    {202, "#64,@20.17,\"DISK ERROR\""},
    {203, "@22.03,\"Error reading disk, due to either\""},
    {204, "\"+ Damaged disk (if not a new disk)\""},
    {205, "\"+ A new disk has not been formatted yet\""},
    {206, "#65,@20.13,\"FILE NAME INVALID\""},
    {207, "@22.03,\"Use letter A-H for DRIVE, then a COLON\""},
    {208, "\"followed by NAME up to 8 letters long.\""},
    {209, "\"  Example    B:Filename \""},
    {210, "#66,@20.05,\"FILE NAME ALREADY ON DISK\""},
    {211, "@22.03,\"Either choose another File Name,\""},
    {212, "\"    or DELETE existing file with\""},
    {213, "\"       same name.\""},
    {214, "#67,@20.06,\"FILE ENDS PART WAY THROUGH A NAME\""},
    {215, "@22.03,\"All the names before it were added.\""},
    {216, "\"The part of a name at the end of the\",\"file was left out.\""},
    {217, "#70,@20.09,\"FILE WAS NOT A ~NAME~ FILE\""},
    {218, "@22.03,\"The Filename typed in did not contain\""},
    {219, "\"names in the format needed by this\""},
    {220, "\"program.  Try another filename.\""},
    {221, "#71,@20.06,\"NON-ASCII FILE SPECIFIED FOR LETTER\""},
    {222, "@22.03,\"Either the wrong Filename was typed in,\""},
    {223, "\"or the file produced by your W/P\""},
    {224, "\"program was not stored in ASCII format.\""},
    {225, "#72,@20.10,\"LETTER FILE MISSING ~BLANK~s\""},
    {226, "@22.03,\"The word ~BLANK~ must appear in your\""},
    {227, "\"letter at one or more points.\""},
    {228, "\"Use your W/P Program to correct Letter.\""},
    {229, "#73,@20.04,\"More LINES-TO-USE than BLANKS in Letter\""},
    {230, "@22.08,\"BLANKS in Letter:\""},
    {231, "\"    LINES-TO-USE:\""},
    {232, "#74,@20.13,\"FILENAME ALREADY USED\""},
    {233, "@22.05,\"Name chosen already in use\""},
    {234, "\"on this diskette.  Select another\""},
    {235, "\"name or use a different diskette.\""},
    {236, "#75,@20.05,\"Missing File:  KIVQUICK.MAN\""},
    {237, "@22.03,\"Please contact Dorvel for a\""},
    {238, "\"fresh disk with all the files.\""},
    {239, "\"(Address shown when Exiting Program)\""},
    {240, "#76,@20.08,\"INDEX IN MEMORY FULL\""},
    {241, "@22.03,\"CREATE another file for additional names\""},
    {242, "\"or remove names with WRITE function\""},
    {243, "\"using `Yes' for ~Delete After~.\""},
    {244, "#77,@20.08,\"FILE TOO BIG FOR MEMORY INDEX\""},
    {245, "@22.03,\"Make more memory available to Kiv by:\""},
    {246, "\"- not using ~memory resident~ programs.\""},
    {247, "\"- installing more RAM in computer.\""},
    {248, "#78,@8.36,\"SORRY...\""},
    {249, "@10.25,\"Your computer does not have enough RAM\",\"available to Kiv to load even a small\""},
    {250, "\"file.\",@14.25,\"Try running Kiv without other ~Memory\""},
    {251, "\"Resident~ programs loaded, or buy more\",\"RAM for your computer.\""},
    {252, "#80,@20.18,PRINTER PROBLEM"},
    {253, "@22.03,\"Is printer:  ON-LINE & Full of Paper ?\""},
    {254, "@23.16,\"Hooked up on both ends ?\",\"Power turned ON ?\""},
    {255, "#81,@8.48,\"COLUMNS OF THE TABLE\",@24.48,\"Esc STOPS,  ANY KEY GOES ON\""},
    {256, "#99"},
};
// clang-format on

}  // namespace orvanel
