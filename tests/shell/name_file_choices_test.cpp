#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "namefile/file_bytes.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
using Op = pc::FaultyDisk::Op;

// R, C and S of the primary menu and F of the advanced menu, as a user
// meets them.
class NameFileChoicesTest : public Scenario {
 protected:
  void MakeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(m.PathOf(name), std::ios::binary) << bytes;
  }
  std::string FileOnDisk(const std::string& name) const {
    std::ifstream in(m.PathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Three names: records ADAMS, CLARK, BAKER (pointers 1-3).
  static std::vector<std::string> Records() {
    return {NameRecordBytes({"Al Adams", "", "ADAMS", "02101 "}), NameRecordBytes({"Cy Clark", "", "CLARK", "80201 "}),
            NameRecordBytes({"Bo Baker", "", "BAKER", "60601 "})};
  }
  static std::vector<std::string> Index() {
    return {StoredLine(1, "ADAMS", "02101"), StoredLine(3, "BAKER", "60601"), StoredLine(2, "CLARK", "80201")};
  }
  static KeyScript Retrieve(const std::string& name) { return Keys("R") + Text(name) + Enter(); }
  orvanel::FileState FileState() { return program.names()->FileState; }
  ::testing::AssertionResult ShowsStoreFirst() const { return Shows(22, 15, "STORE FIRST !!"); }
};

TEST_F(NameFileChoicesTest, RetrieveLoadsAStoredFile) {
  MakeFile("NAMES.KIV", NameFileBytes(Records(), Index()));
  Run(Start() + Retrieve("names.kiv"));
  EXPECT_EQ(FileState(), FileState::kStored);
  EXPECT_EQ(program.index()->NameCount, 3);
  EXPECT_EQ(program.EditStartLine, 1);
  // The box and the record count stay for the prompt.
  EXPECT_TRUE(Shows(21, 9, "File Loaded - Press E to Edit"));
  EXPECT_TRUE(Shows(23, 15, "      3 RECORDS "));
  EXPECT_EQ(m.video.AttrAt(23, 20), 0x70);
  EXPECT_TRUE(Shows(18, 30, "    A:NAMES.KIV"));
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(NameFileChoicesTest, AFileMarkedBadIsRebuiltAndMustBeStoredBeforeLeavingIt) {
  MakeFile("NAMES.KIV", NameFileBytes(Records(), std::nullopt));
  Run(Start() + Retrieve("NAMES.KIV") + Then([&] {
        EXPECT_EQ(FileState(), FileState::kChanged);
        EXPECT_EQ(Tones(), 6u);  // the attention and the rebuild's error sound
        EXPECT_TRUE(Shows(21, 9, "File Loaded - Press E to Edit"));
      }) +
      Keys("R") + Then([&] { EXPECT_TRUE(ShowsStoreFirst()); }) +  //
      Keys("C") + Then([&] { EXPECT_TRUE(ShowsStoreFirst()); }) +  //
      Keys("X") + Then([&] {
        EXPECT_TRUE(ShowsStoreFirst());
        EXPECT_EQ(FileState(), FileState::kChanged);
        EXPECT_EQ(Tones(), 15u);
      }) +
      Keys("S") + Then([&] {
        EXPECT_TRUE(Shows(21, 17, "Index Stored"));
        EXPECT_TRUE(Shows(23, 15, "      3 RECORDS "));
        EXPECT_EQ(FileState(), FileState::kStored);
        EXPECT_EQ(FileOnDisk("NAMES.KIV"), NameFileBytes(Records(), Index()));
      }) +
      Keys("X") + Keys(" "));
  EXPECT_TRUE(ended);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(program.names()->IsOpen());
}

TEST_F(NameFileChoicesTest, RetrieveOfAFileThatIsNoNameFile) {
  MakeFile("LETTER.TXT", "Dear BLANK,\r\n" + std::string(300, '-') + "\r\n");
  Run(Start() + Retrieve("LETTER.TXT"));
  EXPECT_TRUE(Shows(20, 9, "FILE WAS NOT A \"NAME\" FILE"));
  EXPECT_EQ(FileState(), FileState::kNone);
  EXPECT_EQ(program.names()->FileName, "A:");
  EXPECT_TRUE(Shows(18, 30, "             A:"));
  EXPECT_EQ(Tones(), 3u);
}

TEST_F(NameFileChoicesTest, RetrieveClosesTheLoadedFileFirst) {
  MakeFile("NAMES.KIV", NameFileBytes(Records(), Index()));
  Run(Start() + Retrieve("NAMES.KIV") + Then([&] {
        ASSERT_TRUE(program.names()->IsOpen());
        m.disk.FailNth(Op::kClose, 1, 72);
      }) +
      Retrieve("NAMES.KIV"));
  // The close of the loaded file failed the test: nothing is loaded.
  EXPECT_EQ(program.errors().ErrFlag, 72);
  EXPECT_TRUE(Shows(20, 17, "DISK ERROR"));
  EXPECT_EQ(FileState(), FileState::kNone);
  EXPECT_FALSE(program.names()->IsOpen());
}

TEST_F(NameFileChoicesTest, CreateMakesAnEmptyFileAndStoreGivesItAnIndex) {
  Run(Start() + Keys("C") + Text("NEW.KIV") + Enter() + Then([&] {
        // The new file is loaded and the editor adds its first name; the
        // file is a name file already, with no index stored.
        EXPECT_EQ(FileOnDisk("NEW.KIV"), BadIndexBytes());
        EXPECT_EQ(FileState(), FileState::kStored);
        EXPECT_EQ(program.names()->FileName, "A:NEW.KIV");
        EXPECT_EQ(program.editor()->AddMode, 1);
      }) +
      Esc() + Then([&] {
        // Adding ended without a name: back at the menu, nothing written.
        EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
        EXPECT_EQ(FileOnDisk("NEW.KIV"), BadIndexBytes());
        EXPECT_EQ(FileState(), FileState::kStored);
      }) +
      Keys("S"));
  EXPECT_EQ(FileOnDisk("NEW.KIV"), IndexBlockBytes({}));
  EXPECT_TRUE(Shows(21, 17, "Index Stored"));
  EXPECT_EQ(FileState(), FileState::kStored);
  EXPECT_EQ(Tones(), 0u);
}

TEST_F(NameFileChoicesTest, AStoreThatFailsIsReportedAndTheFileStaysChanged) {
  MakeFile("NAMES.KIV", NameFileBytes(Records(), Index()));
  Run(Start() + Retrieve("NAMES.KIV") + Then([&] { m.disk.FailNth(Op::kWrite, 1, 61); }) + Keys("S") +
      Then([&] {
        EXPECT_TRUE(Shows(20, 17, "DISK F-U-L-L"));
        EXPECT_EQ(FileState(), FileState::kChanged);
      }) +
      Keys("X"));
  EXPECT_FALSE(ended);
  EXPECT_TRUE(ShowsStoreFirst());
}

TEST_F(NameFileChoicesTest, FixFromTheAdvancedMenu) {
  // A stored index out of alphabetical order.
  MakeFile("NAMES.KIV", NameFileBytes(Records(), std::vector<std::string>{StoredLine(2, "CLARK", "80201"),
                                                                          StoredLine(1, "ADAMS", "02101"),
                                                                          StoredLine(3, "BAKER", "60601")}));
  Run(Start() + Keys("A") + Keys("F") + Then([&] {
        EXPECT_TRUE(Shows(20, 17, "FIX FILE-INDEX"));
        EXPECT_TRUE(Shows(24, 3, "Do You want to do this now (Y/N) ?  N"));
      }) +
      Keys("y") + Enter() + Text("NAMES.KIV") + Enter());
  EXPECT_EQ(FileState(), FileState::kStored);
  EXPECT_EQ(FileOnDisk("NAMES.KIV"), NameFileBytes(Records(), Index()));
  EXPECT_EQ(program.MenuLevel, MenuLevel::kAdvanced);
  EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
  EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
}

TEST_F(NameFileChoicesTest, FixAnsweredNoChangesNothing) {
  MakeFile("NAMES.KIV", NameFileBytes(Records(), Index()));
  Run(Start() + Retrieve("NAMES.KIV") + Keys("A") + Keys("F") + Enter());
  EXPECT_EQ(FileState(), FileState::kStored);
  EXPECT_EQ(program.names()->FileName, "A:NAMES.KIV");
  EXPECT_EQ(FileOnDisk("NAMES.KIV"), NameFileBytes(Records(), Index()));
  EXPECT_EQ(Tones(), 3u);
  EXPECT_TRUE(Shows(20, 17, std::string(14, ' ')));
}

}  // namespace
}  // namespace orvanel
