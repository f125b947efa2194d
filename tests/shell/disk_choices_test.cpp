/*
 * Plays keyboard scripts that list a drive, rename files and delete them, then compares the
 * screen, the host folders and the program's record of the loaded file. Real folders stand behind
 * the drive letters, so a test puts files there first and looks at them again after the run. Where
 * the loaded file matters, a name file of three records is retrieved before the choice under test,
 * and the record count and the bytes on the disk show whether it was kept, moved or let go.
 * Refusals are tables of cases run through RunFresh, each checking the error number, the box and
 * that the files are untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "namefile/file_bytes.h"
#include "support/outside_dir.h"
#include "support/scenario.h"
#include "support/screen.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// D of both menus, N and Z of the advanced menu: the disk directory,
// renaming and deleting files.
class DiskChoicesTest : public Scenario {
 protected:
  // Takes a whole path, not a name on drive A, because files are also made on drive B. It is
  // static so that the arranging functions in the tables, which capture nothing, can call it.
  static void MakeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Looks on drive A only, and follows links: a link leading nowhere counts as not there.
  bool Exists(const std::string& name) const { return std::filesystem::exists(m.PathOf(name)); }
  // A stored name file of three names, ADAMS, BAKER, CLARK.
  static std::string NameFile() {
    // The records lie in the order Adams, Clark, Baker, which is not the order of the names.
    const std::vector<std::string> records = {NameRecordBytes({"Al Adams", "", "ADAMS", "02101 "}),
                                              NameRecordBytes({"Cy Clark", "", "CLARK", "80201 "}),
                                              NameRecordBytes({"Bo Baker", "", "BAKER", "60601 "})};
    // The index is sorted by name and leads to the records by number: BAKER is second here but
    // points to record 3. A change to either list has to keep these numbers in step.
    const std::vector<std::string> index = {StoredLine(1, "ADAMS", "02101"), StoredLine(3, "BAKER", "60601"),
                                            StoredLine(2, "CLARK", "80201")};
    return NameFileBytes(records, index);
  }
  // The name is typed behind the drive already in the field, so it is given without one.
  static KeyScript Retrieve(const std::string& name) { return Keys("R") + Text(name) + Enter(); }
  // The field's text after the drive prefix is typed over; the rest of the
  // field is blank already.
  static KeyScript Name(const std::string& rest) { return Text(rest) + Enter(); }
  // A opens the advanced menu and N asks for two names in turn, each field starting with the
  // drive.
  static KeyScript Rename(const std::string& old_rest, const std::string& new_rest) {
    return Keys("AN") + Name(old_rest) + Name(new_rest);
  }
  ::testing::AssertionResult ShowsMainScreen() const {
    ::testing::AssertionResult title = Shows(2, 7, "ORVANEL          Version 2.11");
    // A failed first check is handed back as it is, so the message tells which of the two places
    // was wrong.
    return title ? Shows(6, 14, "NAME EDITING AREA") : title;
  }
  ::testing::AssertionResult ShowsPrompt() const { return Shows(23, 49, "SELECT BY LETTER:"); }
};

TEST_F(DiskChoicesTest, ListingADriveWithNoFileLoadedMakesItTheDriveOffered) {
  const std::string b = m.MakeDrive('B');
  MakeFile(b + "/NAMES.KIV", NameFile());
  MakeFile(b + "/letter.txt", "Dear BLANK");
  MakeFile(b + "/.hidden", "not shown");
  MakeFile(b + "/names-2024.csv", "\"Al Adams\"");
  std::filesystem::create_directory(b + "/OLD");
  m.disk.SetFreeSpace('B', 123456);

  Run(Start() + Keys("D") + Then([&] {
        EXPECT_TRUE(Shows(23, 49, "ENTER DRIVE TO LIST (A-H):"));
        EXPECT_EQ(m.video.CursorRow(), 23);
        // The prompt is 26 characters from column 49 and ends at 74; one blank follows, and the
        // key is awaited at 76.
        EXPECT_EQ(m.video.CursorColumn(), 76);
      }) +
      Keys("b") + Then([&] {
        // Entries come in byte order, capitals before small letters, so OLD stands before
        // letter.txt. A name is padded to 8 places ahead of its extension, a folder is marked
        // <DIR>, and .hidden is left out.
        EXPECT_EQ(ScreenUtf8(m.video),
                  "B:\\\n"
                  "NAMES   .KIV      OLD         <DIR> letter  .txt\n"
                  "names-2024.csv\n"
                  " 123456 Bytes free\n" +
                      std::string(20, '\n') + std::string(23, ' ') + "   Press <SPACE BAR> to continue\n");
        EXPECT_EQ(m.video.AttrAt(25, 24), 0x70);
        // The prompt with its blanks is 35 characters, columns 24 to 58. The text compared above
        // ends at "continue", so this shows that the bar reaches over the blanks behind it.
        EXPECT_EQ(m.video.AttrAt(25, 58), 0x70);
        EXPECT_EQ(m.video.CursorRow(), 25);
        EXPECT_EQ(m.video.CursorColumn(), 57);
      }) +
      Keys("q") + Then([&] {
        EXPECT_TRUE(ShowsMainScreen());
        EXPECT_TRUE(Shows(8, 49, "D - DISPLAY"));
        // With nothing loaded the listed drive becomes the current name, which is why the R prompt
        // that follows offers B:.
        EXPECT_TRUE(Shows(18, 30, "             B:"));
        EXPECT_TRUE(ShowsPrompt());
      }) +
      Keys("R") + Then([&] { EXPECT_TRUE(Shows(24, 50, "FILE NAME: B:")); }) + Text("NAMES.KIV") + Enter());
  EXPECT_EQ(Tones(), 0u);
  EXPECT_EQ(program.names()->FileName, "B:NAMES.KIV");
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
}

TEST_F(DiskChoicesTest, ListingWhileAFileIsLoadedLeavesItsName) {
  MakeFile(m.PathOf("NAMES.KIV"), NameFile());
  const std::string b = m.MakeDrive('B');
  MakeFile(b + "/OTHER", "x");
  // The advanced menu's D is the same listing.
  Run(Start() + Retrieve("NAMES.KIV") + Keys("A") + Keys("D") + Keys("B") +
      Then([&] { EXPECT_TRUE(Shows(2, 1, "OTHER")); }) + Keys(" "));
  // The listed drive is not taken over here, since the name belongs to the file that is loaded.
  EXPECT_EQ(program.names()->FileName, "A:NAMES.KIV");
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
  EXPECT_TRUE(Shows(18, 30, "    A:NAMES.KIV"));
  // The listing goes back to the menu it was called from, here the advanced one.
  EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
  EXPECT_TRUE(ShowsPrompt());
}

// 150 files are 38 lines of four: with the directory line and the free
// space, more than a screen. The listing stops at each full screen with its
// own prompt; any key but Esc shows the next page, Esc ends the listing.
TEST_F(DiskChoicesTest, AListingLongerThanTheScreenPauses) {
  const std::string b = m.MakeDrive('B');
  // Pads the number to three digits, 7 giving F007.TXT, so that the files sort by number. It holds
  // for up to three digits only: with more, the unsigned subtraction would wrap round.
  auto file_name = [](int n) {
    std::string digits = std::to_string(n);
    return "F" + std::string(3 - digits.size(), '0') + digits + ".TXT";
  };
  for (int n = 0; n < 150; ++n) MakeFile(b + "/" + file_name(n), "x");
  m.disk.SetFreeSpace('B', 4096);
  const std::string prompt = "   Press <SPACE BAR> to continue   ";
  // Gathers the text of both pages, because the second page replaces the first on the screen.
  std::string pages;
  // Played twice in the script, for the full listing and for the one ended by Esc, so it only
  // checks. Storing the page is a separate step, or the second listing would disturb what was
  // gathered.
  const KeyScript first_page = Then([&] {
    EXPECT_TRUE(Shows(1, 1, "B:\\"));
    EXPECT_TRUE(Shows(2, 1, "F"));
    // Rows 2 to 24 are 23 lines of four, 92 files, and row 25 is kept for the prompt.
    EXPECT_TRUE(Shows(24, 1, "F"));
    EXPECT_TRUE(Shows(25, 24, prompt));
    EXPECT_EQ(m.video.AttrAt(25, 24), 0x70);
    EXPECT_EQ(ScreenUtf8(m.video).find("Bytes free"), std::string::npos);
  });

  Run(Start() + Keys("D") + Keys("B") + first_page + Then([&] { pages = ScreenUtf8(m.video); }) + Keys(" ") +
      Then([&] {
        // 23 lines of entries were on the first page; 15 and the free space
        // are left.
        EXPECT_TRUE(Shows(1, 1, "F"));
        // The 58 files left fill 14 lines and half of another, so the last entries are on row 15.
        EXPECT_TRUE(Shows(15, 1, "F"));
        EXPECT_TRUE(Shows(16, 1, " 4096 Bytes free"));
        // The first page had entries on this row; a blank row shows that it was cleared before the
        // second page.
        EXPECT_TRUE(Shows(17, 1, std::string(80, ' ')));
        EXPECT_TRUE(Shows(25, 24, prompt));
        pages += ScreenUtf8(m.video);
      }) +
      Keys(" ") + Then([&] {
        EXPECT_TRUE(ShowsMainScreen());
        EXPECT_TRUE(ShowsPrompt());
      }) +
      // Esc at the first pause ends the listing: the main screen is back.
      Keys("D") + Keys("B") + first_page + Esc());
  EXPECT_FALSE(ended);
  EXPECT_TRUE(ShowsMainScreen());
  EXPECT_TRUE(ShowsPrompt());
  // Ending the listing early with Esc still leaves B: as the drive offered.
  EXPECT_EQ(program.names()->FileName, "B:");

  // The two pages hold every file, each once.
  for (int n = 0; n < 150; ++n) {
    // On the screen the four characters of the name are padded to 8, so F007.TXT is looked for as
    // "F007    .TXT".
    const std::string listed = file_name(n).substr(0, 4) + "    .TXT";
    SCOPED_TRACE(listed);
    const size_t at = pages.find(listed);
    // Stops the test here, because at + 1 would otherwise wrap to 0 and the next search would
    // start from the beginning.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(pages.find(listed, at + 1), std::string::npos);
  }
}

// Host names are UTF-8; the listing shows them in code page 437, a
// character the page lacks, a control and a byte that is no UTF-8 as "?",
// one character a column. The name seen is the name to type, in either case.
TEST_F(DiskChoicesTest, TheListingShowsHostNamesAsThePcCharactersTheyAre) {
  const std::string b = m.MakeDrive('B');
  MakeFile(b + "/\xC3\x84rzte.kiv", NameFile());           // Ärzte.kiv
  MakeFile(b + "/m\xC3\xBCller.csv", "\"Al Adams\"");      // müller.csv
  // Six bytes but two characters, so two question marks are expected, not six.
  MakeFile(b + "/\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");  // 日本.txt
  MakeFile(b + "/line\nfeed", "x");
  // E9 opens a sequence of three bytes in UTF-8, but a full stop follows, so the byte stands alone
  // and shows as one "?".
  MakeFile(b + "/caf\xE9.old", "Latin-1");
  m.disk.SetFreeSpace('B', 123456);

  Run(Start() + Keys("D") + Keys("B") + Then([&] {
        EXPECT_TRUE(Shows(1, 1, "B:\\ "));
        // Ä and ü are single bytes in code page 437, 8E and 81, so each entry keeps its 18 columns
        // and four of them take 72.
        EXPECT_TRUE(
            Shows(2, 1, "caf?    .old      line?feed         m\x81ller  .csv      \x8Erzte   .kiv      "));
        // One entry of 18 columns and 62 blanks make up the whole row of 80, so nothing else may
        // stand on it.
        EXPECT_TRUE(Shows(3, 1, "??      .txt      " + std::string(62, ' ')));
        EXPECT_TRUE(Shows(4, 1, " 123456 Bytes free "));
        EXPECT_TRUE(Shows(5, 1, std::string(80, ' ')));
      }) +
      Keys(" ") + Then([&] { EXPECT_TRUE(ShowsPrompt()); }) +
      // äRZTE.KIV: the accented letter in the other case.
      Retrieve("\x84RZTE.KIV") + Then([&] { EXPECT_TRUE(Shows(23, 15, "      3 RECORDS ")); }) +
      // Z deletes müller.csv typed as MÜLLER.CSV.
      Keys("AZ") + Name("M\x9ALLER.CSV") +
      Then([&] { EXPECT_TRUE(Shows(22, 9, "File Deleted as Requested")); }));
  EXPECT_FALSE(ended);
  // The name is held as it was typed, with the small ä (84), although the file on the disk begins
  // with Ä.
  EXPECT_EQ(program.names()->FileName, "B:\x84RZTE.KIV");
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
  // Deleting the other file left the three loaded records alone.
  EXPECT_EQ(program.index()->NameCount, 3);
  EXPECT_FALSE(std::filesystem::exists(b + "/m\xC3\xBCller.csv"));
  EXPECT_TRUE(std::filesystem::exists(b + "/\xC3\x84rzte.kiv"));
}

TEST_F(DiskChoicesTest, TheDrivePromptTakesOnlyAToH) {
  Run(Start() + Keys("D") + Keys("i") + Then([&] {
        EXPECT_EQ(Tones(), 3u);
        EXPECT_TRUE(Shows(23, 49, "ENTER DRIVE TO LIST (A-H):"));
        EXPECT_TRUE(Shows(23, 76, " "));  // the refused key is gone
      }) +
      Keys("1") + F(1) + Enter() + Then([&] { EXPECT_EQ(Tones(), 12u); }) + Esc());
  EXPECT_TRUE(ShowsMainScreen());
  EXPECT_TRUE(ShowsPrompt());
  EXPECT_EQ(program.names()->FileName, "A:");
  // Four refused keys, i, 1, F1 and Enter, at three tones each; the Esc adds none.
  EXPECT_EQ(Tones(), 12u);
}

TEST_F(DiskChoicesTest, AFailedListingShowsItsBoxOnTheMainScreen) {
  struct Case {
    const char* what;
    // Left empty where the machine needs nothing arranged.
    std::function<void(pc::HeadlessMachine&)> arrange;
    std::string drive;
    int error;
    int row, column;
    std::string text;
  };
  // A drive holding only hidden files counts as having no files and gives 53. The two rows with
  // error 71 look at different lines of the screen, one at the title of the box and one at its
  // advice.
  const Case cases[] = {
      {"a drive not mapped", nullptr, "C", 71, 22, 3, "Please check to make sure a disk is"},
      {"nothing but hidden files",
       [](pc::HeadlessMachine& mm) { MakeFile(mm.MakeDrive('B') + "/.profile", "x"); }, "B", 53, 20, 10,
       "FILE NOT FOUND ON DISK"},
      {"the directory cannot be read",
       [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kList, 1, pc::err::kDiskMedia); }, "A", 72, 22, 3,
       "Error reading disk, due to either"},
      {"the free space cannot be read",
       [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kFreeSpace, 1, pc::err::kDiskNotReady); }, "A", 71,
       20, 17, "DISK ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh(Start() + Keys("D") + Text(c.drive), c.arrange);
    EXPECT_FALSE(ended);
    EXPECT_EQ(program.errors().ErrFlag, c.error);
    EXPECT_TRUE(ShowsMainScreen());
    EXPECT_TRUE(Shows(c.row, c.column, c.text));
    // A failed listing must not leave the pause prompt behind, as the program is already waiting
    // at the menu.
    EXPECT_EQ(Row(25).find("SPACE BAR"), std::string::npos);
    EXPECT_EQ(Tones(), 3u);
    // Only a listing that works changes the drive offered.
    EXPECT_EQ(program.names()->FileName, "A:");
    EXPECT_TRUE(ShowsPrompt());
  }
}

TEST_F(DiskChoicesTest, TheLoadedFileRenamedStaysLoadedAndIsStoredUnderItsNewName) {
  MakeFile(m.PathOf("NAMES.KIV"), NameFile());
  Run(Start() + Retrieve("NAMES.KIV") + Keys("A") + Keys("N") + Then([&] {
        EXPECT_TRUE(Shows(23, 49, "OLD NAME: A:"));
        EXPECT_TRUE(Shows(24, 49, "NEW NAME: A:"));
        EXPECT_EQ(m.video.CursorRow(), 23);
        // The label and drive are 12 characters from column 49, so typing starts at 61, in both
        // fields.
        EXPECT_EQ(m.video.CursorColumn(), 61);
      }) +
      Name("names.kiv") + Then([&] {
        // Enter on the old name moves down to the second field; nothing is renamed until that one
        // is entered too.
        EXPECT_EQ(m.video.CursorRow(), 24);
        EXPECT_EQ(m.video.CursorColumn(), 61);
      }) +
      Name("People.kiv") + Then([&] {
        EXPECT_TRUE(Shows(22, 12, "File Succesfully Renamed"));
        // The menu stays on screen.
        EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
        EXPECT_TRUE(ShowsPrompt());
      }) +
      Keys("P") + Keys("E") + Text("Ann Adams") + Enter() + Esc() + Keys("S"));
  EXPECT_EQ(program.names()->FileName, "A:PEOPLE.KIV");
  EXPECT_TRUE(Shows(18, 30, "   A:PEOPLE.KIV"));
  EXPECT_EQ(program.names()->FileState, FileState::kStored);
  // Checked after the S: a store that still went by the old name would have made this file again.
  EXPECT_FALSE(Exists("NAMES.KIV"));
  // On the disk the new name is as typed; the store and the change went there.
  const std::string people = ReadBytes(m.PathOf("People.kiv"));
  // The same size as before means that the edit replaced text within a record and added no record.
  EXPECT_EQ(people.size(), NameFile().size());
  EXPECT_NE(people.find("Ann Adams"), std::string::npos);
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(DiskChoicesTest, RenameRefusals) {
  struct Case {
    // Both names are typed behind the drive already in their fields. The error is the number
    // expected in ErrFlag, and row and column say where the title of its box begins.
    const char* what;
    std::string old_rest, new_rest;
    int error;
    int row, column;
    std::string title;
  };
  const Case cases[] = {
      {"a new name already on the disk", "NAMES.KIV", "OTHER.TXT", 58, 20, 5, "FILE NAME ALREADY ON DISK"},
      {"the same name in another case", "NAMES.KIV", "other.txt", 58, 20, 5, "FILE NAME ALREADY ON DISK"},
      {"the old name is not there", "MISSING", "NEW", 53, 20, 10, "FILE NOT FOUND ON DISK"},
      {"the old name is a folder", "SUB", "NEW", 75, 20, 13, "FILE NAME INVALID"},
      {"a new name that is a link leading nowhere", "NAMES.KIV", "dang", 58, 20, 5,
       "FILE NAME ALREADY ON DISK"},
      {"a new name that is a link to a file", "NAMES.KIV", "LINK", 58, 20, 5, "FILE NAME ALREADY ON DISK"},
  };
  // One folder serves all cases, since none of them may put anything in it; it is checked to be
  // empty after each.
  const OutsideDir outside;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets the same set of files. NAMES.KIV and OTHER.TXT hold different text, so that
    // one written over the other would be noticed below.
    RunFresh(Start() + Rename(c.old_rest, c.new_rest), [&](pc::HeadlessMachine& mm) {
      MakeFile(mm.PathOf("NAMES.KIV"), "names");
      MakeFile(mm.PathOf("OTHER.TXT"), "other");
      std::filesystem::create_directory(mm.PathOf("SUB"));
      // Its target does not exist, so a test that follows links would call the name free and let
      // the rename replace the link.
      std::filesystem::create_symlink(outside.PathOf("TARGET"), mm.PathOf("DANG"));
      std::filesystem::create_symlink(mm.PathOf("OTHER.TXT"), mm.PathOf("LINK"));
    });
    EXPECT_TRUE(std::filesystem::is_directory(m.PathOf("SUB")));
    EXPECT_EQ(outside.Names(), std::vector<std::string>{});
    EXPECT_EQ(program.errors().ErrFlag, c.error);
    EXPECT_TRUE(Shows(c.row, c.column, c.title));
    EXPECT_EQ(Tones(), 3u);
    EXPECT_EQ(ReadBytes(m.PathOf("NAMES.KIV")), "names");
    EXPECT_EQ(ReadBytes(m.PathOf("OTHER.TXT")), "other");
    // NEW is the name asked for when the old one is missing or a folder, and neither may bring it
    // into being.
    EXPECT_FALSE(Exists("NEW"));
    EXPECT_TRUE(ShowsPrompt());
  }
}

TEST_F(DiskChoicesTest, RenameNeverMovesAFileToAnotherDrive) {
  // B has to be a working drive, or the refusal could come from the drive not being mapped and not
  // from the change of drive.
  const std::string b = m.MakeDrive('B');
  MakeFile(m.PathOf("NAMES.KIV"), "names");
  // The new name starts with the old one's drive; here it is typed over.
  Run(Start() + Keys("AN") + Name("NAMES.KIV") + Backspace() + Backspace() + Text("B:MOVED") + Enter());
  EXPECT_EQ(program.errors().ErrFlag, 64);
  EXPECT_TRUE(Shows(20, 13, "FILE NAME INVALID"));
  EXPECT_TRUE(Exists("NAMES.KIV"));
  // Nothing was copied across before the refusal either.
  EXPECT_TRUE(std::filesystem::is_empty(b));
}

TEST_F(DiskChoicesTest, RenameEndsSilentlyOnAShortNameAndAsksAgainAfterACursorKey) {
  MakeFile(m.PathOf("NAMES.KIV"), "names");
  Run(Start() + Keys("AN") + Enter() + Then([&] {
        // Only the drive: nothing happens.
        EXPECT_EQ(Tones(), 0u);
        // No box is put up for a name that is too short, just as no sound is made.
        EXPECT_EQ(program.console().MessageAreaScreen, 0);
        EXPECT_TRUE(ShowsPrompt());
      }) +
      Keys("N") + Name("NAMES.KIV") + Backspace() + Backspace() + Text("X") + Enter() + Then([&] {
        // This time the old name was good and the new one was only "X"; the rename is dropped as
        // silently.
        EXPECT_EQ(Tones(), 0u);
        EXPECT_TRUE(Exists("NAMES.KIV"));
        EXPECT_TRUE(ShowsPrompt());
      }) +
      Keys("N") + Text("OOPS") + Up() + Then([&] {
        // Asked again from the drive, what was typed gone.
        EXPECT_TRUE(Shows(23, 49, "OLD NAME: A:            "));
        EXPECT_EQ(m.video.CursorColumn(), 61);
      }) +
      Name("NAMES.KIV") + Text("TYPO") + F(2) +
      Then([&] { EXPECT_TRUE(Shows(24, 49, "NEW NAME: A:            ")); }) + Name("LIST.KIV") + Keys("N") +
      Esc());
  // After F2 only the new name was typed again, so this rename also shows that the old name
  // entered before it was kept.
  EXPECT_TRUE(Exists("LIST.KIV"));
  EXPECT_FALSE(Exists("NAMES.KIV"));
  EXPECT_TRUE(ShowsPrompt());
  EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
}

TEST_F(DiskChoicesTest, DeletingTheLoadedFileByItsNameInSmallLettersUnloadsItFirst) {
  MakeFile(m.PathOf("NAMES.KIV"), NameFile());
  Run(Start() + Retrieve("NAMES.KIV") + Keys("A") + Keys("Z") + Then([&] {
        EXPECT_TRUE(Shows(23, 49, "NAME OF FILE"));
        EXPECT_TRUE(Shows(24, 52, "TO DELETE: A:"));
        EXPECT_EQ(m.video.CursorRow(), 24);
        EXPECT_EQ(m.video.CursorColumn(), 65);
        // The whole list is compared, so these three tones are the only ones so far. They sound as
        // the prompt comes up, before a name has been given.
        EXPECT_EQ(m.speaker.tones, (std::vector<pc::ToneRecord>{{750, 0.6}, {1000, 0.6}, {750, 0.6}}));
      }) +
      Name("names.kiv") + Then([&] {
        EXPECT_TRUE(Shows(22, 9, "File Deleted as Requested"));
        EXPECT_TRUE(Shows(18, 30, "             A:"));
      }) +
      Keys("P") + Keys("E"));
  // Typed in small letters, the name still has to be recognised as the loaded file; otherwise the
  // program would go on holding a file that is gone.
  EXPECT_FALSE(Exists("NAMES.KIV"));
  EXPECT_FALSE(program.names()->IsOpen());
  EXPECT_EQ(program.names()->FileState, FileState::kNone);
  EXPECT_EQ(program.names()->FileName, "A:");
  // The names in memory go with the file, so the editor asks for a file to be loaded when P and E
  // are pressed.
  EXPECT_EQ(program.index()->NameCount, 0);
  EXPECT_TRUE(Shows(20, 8, "Kiv FILE MUST BE LOADED FIRST"));
}

// The loaded file is known by what it is on the disk, not by how its name
// is spelt: with "./" or ".\" after the drive, without the drive, or on a
// second drive mapped to the same folder.
TEST_F(DiskChoicesTest, TheLoadedFileUnderAnyOfItsNames) {
  // One choice that takes a file name. The keys are built from the script that types the name, so
  // each spelling can be put in, and check looks at the outcome once the run is over.
  struct Operation {
    const char* what;
    std::function<KeyScript(const KeyScript& typed)> keys;
    std::function<void()> check;
  };
  // The field typed over from its start, the drive offered included.
  auto over = [](const std::string& name) { return Backspace() + Backspace() + Text(name) + Enter(); };
  // The functions here capture by reference, the helper above included, so the list must not
  // outlive this test.
  const std::vector<Operation> operations = {
      {"delete", [](const KeyScript& typed) { return Keys("AZ") + typed; },
       [&] {
         EXPECT_TRUE(Shows(22, 9, "File Deleted as Requested"));
         EXPECT_FALSE(Exists("NAMES.KIV"));
         EXPECT_FALSE(program.names()->IsOpen());
         EXPECT_EQ(program.names()->FileState, FileState::kNone);
         EXPECT_EQ(program.names()->FileName, "A:");
         EXPECT_EQ(program.index()->NameCount, 0);
       }},
      {"rename",
       [&](const KeyScript& typed) {
         // The edit and the S after the rename make the program write again, which shows that it
         // follows the file to its new name.
         return Keys("AN") + typed + over("A:PEOPLE.KIV") + Keys("P") + Keys("E") + Text("Ann Adams") +
                Enter() + Esc() + Keys("S");
       },
       [&] {
         EXPECT_EQ(program.names()->FileName, "A:PEOPLE.KIV");
         EXPECT_TRUE(Shows(18, 30, "   A:PEOPLE.KIV"));
         EXPECT_EQ(program.names()->FileState, FileState::kStored);
         EXPECT_FALSE(Exists("NAMES.KIV"));
         EXPECT_NE(ReadBytes(m.PathOf("PEOPLE.KIV")).find("Ann Adams"), std::string::npos);
       }},
      {"read in",
       [&](const KeyScript& typed) {
         // Refused: the file to read is asked again.
         return Keys("AR") + typed + Then([&] { EXPECT_EQ(m.video.CursorRow(), 10); }) + Esc();
       },
       [&] {
         // Still three: reading the loaded file into itself would have added its names a second
         // time.
         EXPECT_EQ(program.index()->NameCount, 3);
         EXPECT_EQ(ReadBytes(m.PathOf("NAMES.KIV")), NameFile());
         EXPECT_EQ(program.names()->FileState, FileState::kStored);
         EXPECT_EQ(Tones(), 3u);  // the error sound, nothing read
       }},
      {"write out",
       [&](const KeyScript& typed) {
         return Keys("AW") + typed + Then([&] { EXPECT_TRUE(Shows(20, 5, "FILE NAME ALREADY ON DISK")); }) +
                Esc();
       },
       [&] {
         // The name is refused before anything is written, so the bytes are the same as at the
         // start.
         EXPECT_EQ(ReadBytes(m.PathOf("NAMES.KIV")), NameFile());
         EXPECT_EQ(program.index()->NameCount, 3);
       }},
  };
  // Each spelling is tried with each operation, 16 runs in all. The third also changes the case,
  // and in the source its doubled backslash stands for one.
  const char* const spellings[] = {"A:./NAMES.KIV", "NAMES.KIV", "A:.\\names.kiv", "B:NAMES.KIV"};
  for (const Operation& operation : operations) {
    for (const char* spelling : spellings) {
      SCOPED_TRACE(std::string(operation.what) + " " + spelling);
      RunFresh(Start() + Retrieve("NAMES.KIV") + operation.keys(over(spelling)), [](pc::HeadlessMachine& mm) {
        MakeFile(mm.PathOf("NAMES.KIV"), NameFile());
        // Puts the folder of drive A behind B as well, so B:NAMES.KIV and A:NAMES.KIV are one file
        // under two drive letters.
        mm.host_disk.MapDrive('B', mm.dir());
        // The read-in check expects exactly three tones, so the count has to start from nothing.
        mm.speaker.tones.clear();
      });
      operation.check();
    }
  }
}

TEST_F(DiskChoicesTest, DeletingAnotherFile) {
  MakeFile(m.PathOf("NAMES.KIV"), NameFile());
  MakeFile(m.PathOf("OLD.TXT"), "old");
  Run(Start() + Retrieve("NAMES.KIV") + Keys("AZ") + Name("old.txt"));
  EXPECT_FALSE(Exists("OLD.TXT"));
  // Deleting lets go of the loaded file only when it is the one deleted; any other name leaves it
  // open under its own.
  EXPECT_EQ(program.names()->FileName, "A:NAMES.KIV");
  EXPECT_TRUE(program.names()->IsOpen());
  EXPECT_TRUE(Shows(22, 9, "File Deleted as Requested"));
}

TEST_F(DiskChoicesTest, DeleteRefusals) {
  struct Case {
    const char* what;
    // May be empty, so it is tested before the call: calling an empty std::function throws.
    std::function<void(pc::HeadlessMachine&)> arrange;
    std::string rest;
    int error;
    int row, column;
    std::string title;
  };
  // The folder is refused like a bad name and must still be there afterwards, even though it is
  // empty.
  const Case cases[] = {
      {"no such file", nullptr, "MISSING", 53, 20, 10, "FILE NOT FOUND ON DISK"},
      {"a write-protected disk",
       [](pc::HeadlessMachine& mm) { mm.disk.FailNth(Op::kRemove, 1, pc::err::kPermissionDenied); },
       "KEEP.TXT", 70, 20, 12, "DISK WRITE PROTECTED"},
      {"a folder", nullptr, "SUB", 75, 20, 13, "FILE NAME INVALID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFresh(Start() + Keys("AZ") + Name(c.rest), [&](pc::HeadlessMachine& mm) {
      // The file and the folder are made in each case, so the checks that they are still there
      // mean something in each row.
      MakeFile(mm.PathOf("KEEP.TXT"), "keep");
      std::filesystem::create_directory(mm.PathOf("SUB"));
      if (c.arrange) c.arrange(mm);
    });
    EXPECT_EQ(program.errors().ErrFlag, c.error);
    EXPECT_TRUE(Shows(c.row, c.column, c.title));
    EXPECT_TRUE(Exists("KEEP.TXT"));
    EXPECT_TRUE(Exists("SUB"));
    EXPECT_EQ(Tones(), 6u);  // the attention sound, then the error sound
    EXPECT_TRUE(ShowsPrompt());
  }
}

TEST_F(DiskChoicesTest, DeleteOnADriveNotReadyAndAShortName) {
  MakeFile(m.PathOf("KEEP.TXT"), "keep");
  Run(Start() + Keys("AZ") + Backspace() + Backspace() + Text("C:KEEP.TXT") + Enter() + Then([&] {
        // Drive C is not mapped, so this is the error for a drive that is not ready, not the one
        // for a missing file.
        EXPECT_EQ(program.errors().ErrFlag, 71);
        EXPECT_TRUE(Shows(22, 3, "Please check to make sure a disk is"));
        EXPECT_EQ(Tones(), 6u);
      }) +
      // A cursor key asks again; then only the drive: nothing happens.
      Keys("Z") + Text("KEEP") + Down() +
      Then([&] { EXPECT_TRUE(Shows(24, 52, "TO DELETE: A:            ")); }) + Enter());
  // Six from the first attempt and three for the second Z. Being asked again after the cursor key
  // does not repeat the sound, and the short name makes none.
  EXPECT_EQ(Tones(), 9u);  // only the attention sound
  EXPECT_TRUE(Exists("KEEP.TXT"));
  // The box of the first attempt is gone, and the short name puts up no other.
  EXPECT_EQ(program.console().MessageAreaScreen, 0);
  EXPECT_TRUE(ShowsPrompt());
}

}  // namespace
}  // namespace orvanel
