#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pc/host_printer.h"
#include "printing/print_rig.h"
#include "support/scratch_mount.h"

namespace orvanel {
namespace {

using namespace orvanel::testing;
namespace fs = std::filesystem;

// People whose labels, listing entries and letters all have one length,
// in the same order alphabetically and by ZIP.
std::vector<Lines> People(int count) {
  std::vector<Lines> people;
  for (int n = 1; n <= count; ++n) {
    char name[32], street[32], town[32];
    std::snprintf(name, sizeof name, "Person %03d", n);
    std::snprintf(street, sizeof street, "%03d Main St", n);
    std::snprintf(town, sizeof town, "Town %05d", 40000 + n);
    people.push_back({name, street, town});
  }
  return people;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A printing run to a file on a disk that really fills up part way: the
// run stops with PRINTER PROBLEM, the file ends after a whole name (a label
// row, a listing entry, a letter), and once space is freed, going on at the
// prompt leaves the file holding exactly what a printer with room gets:
// every name once, none twice, none missing.
class FullDiskTest : public ::testing::Test {
 protected:
  struct Case {
    const char* what;
    int people;
    int entries;  // whole names' outputs (rows, entries, letters) in the run
    std::function<void(PrintRig&)> set_up;
    std::function<void(PrintRig&, const KeyScript&)> run;  // the keys, then the keys that go on
    KeyScript go_on;
  };

  void SetUp() override {
    disk_ = std::make_unique<ScratchMount>("tmpfs", "size=128k");
    if (!disk_->Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk_->Refusal();
  }

  // Fills the disk with a file of its own, then frees `bytes` of it.
  void FillLeaving(off_t bytes) {
    const std::string filler = disk_->PathOf("filler");
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const off_t full = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    ASSERT_GT(full, bytes);
    ASSERT_EQ(::truncate(filler.c_str(), full - bytes), 0);
  }
  void FreeAll() { ASSERT_EQ(::truncate(disk_->PathOf("filler").c_str(), 0), 0); }

  void Check(const Case& c) {
    SCOPED_TRACE(c.what);
    // What a printer with room gets.
    std::string everything;
    {
      PrintRig reference;
      reference.Load(People(c.people));
      c.set_up(reference);
      c.run(reference, KeyScript{});
      everything = reference.printer.bytes;
    }
    ASSERT_EQ(everything.size() % static_cast<size_t>(c.entries), 0u);
    const size_t entry = everything.size() / static_cast<size_t>(c.entries);

    const std::string path = disk_->PathOf("PRINTER.TXT");
    fs::remove(path);
    ASSERT_NO_FATAL_FAILURE(FillLeaving(8192));
    pc::HostPrinter printer(path);
    PrintRig r(printer);
    r.Load(People(c.people));
    c.set_up(r);
    c.run(r, Then([&] {
               EXPECT_EQ(r.console.MessageAreaScreen, 80);
               EXPECT_EQ(r.m.TextAt(20, 18, 15), "PRINTER PROBLEM");
               EXPECT_EQ(r.console.PromptAreaScreen, 28);
               const std::string got = ReadFile(path);
               EXPECT_GT(got.size(), 0u);
               EXPECT_LT(got.size(), everything.size());
               EXPECT_EQ(got.size() % entry, 0u) << "the file ends inside a name";
               EXPECT_EQ(got, everything.substr(0, got.size()));
               FreeAll();
             }) + c.go_on);
    EXPECT_EQ(ReadFile(path), everything);
  }

  std::unique_ptr<ScratchMount> disk_;
};

// Runs PrintLabels over the set-up as it stands, N, and the keys after.
void RunLabels(PrintRig& r, const KeyScript& after) {
  const bool one_across = r.labels.LabelSetup[label_entry::kAcross] == "1";
  Feed(r.m, PrintRig::Times(Enter(), one_across ? 8 : 9) + Keys("N") + after);
  r.labels.PrintLabels();
  EXPECT_EQ(r.m.keyboard.Waiting(), 0u) << "keys left over";
}

TEST_F(FullDiskTest, LabelsThreeAcrossEndAfterAWholeRowAndNGoesOn) {
  Check({"three across", 300, 100,
         [](PrintRig& r) {
           namespace e = label_entry;
           r.labels.LabelSetup[e::kLines] = "123";
           r.labels.LabelSetup[e::kAcross] = "3";
           r.labels.LabelSetup[e::kWidth] = "26";
         },
         RunLabels, Keys("N")});
}

TEST_F(FullDiskTest, AListingEndsAfterAWholeEntryAndNGoesOn) {
  Check({"listing", 300, 300, [](PrintRig& r) { r.labels.LabelSetup[label_entry::kLines] = "LISTING"; },
         RunLabels, Keys("N")});
}

TEST_F(FullDiskTest, LettersEndAfterAWholeLetterAndRThenNGoOn) {
  Check({"letters", 20, 20,
         [](PrintRig& r) {
           std::string letter = "Dear BLANK,\r\n";
           for (int line = 0; line < 10; ++line) letter += std::string(98, 'x') + "\r\n";
           std::ofstream(r.m.PathOf("LETTER.TXT"), std::ios::binary) << letter;
           r.letters.LetterSetup[letter_entry::kLines] = "1";
         },
         [](PrintRig& r, const KeyScript& after) {
           Feed(r.m, PrintRig::Times(Enter(), 4) + Text("LETTER.TXT") + Enter() + Enter() + Enter() +
                         Keys("N") + after);
           r.letters.PrintLetters();
           EXPECT_EQ(r.m.keyboard.Waiting(), 0u) << "keys left over";
         },
         Keys("R") + Keys("N")});
}

}  // namespace
}  // namespace orvanel
