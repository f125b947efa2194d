/*
 * Drives the program with whole keyboard scripts and checks the exact files that reading names in
 * and writing them out leave behind. The helpers put input files on the machine's disk and read
 * output files back raw. A script is a chain of keys and Then steps; each step runs at its place
 * in the chain, so it sees the screen as it stands before the next key. Output files are compared
 * after Run returns.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "namefile/file_bytes.h"
#include "support/scenario.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// R and W of the advanced menu, as a user meets them.
class ExchangeChoicesTest : public Scenario {
 protected:
  void MakeFile(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps the line ends as given, and the temporary stream closes at the end of the
    // statement, so the file is complete before a script starts.
    std::ofstream(m.PathOf(name), std::ios::binary) << bytes;
  }
  std::string FileOnDisk(const std::string& name) const {
    std::ifstream in(m.PathOf(name), std::ios::binary);
    // Stream buffer iterators keep white space and CR LF; a file that was not written reads as an
    // empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Two stored names: ADAMS and BAKER.
  void MakeNames() const {
    MakeFile("NAMES.KIV", NameFileBytes({NameRecordBytes({"Al Adams", "Quincy MA 02169", "ADAMS", "02169 "}),
                                         NameRecordBytes({"Bo Baker", "Salem OR 97301", "BAKER", "97301 "})},
                                        std::vector<std::string>{StoredLine(1, "ADAMS", "02169"),
                                                                 StoredLine(2, "BAKER", "97301")}));
  }
  // R retrieves at the primary menu but reads names in at the advanced one, so this goes before a
  // script's A.
  static KeyScript Retrieve(const std::string& name) { return Keys("R") + Text(name) + Enter(); }
};

TEST_F(ExchangeChoicesTest, BothNeedALoadedFile) {
  for (const char* letter : {"R", "W"}) {
    SCOPED_TRACE(letter);
    RunFresh(Start() + Keys("A") + Keys(letter));
    EXPECT_TRUE(Shows(20, 8, "Kiv FILE MUST BE LOADED FIRST"));
    EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
    EXPECT_TRUE(Shows(23, 49, "SELECT BY LETTER:"));
    EXPECT_EQ(Tones(), 3u);
  }
}

// A spreadsheet's file read in, stored, and the names written out again.
TEST_F(ExchangeChoicesTest, ReadInStoreAndWriteOut) {
  MakeNames();
  MakeFile("people.csv",
           "\xEF\xBB\xBFName,Street,City\n"
           "Cy Clark,\"3 Ash Rd, Apt 4\",Denver CO 80201\n"
           "\"Di \"\"Dot\"\" Dunn\",4 Elm St,Reno NV 89501\n");
  Run(Start() + Retrieve("NAMES.KIV") + Keys("A") + Keys("R") + Then([&] {
        EXPECT_TRUE(Shows(8, 49, "READ NAMES IN FROM ANOTHER FILE"));
        EXPECT_TRUE(Shows(10, 66, "A:"));
        EXPECT_TRUE(Shows(8, 2, " 1"));
      }) +
      Text("PEOPLE.CSV") + Enter() + Keys("A") + Enter() + Text("124 ") + Enter() + Then([&] {
        // Back at the menu, the completion kept for the prompt.
        EXPECT_TRUE(Shows(21, 13, "READ NAMES COMPLETED"));
        EXPECT_TRUE(Shows(23, 15, "      3 RECORDS "));
        EXPECT_TRUE(Shows(6, 52, "ADVANCED FEATURES MENU"));
        EXPECT_TRUE(Shows(8, 2, "   "));
        // Two names were stored and three lines came in, the heading included: 2 + 3 = 5.
        EXPECT_EQ(program.index()->NameCount, 5);
        EXPECT_EQ(program.names()->FileState, FileState::kChanged);
      }) +
      Keys("P") + Keys("S") + Then([&] { EXPECT_TRUE(Shows(21, 17, "Index Stored")); }) +  //
      Keys("A") + Keys("W") + Then([&] { EXPECT_TRUE(Shows(8, 52, "WRITE NAMES TO NEW FILE")); }) +
      Text("OUT.CSV") + Enter() + Enter() + Enter() + Text("124  ") + Enter() + Enter() + Then([&] {
        EXPECT_TRUE(Shows(21, 13, "WRITE NAMES COMPLETED"));
        EXPECT_TRUE(Shows(23, 15, "      5 RECORDS "));
      }));
  // The heading line came in as a name of its own, as any line would.
  EXPECT_EQ(FileOnDisk("OUT.CSV"),
            "\"Al Adams\",\"\",\"Quincy MA 02169\"\r\n"
            "\"Bo Baker\",\"\",\"Salem OR 97301\"\r\n"
            "\"Cy Clark\",\"3 Ash Rd, Apt 4\",\"Denver CO 80201\"\r\n"
            "\"Di \"\"Dot\"\" Dunn\",\"4 Elm St\",\"Reno NV 89501\"\r\n"
            "\"Name\",\"Street\",\"City\"\r\n");
}

// A program told to write code page 437: a UTF-8 file read in, written out
// as the PC's bytes; vCards stay UTF-8.
TEST_F(ExchangeChoicesTest, TheTextEncodingTheProgramWasToldReachesWritingOut) {
  MakeNames();
  // The literal breaks before the e because a hex escape takes in every hex digit that follows:
  // \x9Fe would be read as one escape.
  MakeFile("people.csv",
           "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m,Stra\xC3\x9F"
           "e 1\n");
  program.SetTextEncoding(pc::TextEncoding::kCp437);
  Run(Start() + Retrieve("NAMES.KIV") + Keys("A") + Keys("R") + Text("PEOPLE.CSV") + Enter() + Keys("A") +
      Enter() + Text("12  ") + Enter() + Then([&] { EXPECT_TRUE(Shows(21, 13, "READ NAMES COMPLETED")); }) +
      Keys("W") + Text("OUT.CSV") + Enter() + Enter() + Enter() + Text("12   ") + Enter() + Enter() +
      Then([&] { EXPECT_TRUE(Shows(21, 13, "WRITE NAMES COMPLETED")); }) + Keys("W") + Text("OUT.VCF") +
      Enter() + Keys("V") + Enter() + Enter() + Enter() +
      Then([&] { EXPECT_TRUE(Shows(21, 13, "WRITE NAMES COMPLETED")); }));
  // Each two-byte UTF-8 letter is now one byte, C3 AB becoming 89 for example. The name sorts
  // between ADAMS and BAKER, so its accented A is ordered as a plain A.
  EXPECT_EQ(FileOnDisk("OUT.CSV"),
            "\"Al Adams\",\"\"\r\n\"Zo\x89 \x8Fngstr\x94m\",\"Stra\xE1"
            "e 1\"\r\n\"Bo Baker\",\"\"\r\n");
  const std::string cards = FileOnDisk("OUT.VCF");
  EXPECT_NE(cards.find("\r\nFN:Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m\r\n"), std::string::npos) << cards;
  EXPECT_NE(cards.find("\r\nADR:;;Stra\xC3\x9F"
                       "e 1;;;;\r\n"),
            std::string::npos)
      << cards;
}

// PgDn takes the editor's start line to 2. Once both names have moved out, NameCount is 0 and the
// start line must return to 0, or it would point past the index.
TEST_F(ExchangeChoicesTest, MovingEveryNameOutLeavesTheEditorNoLineBeyondTheNames) {
  MakeNames();
  Run(Start() + Retrieve("NAMES.KIV") + Keys("E") + PgDn() + Esc() +
      Then([&] { EXPECT_EQ(program.EditStartLine, 2); }) + Keys("A") + Keys("W") + Text("MOVED.KIV") +
      Enter() + Keys("K") + Enter() + Enter() + Keys("Y") + Enter());
  EXPECT_TRUE(Shows(21, 13, "WRITE NAMES COMPLETED"));
  EXPECT_EQ(program.index()->NameCount, 0);
  EXPECT_EQ(program.EditStartLine, 0);
  // Three blocks of 256 bytes: one for the index and one for each of the two names.
  EXPECT_EQ(FileOnDisk("MOVED.KIV").size(), 3u * 256);
}

}  // namespace
}  // namespace orvanel
