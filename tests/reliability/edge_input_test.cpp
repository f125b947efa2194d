#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "reliability/session.h"
#include "reliability/user_work.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// Typed text that looks like the marks the file itself uses: a name that
// reads "|DEL|" or "|||||" (the end of a stored index) to the key rules, or
// begins with "|DEL|", is a name like any other. It stays live through a store, a reload, a rebuild and a
// name added after it, whose record never takes over its record.
TEST(EdgeInputTest, ANameThatLooksDeletedStaysANameWhatever) {
  const std::vector<std::string> odd = {"Ann |DEL|",  "|DEL|",    "|DEL| Smith",
                                        "Bo *|DEL|x", "Cy |||||", "Di *|||||x"};
  for (bool rebuilt : {false, true}) {
    SCOPED_TRACE(rebuilt ? "reloaded with a rebuild" : "reloaded from the stored index");
    Session s;
    s.NewProgram();
    KeyScript typing = PastTitle() + Keys("C") + Text("NAMES.KIV") + Enter();
    for (const std::string& name : odd) typing = typing + Name({name});
    s.Run(typing + Esc() + Esc() + Keys("S"));
    ASSERT_EQ(s.program().names()->FileState, FileState::kStored);
    std::vector<std::string> expected = odd;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(s.program().index()->NameCount, 6);

    // Loaded again (by the fix, rebuilt from the records), and a name added.
    s.NewProgram();
    const KeyScript load =
        rebuilt ? Keys("A") + Keys("F") + Keys("Y") + Enter() + Text("NAMES.KIV") + Enter() + Esc()
                : Retrieve("NAMES.KIV");
    s.Run(PastTitle() + load + Then([&] { EXPECT_EQ(s.program().index()->NameCount, 6); }) + Keys("E") +
          F(1) + Name({"Cid Coe"}) + Esc() + Esc() + Keys("S"));
    expected.push_back("Cid Coe");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(s.Scan("NAMES.KIV").LiveNames(), expected);
    EXPECT_EQ(s.program().index()->NameCount, 7);
    EXPECT_EQ(StoredIndexProblem(s.Bytes("NAMES.KIV")), "");
  }
}

// A key above "|DEL|" ('}' is the highest byte a field takes): the deleted
// names still sort behind every live one, so a deleted name is never shown
// or printed again and a live one never drops out of sight.
TEST(EdgeInputTest, ANameSortingAboveTheDeletedOnesKeepsThemBehindIt) {
  Session s;
  s.NewProgram();
  const KeyScript labels = Keys("M") + Repeat(Enter(), 8) + Keys("N");
  s.Run(PastTitle() + Keys("C") + Text("NAMES.KIV") + Enter() + Name({"Ann Able", "1 Gone St"}) +
        Name({"Bob }Zed", "2 Kept St"}) + Name({"Cid Cole", "3 Kept St"}) + Esc() +
        // Ann Able shows first: deleted.
        F(3) + Keys("Y") + Esc() + Then([&] { EXPECT_EQ(s.program().index()->NameCount, 2); }) + Keys("S") +
        labels);
  const std::string& printed = s.m().printer.bytes;
  EXPECT_EQ(printed.find("Gone"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Bob }Zed"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Cid Cole"), std::string::npos) << printed;

  // Loaded again: the same two names.
  s.m().printer.bytes.clear();
  s.NewProgram();
  s.Run(PastTitle() + Retrieve("NAMES.KIV") + labels);
  EXPECT_EQ(s.program().index()->NameCount, 2);
  EXPECT_EQ(s.m().printer.bytes.find("Gone"), std::string::npos) << s.m().printer.bytes;
  EXPECT_EQ(StoredIndexProblem(s.Bytes("NAMES.KIV")), "");
}

}  // namespace
}  // namespace orvanel
