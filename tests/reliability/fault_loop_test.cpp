#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "pc/error_numbers.h"
#include "reliability/session.h"
#include "reliability/user_work.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;

// The disk errors a user meets, each failing one operation or every
// operation from one on (a disk gone away).
constexpr int kErrors[] = {pc::err::kDiskFull, pc::err::kDiskMedia, pc::err::kPermissionDenied,
                           pc::err::kDiskNotReady};

// The fewest disk operations each piece of work does, untouched: the loop
// fails each of them with each error, so a work that stops reaching the
// disk (a script gone wrong, a step skipped) fails the floor.
int Floor(const std::string& work) {
  static const std::map<std::string, int> kFloors = {
      {"create, add three names, store", 12},
      {"add two names to a stored file", 12},
      {"edit a ZIP and an address, store", 12},
      {"give a name another sort name and ZIP, store", 16},
      {"delete two names, store", 12},
      {"retrieve a file marked bad, store", 10},
      {"fix an index gone out of order", 12},
      {"fix the index", 10},
      {"read names in, store", 16},
      {"read names in over several pieces, store", 36},
      {"write every name out with DELETE AFTER, store", 70},
      {"rename the loaded file, store", 12},
      {"delete a file", 6},
      {"turn the beeps off", 8},
      {"print labels", 6},
      {"print form letters", 8},
      {"print the quick manual", 3},
  };
  return kFloors.at(work);
}

// The box the last failure shows: the error's own, except where the program
// tells a failure by what it was doing. The free-space query reports any
// failure as a drive not ready.
bool ShowsExpectedBox(const UserWork& work, pc::FaultyDisk::Op op, int error, int box) {
  if (work.failure_box != 0) return box == work.failure_box;
  if (work.printing_box != 0 && box == work.printing_box) return true;
  if (op == pc::FaultyDisk::Op::kFreeSpace) return box == ErrorBoxFor(pc::err::kDiskNotReady);
  return box == ErrorBoxFor(error);
}

// After the user's keys: Esc until back at the menu whatever was open (a
// held error box, the editor, a set-up, the print prompt), then S.
KeyScript Recovery() { return Esc() + Esc() + Esc() + Esc() + Keys("S"); }

class FaultLoopTest : public ::testing::TestWithParam<size_t> {
 protected:
  const UserWork& Work() {
    static const std::vector<UserWork> works = UserWorks();
    return works[GetParam()];
  }

  // What one run saw.
  struct Seen {
    bool fired = false;
    pc::FaultyDisk::Op last_op = pc::FaultyDisk::Op::kOpen;  // the last that failed
    std::vector<std::string> contents_at_fault;              // the live names at the first
    size_t pending_at_fault = 0;                             // the user's keys still to come at the last
    int flushed_at_fault = 0;
    bool at_marker = false;
    int box_at_marker = 0;
    int flushed_at_marker = 0;
    int operations_at_marker = 0;  // disk operations of the user's keys
    FileState state_after_store = FileState::kNone;
    int box_after_store = 0;
    Session::Outcome outcome = Session::Outcome::kWaiting;
  };
  std::optional<FilesNow> arranged_;  // the files as the work found them
  int operations_at_start_ = 0;       // disk operations of start-up

  // The work with the nth disk operation (of any kind) failing with error,
  // once or from then on; the faults cleared once the user's keys are
  // done with, and the recovery keys after.
  Seen RunPoint(Session& s, int n, int error, bool and_after) {
    Seen seen;
    const UserWork& work = Work();
    if (work.arrange) work.arrange(s);
    arranged_ = FilesNow::Of(s, work);
    s.NewProgram();
    const KeyScript tail = Then([&] {
                             seen.at_marker = true;
                             seen.box_at_marker = s.program().console().MessageAreaScreen;
                             seen.flushed_at_marker = s.keyboard().Flushed();
                             seen.operations_at_marker = s.disk().Total() - operations_at_start_;
                             s.disk().ClearFaults();
                           }) +
                           Recovery() + Then([&] {
                             seen.state_after_store = s.program().names()->FileState;
                             seen.box_after_store = s.program().console().MessageAreaScreen;
                           });
    s.disk().on_failure = [&](pc::FaultyDisk::Op op, int) {
      if (!seen.fired) seen.contents_at_fault = LiveContentsOf(s, work.files);
      seen.fired = true;
      // The keys still to come at the last failure, the one whose box is
      // up at the end: the user typed them on before it came up.
      seen.last_op = op;
      seen.pending_at_fault = s.keyboard().Waiting() - tail.steps.size();
      seen.flushed_at_fault = s.keyboard().Flushed();
      s.keyboard().MarkWaitingAhead();
    };
    // Counted from the menu on: start-up is no part of the work.
    const KeyScript arm = Then([this, &s, n, error, and_after] {
      operations_at_start_ = s.disk().Total();
      if (n > 0) s.disk().FailNthOfAny(n, error, and_after);
    });
    seen.outcome = s.Run(PastTitle() + arm + work.keys + tail);
    s.disk().on_failure = nullptr;
    return seen;
  }
};

TEST_P(FaultLoopTest, EveryDiskOperationFailsWithEveryError) {
  const UserWork& work = Work();

  // Untouched: the work does what it is for, and sets the number of points.
  int operations = 0;
  std::optional<FilesNow> untouched;
  {
    Session s;
    Seen seen = RunPoint(s, 0, 0, false);
    operations = seen.operations_at_marker;
    ASSERT_FALSE(seen.fired);
    ASSERT_EQ(seen.outcome, Session::Outcome::kWaiting);
    ASSERT_TRUE(seen.at_marker);
    untouched = FilesNow::Of(s, work);
    EXPECT_EQ(LiveNamesOf(s, work.files), work.names_after);
    const std::string loaded = LoadedFile(s);
    if (work.stored_after) {
      EXPECT_EQ(seen.state_after_store, FileState::kStored);
      EXPECT_EQ(StoredIndexProblem(s.Bytes(loaded)), "");
    }
    for (const std::string& file : work.whole_files) EXPECT_FALSE(arranged_->Same(file, s)) << file;
    ASSERT_NO_FATAL_FAILURE(ExpectEachReloads(s, work, *arranged_, work.stored_after ? loaded : ""));
  }

  int points = 0;
  int unreported = 0;  // faults that made no difference
  for (int error : kErrors) {
    for (bool and_after : {false, true}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "operation " << n << " fails with " << error
                                          << (and_after ? " from then on" : " once"));
        Session s;
        Seen seen = RunPoint(s, n, error, and_after);
        if (!seen.fired) break;
        ++points;

        // The program still runs, with the error's box up when it next
        // asks for a key, and every key typed on meanwhile thrown away. A
        // fault it does not report (a file only read, closed after its
        // reading) must make no difference at all: the work goes on and
        // leaves every file as it does untouched.
        ASSERT_EQ(seen.outcome, Session::Outcome::kWaiting) << "the program ended";
        ASSERT_TRUE(seen.at_marker) << "the program did not come back for keys";
        if (!ShowsExpectedBox(work, seen.last_op, error, seen.box_at_marker) &&
            seen.flushed_at_marker == seen.flushed_at_fault) {
          ++unreported;
          for (const auto& [file, bytes] : untouched->bytes)
            EXPECT_TRUE(untouched->Same(file, s))
                << "box " << seen.box_at_marker << " is up, not the error's, and " << file
                << " is not as the work leaves it";
          if (HasFailure()) return;
          continue;
        }
        EXPECT_TRUE(ShowsExpectedBox(work, seen.last_op, error, seen.box_at_marker))
            << "box " << seen.box_at_marker << " is up, not the error's";
        EXPECT_EQ(static_cast<size_t>(seen.flushed_at_marker - seen.flushed_at_fault), seen.pending_at_fault)
            << "keys typed after the fault reached the program";

        // No name acknowledged before the fault is lost, and nothing typed
        // after it reached a name.
        EXPECT_EQ(LiveContentsOf(s, work.files), seen.contents_at_fault);
        ExpectWholeFiles(s, work, *arranged_, *untouched);

        // The fault cleared, S stores what is loaded.
        const std::string loaded = LoadedFile(s);
        if (!loaded.empty()) {
          EXPECT_EQ(seen.state_after_store, FileState::kStored);
          EXPECT_EQ(seen.box_after_store, screen::kIndexStored);
          EXPECT_EQ(StoredIndexProblem(s.Bytes(loaded)), "");
        }
        ASSERT_NO_FATAL_FAILURE(ExpectEachReloads(s, work, *arranged_, loaded));
        if (HasFailure()) return;
      }
    }
  }
  std::cout << "[ points   ] " << work.name << ": " << points << " points (" << operations
            << " disk operations, each failed with " << std::size(kErrors)
            << " errors, once and from then on; " << unreported << " of them unreported and harmless)\n";
  RecordProperty("points", points);
  EXPECT_EQ(points, operations * static_cast<int>(std::size(kErrors)) * 2);
  EXPECT_GE(operations, Floor(work.name)) << "the work reaches the disk less often than it did";
}

// C names a file that is there, but its open for the existence test fails:
// the name is not free, and the names in the file are not written over by
// the names typed next.
TEST(CreateOverAFileTest, AFileThatCannotBeOpenedJustNowIsNotTakenForANewOne) {
  for (int error : kErrors) {
    SCOPED_TRACE(error);
    Session s;
    s.Write("NAMES.KIV", StoredFileBytes());
    const std::string before = s.Bytes("NAMES.KIV");
    s.NewProgram();
    // The space query, then the open that finds the file.
    s.Run(PastTitle() + Keys("C") + Text("NAMES.KIV") + Then([&] { s.disk().FailNthOfAny(2, error); }) +
          Enter() + Then([&] {
            EXPECT_EQ(s.program().console().MessageAreaScreen, ErrorBoxFor(error));
            EXPECT_EQ(s.program().names()->FileState, FileState::kNone);
          }) +
          Name({"Typed Over"}) + Esc() + Esc());
    EXPECT_EQ(s.Scan("NAMES.KIV").LiveNames(), StoredNames());
    EXPECT_TRUE(s.Bytes("NAMES.KIV") == before) << "the file was changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Works, FaultLoopTest, ::testing::Range<size_t>(0, UserWorks().size()), WorkTestName);

}  // namespace
}  // namespace orvanel
