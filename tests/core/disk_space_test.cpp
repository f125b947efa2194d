/*
 * Checks DiskSpace against the real file system, against drives that cannot be read and against a
 * fake disk that reports chosen figures. Byte counts above 4294967295 are expected to stop at that
 * number, so expected values are capped in the same way before they are compared. Failures show
 * both in the returned status and in ErrFlag, and the two numbers can differ.
 */
#include "core/disk_space.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "pc/headless/headless_machine.h"

namespace orvanel {
namespace {

// A disk whose drive A reports whatever it is told.
class BigDisk final : public pc::Disk {
 public:
  // Set by a test before the call; FreeSpace hands both figures back unchanged.
  uint64_t free_bytes = 0;
  uint64_t total_bytes = 0;
  char asked = 0;
  // Apart from FreeSpace, the operations of this disk fail with an error number, so DiskSpace has
  // to get its answer from FreeSpace alone.
  int Open(std::string_view, pc::OpenMode, pc::FileId*) override { return 53; }
  int Close(pc::FileId) override { return 52; }
  int ReadAt(pc::FileId, uint64_t, std::span<uint8_t>, size_t*) override { return 52; }
  int WriteAt(pc::FileId, uint64_t, std::span<const uint8_t>) override { return 52; }
  int Length(pc::FileId, uint64_t*) override { return 52; }
  int Sync(pc::FileId) override { return 52; }
  int Rename(std::string_view, std::string_view) override { return 53; }
  int Remove(std::string_view) override { return 53; }
  int FreeSpace(char drive, uint64_t* f, uint64_t* t) override {
    asked = drive;
    *f = free_bytes;
    *t = total_bytes;
    return 0;
  }
  int List(char, std::vector<pc::DirEntry>*) override { return 71; }
};

TEST(DiskSpaceTest, AgreesWithTheFileSystem) {
  pc::HeadlessMachine m;
  ErrorState errors{m.video};
  DiskSpaceResult result = DiskSpace(m.disk, errors, "a:names");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(errors.ErrFlag, 0);
  struct statvfs fs {};
  ASSERT_EQ(statvfs(m.dir().c_str(), &fs), 0);
  // f_bavail counts units of f_frsize bytes, so the product is in bytes.
  uint64_t expected = std::min<uint64_t>(uint64_t(fs.f_bavail) * fs.f_frsize, 4294967295u);
  // Other programs write meanwhile: within a few blocks.
  EXPECT_NEAR(static_cast<double>(result.free_bytes), static_cast<double>(expected), 64.0 * static_cast<double>(fs.f_frsize));
  EXPECT_GE(result.total_bytes, result.free_bytes);

  // df agrees too.
  std::string command = "df -B1 --output=avail '" + m.dir() + "' | tail -1";
  // The pointer closes the pipe with pclose even when an ASSERT below returns early.
  std::unique_ptr<FILE, int (*)(FILE*)> df(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(df);
  unsigned long long df_free = 0;
  ASSERT_EQ(fscanf(df.get(), "%llu", &df_free), 1);
  EXPECT_NEAR(static_cast<double>(result.free_bytes),
              static_cast<double>(std::min<unsigned long long>(df_free, 4294967295u)), 64.0 * static_cast<double>(fs.f_frsize));
}

TEST(DiskSpaceTest, MissingOrUnknownDrivesFailWith71) {
  struct Case {
    const char* name;
    int status;
  };
  // The status tells an absent drive B (71) from the other three names (15), while ErrFlag is 71
  // for all four.
  for (Case c : {Case{"B:NAMES", 71}, Case{"Z:NAMES", 15}, Case{"", 15}, Case{"1:X", 15}}) {
    SCOPED_TRACE(c.name);
    pc::HeadlessMachine m;
    // A new ErrorState for each case, since a 71 left from the case before would hide a failure
    // that was not recorded.
    ErrorState errors{m.video};
    DiskSpaceResult result = DiskSpace(m.disk, errors, c.name);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(errors.ErrFlag, 71);
    EXPECT_EQ(result.free_bytes, 0u);
  }
  pc::HeadlessMachine m;
  std::string dir = m.MakeDrive('C');
  // The drive was there and its folder is now gone; just a nonzero status is asked for, not a
  // particular one.
  std::filesystem::remove_all(dir);
  ErrorState errors{m.video};
  EXPECT_NE(DiskSpace(m.disk, errors, "c:x").status, 0);
  EXPECT_EQ(errors.ErrFlag, 71);
}

TEST(DiskSpaceTest, BigDisksSaturateInsteadOfWrapping) {
  pc::Video video;
  ErrorState errors{video};
  BigDisk disk;
  disk.free_bytes = (uint64_t{1} << 32) + 100;  // wrapping would say 100 bytes: a full disk
  disk.total_bytes = uint64_t{1} << 40;
  DiskSpaceResult result = DiskSpace(disk, errors, "a:");
  EXPECT_EQ(disk.asked, 'A');
  EXPECT_EQ(result.free_bytes, 4294967295u);
  EXPECT_EQ(result.total_bytes, 4294967295u);
  // 35840000 bytes, far below the cap, so the count must come back exact.
  disk.free_bytes = 70000 * 512ull;  // more than 65535 sectors
  EXPECT_EQ(DiskSpace(disk, errors, "A:").free_bytes, 70000 * 512u);
  EXPECT_EQ(errors.ErrFlag, 0);
}

}  // namespace
}  // namespace orvanel
