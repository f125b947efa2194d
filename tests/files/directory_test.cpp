/*
 * Checks how directory entries become listing text, first one entry at a time and then as whole
 * screens of lines. ListingEntry pads an entry to whole places, and ListingLines packs those
 * entries between a drive heading and a free-bytes line. The second test builds its expected rows
 * with ListingEntry, so it proves only the packing and leaves the padding to the first.
 */
#include "files/directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanel {
namespace {

// The 10 shows up in no expected text: name and folder flag alone decide an entry.
pc::DirEntry File(std::string name) { return pc::DirEntry{std::move(name), 10, false}; }
pc::DirEntry Folder(std::string name) { return pc::DirEntry{std::move(name), 0, true}; }

TEST(ListingEntryTest, NameExtensionAndMark) {
  struct Case {
    pc::DirEntry entry;
    std::string text;
  };
  const Case cases[] = {
      {File("NAMES.KIV"), "NAMES   .KIV      "},
      {File("README"), "README            "},
      {File("ABCDEFGH.TXT"), "ABCDEFGH.TXT      "},
      {File("a.b"), "a       .b        "},
      {File("TRAIL."), "TRAIL   .         "},
      {Folder("OLD"), "OLD         <DIR> "},
      {Folder("LETTERS.90"), "LETTERS .90 <DIR> "},
      // Names beyond eight and three, or with two dots, are shown whole.
      {File("ABCDEFGHI"), "ABCDEFGHI         "},
      {File("ABCDEFGHIJKL"), "ABCDEFGHIJKL      "},
      {File("NAMES.JSON"), "NAMES.JSON        "},
      {File("names-2024.csv"), "names-2024.csv" + std::string(16, ' ') + std::string(6, ' ')},
      {File("a.tar.gz"), "a.tar.gz          "},
      {Folder("Family Letters"), "Family Letters" + std::string(16, ' ') + "<DIR> "},
      {Folder("ABCDEFGHIJKL"), "ABCDEFGHIJKL<DIR> "},
      {Folder("ABCDEFGHIJKLM"), "ABCDEFGHIJKLM" + std::string(17, ' ') + "<DIR> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    EXPECT_EQ(ListingEntry(c.entry), c.text);
    // Rows line up only if widths stay multiples of a place: a 14-character name outgrows the 12
    // columns before the mark, so it is padded to 30, and the mark's 6 make 36, two places of 18.
    EXPECT_EQ(ListingEntry(c.entry).size() % kListingPlace, 0u);
  }
}

TEST(ListingLinesTest, FourPlacesALineAndTheFreeBytes) {
  const std::vector<pc::DirEntry> entries = {
      File(".hidden"),
      File("A"),
      File("B.TXT"),
      Folder("C"),
      File("D"),
      File("E"),
      File("F"),
      Folder(".git"),
      File("G.TXT"),
      File("names-2024.csv"),
      File("a-very-long-name-for-a-file.txt"),
  };
  const std::vector<std::string> lines = ListingLines('B', entries, 123456);
  // .hidden and .git take no place, so C is followed directly by D.
  const std::vector<std::string> expected = {
      "B:\\",
      ListingEntry(File("A")) + ListingEntry(File("B.TXT")) + ListingEntry(Folder("C")) +
          ListingEntry(File("D")),
      // A name of two places does not fit after three: it begins a line.
      ListingEntry(File("E")) + ListingEntry(File("F")) + ListingEntry(File("G.TXT")),
      ListingEntry(File("names-2024.csv")),
      ListingEntry(File("a-very-long-name-for-a-file.txt")),
      " 123456 Bytes free",
  };
  EXPECT_EQ(lines, expected);
  // Four places of 18 fill the row exactly.
  EXPECT_EQ(lines[1].size(), 72u);
}

TEST(ListingLinesTest, NothingListedAndHugeDisks) {
  EXPECT_EQ(ListingLines('A', {File(".profile")}, 0), (std::vector<std::string>{"A:\\", " 0 Bytes free"}));
  // 2^40 exceeds 32 bits, so the figure stops at 2^32 - 1.
  EXPECT_EQ(ListingLines('H', {}, uint64_t{1} << 40).back(), " 4294967295 Bytes free");
  // Only a leading dot hides a name; a trailing one does not.
  EXPECT_FALSE(Listed(File(".x")));
  EXPECT_TRUE(Listed(File("x.")));
}

}  // namespace
}  // namespace orvanel
