#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "reliability/session.h"
#include "reliability/user_work.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// The fewest writes each piece of work makes, untouched: every one of them
// is a crash point.
int Floor(const std::string& work) {
  static const std::map<std::string, int> kFloors = {
      {"create, add three names, store", 5},
      {"add two names to a stored file", 3},
      {"edit a ZIP and an address, store", 5},
      {"delete two names, store", 5},
      {"retrieve a file marked bad, store", 3},
      {"fix an index gone out of order", 2},
      {"fix the index", 3},
      {"read names in, store", 4},
      {"read names in over several pieces, store", 20},
      {"write every name out with DELETE AFTER, store", 40},
      {"rename the loaded file, store", 2},
      {"delete a file", 0},
      {"turn the beeps off", 1},
      {"print labels", 0},
      {"print form letters", 0},
      {"print the quick manual", 0},
  };
  return kFloors.at(work);
}

std::vector<std::string> Intersection(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both;
}
bool Includes(const std::vector<std::string>& all, const std::vector<std::string>& part) {
  return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

class CrashLoopTest : public ::testing::TestWithParam<size_t> {
 protected:
  const UserWork& Work() {
    static const std::vector<UserWork> works = UserWorks();
    return works[GetParam()];
  }
  std::optional<FilesNow> arranged_;  // the files as the work found them

  // The work with the machine stopped after n writes (the next one torn,
  // or not made at all); false when the work finished first.
  bool RunToCrash(Session& s, int n, bool torn) {
    const UserWork& work = Work();
    if (work.arrange) work.arrange(s);
    arranged_ = FilesNow::Of(s, work);
    s.NewProgram();
    // From the menu on: start-up is no part of the work.
    const Session::Outcome outcome =
        s.Run(PastTitle() + Then([&s, n, torn] { s.disk().CrashAfterWrites(n, torn); }) + work.keys);
    s.disk().ClearFaults();
    return outcome == Session::Outcome::kCrashed;
  }

  // Each name file opened again as a new program would: it loads (its
  // stored index or one rebuilt), and the index is what a full scan of the
  // records gives, so a stored index that loads is never stale. Stored
  // again and loaded once more, it is whole.
  void Reopen(Session& s) {
    ASSERT_NO_FATAL_FAILURE(ExpectEachReloads(s, Work(), *arranged_, ""));
    for (const std::string& file : Work().files) {
      SCOPED_TRACE(file);
      if (arranged_->Same(file, s)) continue;
      const ScannedFile scan = s.Scan(file);
      if (scan.LiveNames().empty() && scan.record_1.empty()) continue;
      s.NewProgram();
      s.Run(PastTitle() + Retrieve(file) + Keys("S"));
      s.NewProgram();
      s.Run(PastTitle() + Retrieve(file));
      EXPECT_EQ(s.program().names()->FileState, FileState::kStored);
      EXPECT_EQ(IndexProblem(*s.program().index(), s.Scan(file)), "");
    }
  }
};

TEST_P(CrashLoopTest, EveryWriteIsACrashPointWholeOrTorn) {
  const UserWork& work = Work();
  std::optional<FilesNow> untouched;
  {
    Session s;
    ASSERT_FALSE(RunToCrash(s, 1 << 30, false));
    untouched = FilesNow::Of(s, work);
    EXPECT_EQ(LiveNamesOf(s, work.files), work.names_after);
  }
  // The names on disk when the machine stops before write n + 1: every one
  // of them was written, the name being written when it stopped excepted.
  std::vector<std::vector<std::string>> acknowledged;
  int points = 0;
  for (bool torn : {false, true}) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE(::testing::Message()
                   << "stopped after " << n << " writes" << (torn ? ", the next torn" : ""));
      Session s;
      if (!RunToCrash(s, n, torn)) break;
      ++points;
      if (!torn) acknowledged.push_back(LiveNamesOf(s, work.files));
      ASSERT_LT(static_cast<size_t>(n), acknowledged.size());
      const std::vector<std::string>& before = acknowledged[static_cast<size_t>(n)];
      const std::vector<std::string> found = LiveNamesOf(s, work.files);
      if (torn) {
        // The write cut in half may be the deletion of a name the work
        // deletes; every other name written before it is there.
        EXPECT_TRUE(Includes(found, Intersection(before, work.names_after)));
      } else {
        EXPECT_EQ(found, before);
      }
      ExpectWholeFiles(s, work, *arranged_, *untouched);
      ASSERT_NO_FATAL_FAILURE(Reopen(s));
      if (HasFailure()) return;
    }
  }
  const int writes = points / 2;
  std::cout << "[ points   ] " << work.name << ": " << points << " crash points (after each of " << writes
            << " writes, whole and torn)\n";
  RecordProperty("points", points);
  EXPECT_EQ(points % 2, 0);
  EXPECT_GE(writes, Floor(work.name)) << "the work writes less often than it did";
}

INSTANTIATE_TEST_SUITE_P(Works, CrashLoopTest, ::testing::Range<size_t>(0, UserWorks().size()), WorkTestName);

}  // namespace
}  // namespace orvanel
