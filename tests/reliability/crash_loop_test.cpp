#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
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
      {"give a name another sort name and ZIP, store", 4},
      {"delete two names, store", 5},
      {"retrieve a file marked bad, store", 3},
      {"fix an index gone out of order", 2},
      {"fix the index", 3},
      {"read names in, store", 4},
      {"read names in over several pieces, store", 20},
      {"write every name out with DELETE AFTER, store", 30},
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
  // or not made at all); false when the work finished first. `kept` gets
  // the names the program had told the user were kept when it stopped.
  bool RunToCrash(Session& s, int n, bool torn, std::set<std::string>* kept = nullptr,
                  bool before_sync = false) {
    const UserWork& work = Work();
    if (work.arrange) work.arrange(s);
    arranged_ = FilesNow::Of(s, work);
    if (kept) WatchKept(s, kept);
    s.NewProgram();
    // From the menu on: start-up is no part of the work.
    const Session::Outcome outcome =
        s.Run(PastTitle() + Then([&s, n, torn, before_sync] {
                if (before_sync) {
                  s.disk().CrashBeforeSyncOrWriteAfter(n);
                } else {
                  s.disk().CrashAfterWrites(n, torn);
                }
              }) +
              work.keys);
    s.disk().ClearFaults();
    s.on_wait = nullptr;
    return outcome == Session::Outcome::kCrashed;
  }

  // Kept: the names of the files as the work found them; those of the
  // loaded file once "Index Stored" comes up; those of the file written
  // once "WRITE NAMES COMPLETED" does. Looked at when the program next
  // waits for a key after the message came up, with nothing more written.
  void WatchKept(Session& s, std::set<std::string>* kept) {
    for (const std::string& name : LiveNamesOf(s, Work().files)) kept->insert(name);
    s.on_wait = [this, &s, kept, stored_before = false, written_before = false]() mutable {
      const std::string screen = s.m().Screen();
      const bool stored = screen.find("Index Stored") != std::string::npos;
      const bool written = screen.find("WRITE NAMES COMPLETED") != std::string::npos;
      const std::string loaded = LoadedFile(s);
      if (stored && !stored_before && !loaded.empty())
        for (const std::string& name : s.Scan(loaded).LiveNames()) kept->insert(name);
      if (written && !written_before)
        for (const std::string& file : Work().files)
          if (file != loaded)
            for (const std::string& name : s.Scan(file).LiveNames()) kept->insert(name);
      stored_before = stored;
      written_before = written;
    };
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

// Power cuts drawn at random at each crash point, beside the one that loses
// every write since each file's last sync.
constexpr int kSomeLostCuts = 4;

// The same crash points, each stopping before the next write or sync, and
// the end of the work, with the power cut too: every write since each
// file's last sync lost, then (a cut at a time) a random subset of them,
// some torn at 512 bytes. A new program still loads each file, with an
// index a full scan of the records gives (a stored index whose names are
// not all on the disk is never taken); every name the program had reported
// as kept is there; any other name is there whole or not at all: each name
// record holds what one write of the work put there whole, or what it held
// before.
TEST_P(CrashLoopTest, APowerCutAtEveryWriteKeepsWhatWasReportedKept) {
  using Loss = pc::FaultyDisk::Loss;
  const UserWork& work = Work();
  std::optional<FilesNow> untouched;
  {
    Session s;
    ASSERT_FALSE(RunToCrash(s, 1 << 30, false));
    untouched = FilesNow::Of(s, work);
  }
  // Every name record the work's files have held, whole, up to this point.
  std::set<std::string> held;
  int crash_points = 0;
  int points = 0;
  for (int n = 0;; ++n) {
    SCOPED_TRACE(::testing::Message() << "stopped after " << n << " writes");
    Session s;
    std::set<std::string> kept_set;
    // The last point: the work done, the power cut as the user leaves it.
    const bool finished = !RunToCrash(s, n, false, &kept_set, true);
    if (!finished) ++crash_points;
    for (const auto& [file, bytes] : arranged_->bytes)
      if (bytes)
        for (const std::string& content : ScanNameFile(*bytes).LiveContents()) held.insert(content);
    for (const std::string& content : LiveContentsOf(s, work.files)) held.insert(content);
    const std::vector<std::string> kept(kept_set.begin(), kept_set.end());
    const pc::FaultyDisk::Unsynced unsynced = s.disk().TakeUnsynced();
    const Session::DriveFiles crashed = s.AllFiles();

    for (int cut = 0; cut <= kSomeLostCuts; ++cut) {
      const Loss loss = cut == 0 ? Loss::kAll : Loss::kSome;
      const uint32_t seed = static_cast<uint32_t>(n * 100 + cut);
      SCOPED_TRACE(::testing::Message() << (cut == 0 ? "every unsynced write lost" : "some lost, seed ")
                                        << (cut == 0 ? "" : std::to_string(seed)));
      s.EndProgram();
      s.PutBack(crashed);
      s.disk().TakeUnsynced();
      ASSERT_EQ(s.disk().PowerCut(unsynced, loss, seed), 0);
      ++points;
      // A file the work was making, never reported kept, may have lost its
      // record 1 to the cut: no name file, its names not there, it goes.
      std::vector<std::string> name_files;
      for (const std::string& file : work.files) {
        const ScannedFile scan = s.Scan(file);
        if (scan.record_1.empty() || scan.record_1.compare(247, 7, "NAME1.1") == 0) {
          name_files.push_back(file);
        } else {
          EXPECT_FALSE(arranged_->bytes.at(file).has_value()) << file << " is no name file any more";
          std::filesystem::remove(s.m().PathOf(file));
        }
      }
      const std::vector<std::string> found = LiveNamesOf(s, name_files);
      // A name the work deletes may be gone; every other kept one is there.
      EXPECT_TRUE(Includes(found, Intersection(kept, work.names_after)))
          << "a name reported kept is gone: " << ::testing::PrintToString(found);
      for (const std::string& content : LiveContentsOf(s, work.files))
        EXPECT_EQ(held.count(content), 1u) << "a name record never written whole: " << content.substr(0, 30);
      ExpectWholeFiles(s, work, *arranged_, *untouched);
      ASSERT_NO_FATAL_FAILURE(Reopen(s));
      if (HasFailure()) return;
    }
    if (finished) break;
  }
  std::cout << "[ points   ] " << work.name << ": " << points << " power cuts (after each of " << crash_points
            << " writes and at the end, one losing all unsynced writes and " << kSomeLostCuts
            << " losing some)\n";
  RecordProperty("points", points);
  EXPECT_GE(crash_points, Floor(work.name)) << "the work writes less often than it did";
}

INSTANTIATE_TEST_SUITE_P(Works, CrashLoopTest, ::testing::Range<size_t>(0, UserWorks().size()), WorkTestName);

}  // namespace
}  // namespace orvanel
