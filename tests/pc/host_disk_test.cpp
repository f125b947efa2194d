#include "pc/host_disk.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pc/error_numbers.h"
#include "support/file_size_limit.h"

namespace orvanel::pc {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Each test gets a fresh directory; drive A: is its "drive" subdirectory, so
// a name that escaped the drive would land visibly in the directory above.
class HostDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvanel-host-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    drive_ = root_ / "drive";
    fs::create_directory(drive_);
    disk_ = std::make_unique<HostDisk>(drive_.string());
  }
  void TearDown() override {
    disk_.reset();
    fs::remove_all(root_);
  }

  static void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> NamesIn(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The whole content of a file, read through the disk.
  std::string ReadAll(std::string_view name) {
    FileId id = 0;
    EXPECT_EQ(disk_->Open(name, OpenMode::kInput, &id), 0) << name;
    std::vector<uint8_t> buffer(4096);
    size_t got = 0;
    EXPECT_EQ(disk_->ReadAt(id, 0, buffer, &got), 0);
    EXPECT_EQ(disk_->Close(id), 0);
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got)};
  }
  void WriteAll(std::string_view name, OpenMode mode, std::string_view text) {
    FileId id = 0;
    ASSERT_EQ(disk_->Open(name, mode, &id), 0) << name;
    EXPECT_EQ(disk_->WriteAt(id, 0, Bytes(text)), 0);
    EXPECT_EQ(disk_->Close(id), 0);
  }

  fs::path root_;
  fs::path drive_;
  std::unique_ptr<HostDisk> disk_;
};

TEST_F(HostDiskTest, ExistingNamesAnswerWithoutRegardToCase) {
  WriteFile(drive_ / "names.csv", "SMITH,JOHN");
  fs::create_directory(drive_ / "Sub");
  WriteFile(drive_ / "Sub" / "File.txt", "inside");

  EXPECT_EQ(ReadAll("A:NAMES.CSV"), "SMITH,JOHN");
  EXPECT_EQ(ReadAll("a:Names.Csv"), "SMITH,JOHN");
  EXPECT_EQ(ReadAll("NAMES.CSV"), "SMITH,JOHN");
  EXPECT_EQ(ReadAll("A:SUB\\FILE.TXT"), "inside");
  EXPECT_EQ(ReadAll("A:sub/file.txt"), "inside");
  EXPECT_EQ(ReadAll("A:sub/./../SUB/File.txt"), "inside");
}

TEST_F(HostDiskTest, ExactSpellingWinsOverAnotherCase) {
  WriteFile(drive_ / "NAMES", "upper");
  WriteFile(drive_ / "names", "lower");
  EXPECT_EQ(ReadAll("A:names"), "lower");
  EXPECT_EQ(ReadAll("A:NAMES"), "upper");
  // No exact match: the first in byte order, every time.
  EXPECT_EQ(ReadAll("A:Names"), "upper");
}

TEST_F(HostDiskTest, NewFilesKeepTheTypedNameInTheExistingDirectory) {
  fs::create_directory(drive_ / "Sub");
  WriteAll("A:NewFile.Txt", OpenMode::kOutput, "one");
  WriteAll("A:SUB\\Letter.TXT", OpenMode::kRandom, "two");

  EXPECT_EQ(NamesIn(drive_), (std::vector<std::string>{"NewFile.Txt", "Sub"}));
  EXPECT_EQ(ReadFile(drive_ / "Sub" / "Letter.TXT"), "two");
}

TEST_F(HostDiskTest, OutputToAnExistingNameInAnotherCaseEmptiesThatFile) {
  WriteFile(drive_ / "names.csv", "old contents");
  WriteAll("A:NAMES.CSV", OpenMode::kOutput, "new");
  EXPECT_EQ(NamesIn(drive_), std::vector<std::string>{"names.csv"});
  EXPECT_EQ(ReadFile(drive_ / "names.csv"), "new");
}

TEST_F(HostDiskTest, RefusedNamesCreateNothing) {
  fs::create_directory(drive_ / "sub");
  WriteFile(drive_ / "plain", "x");
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"", err::kBadFileName},
      {"A:", err::kBadFileName},
      {"A:sub/", err::kBadFileName},
      {"A:sub/..", err::kBadFileName},
      {"I:NAMES", err::kBadFileName},
      {"z:NAMES", err::kBadFileName},
      {"A:B:NAMES", err::kBadFileName},
      {"A:../escaped", err::kPathNotFound},
      {"A:sub/../../escaped", err::kPathNotFound},
      {"..\\escaped", err::kPathNotFound},
      {"/etc/passwd", err::kPathNotFound},
      {"A:\\escaped", err::kPathNotFound},
      {"A:nosuch/x", err::kPathNotFound},
      {"A:plain/x", err::kPathNotFound},
      {"A:sub", err::kPathAccess},
      {"B:NAMES", err::kDiskNotReady},
  };
  for (OpenMode mode : {OpenMode::kInput, OpenMode::kOutput, OpenMode::kAppend, OpenMode::kRandom}) {
    for (const Case& c : cases) {
      FileId id = -1;
      EXPECT_EQ(disk_->Open(c.name, mode, &id), c.error) << c.name << " mode " << static_cast<int>(mode);
      EXPECT_EQ(id, -1) << c.name;
    }
  }
  EXPECT_EQ(NamesIn(root_), std::vector<std::string>{"drive"});
  EXPECT_EQ(NamesIn(drive_), (std::vector<std::string>{"plain", "sub"}));
  EXPECT_EQ(NamesIn(drive_ / "sub"), std::vector<std::string>{});
}

// A file the program creates is made only where nothing answers to its
// name, and never through a link: a link in the drive to a file not yet
// made outside it would otherwise put the new file there.
TEST_F(HostDiskTest, CreateMakesOnlyNewFilesAndNeverThroughALink) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& drive, const fs::path& outside)> arrange;
    int create_error;        // kCreate
    int over_empty_error;    // kCreateOverEmpty
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}, 0, 0},
      {"a file", [](const fs::path& d, const fs::path&) { WriteFile(d / "NEW", "kept"); }, err::kFileExists,
       err::kFileExists},
      {"a file in another case", [](const fs::path& d, const fs::path&) { WriteFile(d / "new", "kept"); },
       err::kFileExists, err::kFileExists},
      {"an empty file", [](const fs::path& d, const fs::path&) { WriteFile(d / "new", ""); }, err::kFileExists, 0},
      {"a link that leads nowhere, out of the drive",
       [](const fs::path& d, const fs::path& o) { fs::create_symlink(o / "TARGET", d / "NEW"); },
       err::kFileExists, err::kFileExists},
      {"a link that leads nowhere, in another case",
       [](const fs::path& d, const fs::path& o) { fs::create_symlink(o / "TARGET", d / "new"); },
       err::kFileExists, err::kFileExists},
      {"a link to an empty file",
       [](const fs::path& d, const fs::path& o) {
         WriteFile(o / "TARGET", "");
         fs::create_symlink(o / "TARGET", d / "NEW");
       },
       err::kFileExists, err::kFileExists},
      {"a folder", [](const fs::path& d, const fs::path&) { fs::create_directory(d / "NEW"); }, err::kFileExists,
       err::kFileExists},
  };
  const fs::path outside = root_ / "outside";
  for (const Case& c : cases) {
    for (OpenMode mode : {OpenMode::kCreate, OpenMode::kCreateOverEmpty}) {
      SCOPED_TRACE(std::string(c.what) + (mode == OpenMode::kCreate ? " (create)" : " (create over empty)"));
      fs::remove_all(drive_);
      fs::remove_all(outside);
      fs::create_directory(drive_);
      fs::create_directory(outside);
      c.arrange(drive_, outside);
      const std::vector<std::string> before = NamesIn(drive_);
      const std::vector<std::string> outside_before = NamesIn(outside);
      FileId id = 0;
      const int error = disk_->Open("A:NEW", mode, &id);
      EXPECT_EQ(error, mode == OpenMode::kCreate ? c.create_error : c.over_empty_error);
      if (error == 0) {
        // Read and written anywhere.
        EXPECT_EQ(disk_->WriteAt(id, 4, Bytes("made")), 0);
        std::vector<uint8_t> back(4);
        size_t got = 0;
        EXPECT_EQ(disk_->ReadAt(id, 4, back, &got), 0);
        EXPECT_EQ(got, 4u);
        EXPECT_EQ(disk_->Close(id), 0);
        EXPECT_EQ(ReadAll("A:NEW"), std::string(4, '\0') + "made");
      } else {
        EXPECT_EQ(NamesIn(drive_), before);
        if (fs::is_regular_file(drive_ / "new") && fs::file_size(drive_ / "new") > 0) {
          EXPECT_EQ(ReadFile(drive_ / "new"), "kept");
        }
      }
      EXPECT_EQ(NamesIn(outside), outside_before);
      if (fs::exists(outside / "TARGET")) {
        EXPECT_EQ(ReadFile(outside / "TARGET"), "");
      }
    }
  }
}

TEST_F(HostDiskTest, CheckFreeSeesEveryEntryALinkIncluded) {
  WriteFile(drive_ / "names.kiv", "x");
  fs::create_directory(drive_ / "Sub");
  fs::create_symlink(root_ / "nowhere", drive_ / "DANG");
  fs::create_symlink(drive_ / "names.kiv", drive_ / "LINK");
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"A:NEW", 0},
      {"A:SUB/NEW", 0},
      {"A:NAMES.KIV", err::kFileExists},
      {"names.kiv", err::kFileExists},
      {"A:sub", err::kFileExists},
      {"A:dang", err::kFileExists},
      {"A:LINK", err::kFileExists},
      {"A:../drive/NEW", err::kPathNotFound},
      {"A:NONE/NEW", err::kPathNotFound},
      {"B:NEW", err::kDiskNotReady},
  };
  for (const Case& c : cases) EXPECT_EQ(disk_->CheckFree(c.name), c.error) << c.name;
  EXPECT_EQ(NamesIn(drive_), (std::vector<std::string>{"DANG", "LINK", "Sub", "names.kiv"}));
}

// The open file is known by what it is on the disk, under any name that
// leads to it.
TEST_F(HostDiskTest, SameFileKnowsTheOpenFileUnderEveryName) {
  WriteFile(drive_ / "SMALL.KIV", "names");
  WriteFile(drive_ / "OTHER.KIV", "names");
  fs::create_directory(drive_ / "sub");
  fs::create_symlink(drive_ / "SMALL.KIV", drive_ / "LINK");
  fs::create_symlink(drive_ / "sub", drive_ / "DIRLINK");
  ASSERT_TRUE(disk_->MapDrive('B', drive_.string()));
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:SMALL.KIV", OpenMode::kRandom, &id), 0);
  struct Case {
    const char* name;
    bool same;
    int error;
  };
  const Case cases[] = {
      {"A:SMALL.KIV", true, 0},  {"A:./SMALL.KIV", true, 0},    {"SMALL.KIV", true, 0},
      {"A:.\\small.kiv", true, 0}, {"B:SMALL.KIV", true, 0},    {"a:sub/../Small.Kiv", true, 0},
      {"A:LINK", true, 0},       {"A:DIRLINK/../SMALL.KIV", true, 0},
      {"A:OTHER.KIV", false, 0}, {"A:SUB", false, 0},           {"A:MISSING", false, err::kFileNotFound},
      {"C:SMALL.KIV", false, err::kDiskNotReady},
  };
  for (const Case& c : cases) {
    bool same = !c.same;
    EXPECT_EQ(disk_->SameFile(c.name, id, &same), c.error) << c.name;
    EXPECT_EQ(same, c.same) << c.name;
  }
  bool same = true;
  EXPECT_EQ(disk_->SameFile("A:SMALL.KIV", id + 1, &same), err::kBadFileNumber);
  EXPECT_FALSE(same);
  EXPECT_EQ(disk_->Close(id), 0);
}

TEST_F(HostDiskTest, InputOfAMissingFileIsNotFoundAndCreatesNothing) {
  FileId id = -1;
  EXPECT_EQ(disk_->Open("A:MISSING", OpenMode::kInput, &id), err::kFileNotFound);
  EXPECT_FALSE(fs::exists(drive_ / "MISSING"));
}

// In every mode, with no reader or writer at the other end: what is no file
// is refused as such (75), never as a failing device (57); a create finds
// the name taken.
TEST_F(HostDiskTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo((drive_ / "pipe").c_str(), 0644), 0);
  struct Case {
    OpenMode mode;
    int error;
  };
  const Case cases[] = {
      {OpenMode::kInput, err::kPathAccess},  {OpenMode::kOutput, err::kPathAccess},
      {OpenMode::kAppend, err::kPathAccess}, {OpenMode::kRandom, err::kPathAccess},
      {OpenMode::kCreate, err::kFileExists}, {OpenMode::kCreateOverEmpty, err::kFileExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    FileId id = -1;
    EXPECT_EQ(disk_->Open("A:PIPE", c.mode, &id), c.error);
  }
}

TEST_F(HostDiskTest, DriveMap) {
  fs::create_directory(root_ / "second");
  WriteFile(root_ / "second" / "names", "on b");
  WriteFile(root_ / "afile", "");

  FileId id = -1;
  EXPECT_EQ(disk_->Open("B:NAMES", OpenMode::kInput, &id), err::kDiskNotReady);
  ASSERT_TRUE(disk_->MapDrive('b', (root_ / "second").string()));
  EXPECT_EQ(ReadAll("B:NAMES"), "on b");
  EXPECT_EQ(ReadAll("b:names"), "on b");

  ASSERT_TRUE(disk_->MapDrive('H', (root_ / "missing").string()));
  EXPECT_EQ(disk_->Open("H:NAMES", OpenMode::kOutput, &id), err::kDiskNotReady);
  EXPECT_FALSE(fs::exists(root_ / "missing"));
  ASSERT_TRUE(disk_->MapDrive('C', (root_ / "afile").string()));
  EXPECT_EQ(disk_->Open("C:NAMES", OpenMode::kOutput, &id), err::kDiskNotReady);

  EXPECT_FALSE(disk_->MapDrive('I', root_.string()));
  EXPECT_FALSE(disk_->MapDrive(':', root_.string()));

  // A: may be moved away from the current directory; plain names stay there.
  ASSERT_TRUE(disk_->MapDrive('A', (root_ / "second").string()));
  WriteFile(drive_ / "names", "current");
  EXPECT_EQ(ReadAll("A:NAMES"), "on b");
  EXPECT_EQ(ReadAll("NAMES"), "current");
}

TEST_F(HostDiskTest, ACurrentDirectoryThatIsGoneIsNotReady) {
  HostDisk disk((root_ / "gone").string());
  FileId id = -1;
  EXPECT_EQ(disk.Open("KIV.DEF", OpenMode::kOutput, &id), err::kDiskNotReady);
  EXPECT_EQ(disk.Open("A:KIV.DEF", OpenMode::kOutput, &id), err::kDiskNotReady);
}

TEST_F(HostDiskTest, RandomAccess) {
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:RECORDS", OpenMode::kRandom, &id), 0);
  std::vector<uint8_t> first(256, 'a');
  std::vector<uint8_t> third(256, 'c');
  EXPECT_EQ(disk_->WriteAt(id, 0, first), 0);
  EXPECT_EQ(disk_->WriteAt(id, 512, third), 0);  // past the end: leaves a hole
  uint64_t length = 0;
  EXPECT_EQ(disk_->Length(id, &length), 0);
  EXPECT_EQ(length, 768u);

  std::vector<uint8_t> buffer(256);
  size_t got = 0;
  EXPECT_EQ(disk_->ReadAt(id, 256, buffer, &got), 0);
  EXPECT_EQ(got, 256u);
  EXPECT_EQ(buffer, std::vector<uint8_t>(256, 0));
  EXPECT_EQ(disk_->ReadAt(id, 700, buffer, &got), 0);
  EXPECT_EQ(got, 68u);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 68), std::vector<uint8_t>(68, 'c'));
  EXPECT_EQ(disk_->ReadAt(id, 768, buffer, &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(disk_->ReadAt(id, 5000, buffer, &got), 0);
  EXPECT_EQ(got, 0u);

  // Overwriting in place keeps the rest.
  EXPECT_EQ(disk_->WriteAt(id, 1, Bytes("XY")), 0);
  EXPECT_EQ(disk_->Sync(id), 0);
  EXPECT_EQ(disk_->Close(id), 0);
  std::string on_disk = ReadFile(drive_ / "RECORDS");
  ASSERT_EQ(on_disk.size(), 768u);
  EXPECT_EQ(on_disk.substr(0, 4), "aXYa");

  // Random mode opens an existing file without emptying it.
  ASSERT_EQ(disk_->Open("A:records", OpenMode::kRandom, &id), 0);
  EXPECT_EQ(disk_->Length(id, &length), 0);
  EXPECT_EQ(length, 768u);
  EXPECT_EQ(disk_->Close(id), 0);
}

TEST_F(HostDiskTest, EveryWriteReachesTheFileAtOnce) {
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:NAMES", OpenMode::kRandom, &id), 0);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("first")), 0);
  EXPECT_EQ(ReadFile(drive_ / "NAMES"), "first");
  EXPECT_EQ(disk_->Close(id), 0);
}

TEST_F(HostDiskTest, AppendWritesAtTheEndWhateverTheOffset) {
  WriteAll("A:LOG", OpenMode::kOutput, "abc");
  FileId id = 0;
  ASSERT_EQ(disk_->Open("A:log", OpenMode::kAppend, &id), 0);
  EXPECT_EQ(disk_->WriteAt(id, 0, Bytes("de")), 0);
  EXPECT_EQ(disk_->WriteAt(id, 1, Bytes("f")), 0);
  EXPECT_EQ(disk_->Close(id), 0);
  EXPECT_EQ(ReadFile(drive_ / "LOG"), "abcdef");

  WriteAll("A:NEWLOG", OpenMode::kAppend, "created");
  EXPECT_EQ(ReadFile(drive_ / "NEWLOG"), "created");
}

TEST_F(HostDiskTest, OutputEmptiesAnExistingFile) {
  WriteFile(drive_ / "OUT", "a long old content");
  WriteAll("A:OUT", OpenMode::kOutput, "new");
  EXPECT_EQ(ReadFile(drive_ / "OUT"), "new");
}

TEST_F(HostDiskTest, WrongModeAndUnknownFile) {
  WriteFile(drive_ / "IN", "data");
  FileId input = 0, output = 0, append = 0;
  ASSERT_EQ(disk_->Open("A:IN", OpenMode::kInput, &input), 0);
  ASSERT_EQ(disk_->Open("A:OUT", OpenMode::kOutput, &output), 0);
  ASSERT_EQ(disk_->Open("A:APP", OpenMode::kAppend, &append), 0);
  EXPECT_NE(input, output);
  std::vector<uint8_t> buffer(4);
  size_t got = 99;
  EXPECT_EQ(disk_->WriteAt(input, 0, Bytes("x")), err::kBadFileMode);
  EXPECT_EQ(disk_->ReadAt(output, 0, buffer, &got), err::kBadFileMode);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(disk_->ReadAt(append, 0, buffer, &got), err::kBadFileMode);
  EXPECT_EQ(ReadFile(drive_ / "IN"), "data");

  const FileId unknown = 9999;
  uint64_t length = 0;
  EXPECT_EQ(disk_->ReadAt(unknown, 0, buffer, &got), err::kBadFileNumber);
  EXPECT_EQ(disk_->WriteAt(unknown, 0, Bytes("x")), err::kBadFileNumber);
  EXPECT_EQ(disk_->Length(unknown, &length), err::kBadFileNumber);
  EXPECT_EQ(disk_->Sync(unknown), err::kBadFileNumber);
  EXPECT_EQ(disk_->Close(unknown), err::kBadFileNumber);

  EXPECT_EQ(disk_->Close(input), 0);
  EXPECT_EQ(disk_->Close(input), err::kBadFileNumber);
  EXPECT_EQ(disk_->ReadAt(input, 0, buffer, &got), err::kBadFileNumber);
  EXPECT_EQ(disk_->Close(output), 0);
  EXPECT_EQ(disk_->Close(append), 0);
}

TEST_F(HostDiskTest, AWriteThatFailsPartWayLeavesTheOldLength) {
  WriteAll("A:NAMES", OpenMode::kOutput, std::string(1000, 'n'));
  FileId id = 0;
  int append_error = -1, random_error = -1;
  {
    FileSizeLimit limit(1100);
    if (disk_->Open("A:NAMES", OpenMode::kAppend, &id) == 0) {
      append_error = disk_->WriteAt(id, 0, std::vector<uint8_t>(256, 'x'));
      disk_->Close(id);
    }
    if (disk_->Open("A:NAMES", OpenMode::kRandom, &id) == 0) {
      random_error = disk_->WriteAt(id, 900, std::vector<uint8_t>(256, 'y'));
      disk_->Close(id);
    }
  }

  // EFBIG, the file size limit: the disk is full for this file.
  EXPECT_EQ(append_error, err::kDiskFull);
  EXPECT_EQ(random_error, err::kDiskFull);
  std::string on_disk = ReadFile(drive_ / "NAMES");
  EXPECT_EQ(on_disk.size(), 1000u);
  EXPECT_EQ(on_disk.substr(0, 900), std::string(900, 'n'));
}

// The length a failed write gives back is the one the file had just before
// it: grown by the writes since the open, by writes through another id of
// the same file, or emptied by another open, never the length at the open.
TEST_F(HostDiskTest, AFailedWriteGivesBackTheLengthOfJustBefore) {
  FileId first = 0, second = 0;
  std::vector<int> errors;
  {
    FileSizeLimit limit(1100);
    // Grown by its own write, then a write over the limit: 700 bytes stay.
    WriteAll("A:OWN", OpenMode::kOutput, std::string(300, 'o'));
    if (disk_->Open("A:OWN", OpenMode::kRandom, &first) == 0) {
      errors.push_back(disk_->WriteAt(first, 300, std::vector<uint8_t>(400, 'p')));
      errors.push_back(disk_->WriteAt(first, 600, std::vector<uint8_t>(600, 'q')));
      // The failure left the length it gave back: a second one keeps it too.
      errors.push_back(disk_->WriteAt(first, 700, std::vector<uint8_t>(500, 'r')));
      disk_->Close(first);
    }
    // Grown through another id of the same file.
    if (disk_->Open("A:SHARED", OpenMode::kRandom, &first) == 0 &&
        disk_->Open("A:shared", OpenMode::kRandom, &second) == 0) {
      errors.push_back(disk_->WriteAt(first, 0, std::vector<uint8_t>(800, 's')));
      errors.push_back(disk_->WriteAt(second, 500, std::vector<uint8_t>(700, 't')));
      disk_->Close(first);
      disk_->Close(second);
    }
    // Emptied by another open: the failed append leaves it empty.
    WriteAll("A:EMPTIED", OpenMode::kOutput, std::string(900, 'e'));
    if (disk_->Open("A:EMPTIED", OpenMode::kAppend, &first) == 0 &&
        disk_->Open("A:EMPTIED", OpenMode::kOutput, &second) == 0) {
      errors.push_back(disk_->WriteAt(first, 0, std::vector<uint8_t>(1200, 'a')));
      disk_->Close(first);
      disk_->Close(second);
    }
  }

  EXPECT_EQ(errors, (std::vector<int>{0, err::kDiskFull, err::kDiskFull, 0, err::kDiskFull, err::kDiskFull}));
  EXPECT_EQ(ReadFile(drive_ / "OWN"), std::string(300, 'o') + std::string(300, 'p') + std::string(100, 'q'));
  EXPECT_EQ(ReadFile(drive_ / "SHARED"), std::string(500, 's') + std::string(300, 't'));
  EXPECT_EQ(ReadFile(drive_ / "EMPTIED"), "");
}

TEST(HostDiskErrno, MapsOntoTheProgramsNumbers) {
  struct Case {
    int errno_value;
    int error;
  };
  const Case cases[] = {
      {ENOENT, 53}, {EEXIST, 58},       {ENOSPC, 61}, {EDQUOT, 61},  {EACCES, 70}, {EPERM, 70},
      {EROFS, 70},  {EIO, 72},          {EINVAL, 64}, {ENOTDIR, 76}, {EISDIR, 75}, {EMFILE, 67},
      {ENFILE, 67}, {ENAMETOOLONG, 64}, {EXDEV, 57},  {EBADF, 57},   {EFBIG, 61},  {0, 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostDisk::ErrorFromErrno(c.errno_value), c.error) << "errno " << c.errno_value;
  }
}

TEST_F(HostDiskTest, AnOverlongNameIsABadFileName) {
  FileId id = -1;
  EXPECT_EQ(disk_->Open("A:" + std::string(300, 'N'), OpenMode::kOutput, &id), err::kBadFileName);
}

// Free bytes as df counts them, or -1 when df cannot be run.
long long DfAvailable(const fs::path& dir) {
  std::string command = "df -B1 --output=avail '" + dir.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char header[64] = {};
  long long available = -1;
  if (std::fgets(header, sizeof header, pipe) == nullptr || std::fscanf(pipe, "%lld", &available) != 1) {
    available = -1;
  }
  ::pclose(pipe);
  return available;
}

TEST_F(HostDiskTest, FreeSpaceAgreesWithTheHost) {
  struct statvfs before {
  }, after{};
  uint64_t free_bytes = 0, total_bytes = 0;
  ASSERT_EQ(::statvfs(drive_.c_str(), &before), 0);
  ASSERT_EQ(disk_->FreeSpace('a', &free_bytes, &total_bytes), 0);
  long long df = DfAvailable(drive_);
  ASSERT_EQ(::statvfs(drive_.c_str(), &after), 0);

  // Others write to the same file system meanwhile, and may free space as
  // well as take it between the two looks: allow what changed and a margin.
  uint64_t block = before.f_frsize;
  const uint64_t margin = 64ull << 20;
  uint64_t low = std::min(before.f_bavail, after.f_bavail) * block;
  uint64_t high = std::max(before.f_bavail, after.f_bavail) * block;
  low = low > margin ? low - margin : 0;
  high += margin;
  EXPECT_GE(free_bytes, low);
  EXPECT_LE(free_bytes, high);
  EXPECT_EQ(total_bytes, uint64_t{before.f_blocks} * block);
  if (df >= 0) {
    EXPECT_GE(static_cast<uint64_t>(df), low);
    EXPECT_LE(static_cast<uint64_t>(df), high);
  }

  EXPECT_EQ(disk_->FreeSpace('B', &free_bytes, &total_bytes), err::kDiskNotReady);
  EXPECT_EQ(disk_->FreeSpace('Z', &free_bytes, &total_bytes), err::kDiskNotReady);
  ASSERT_TRUE(disk_->MapDrive('B', (root_ / "missing").string()));
  EXPECT_EQ(disk_->FreeSpace('b', &free_bytes, &total_bytes), err::kDiskNotReady);
}

TEST_F(HostDiskTest, Rename) {
  WriteFile(drive_ / "names.csv", "names");
  WriteFile(drive_ / "other.txt", "other");
  fs::create_directory(root_ / "second");
  ASSERT_TRUE(disk_->MapDrive('B', (root_ / "second").string()));

  EXPECT_EQ(disk_->Rename("A:MISSING", "A:NEW"), err::kFileNotFound);
  EXPECT_EQ(disk_->Rename("A:NAMES.CSV", "A:other.txt"), err::kFileExists);
  EXPECT_EQ(disk_->Rename("A:NAMES.CSV", "A:OTHER.TXT"), err::kFileExists);
  EXPECT_EQ(disk_->Rename("A:names.csv", "A:NAMES.CSV"), err::kFileExists);
  EXPECT_EQ(disk_->Rename("A:NAMES.CSV", "B:NAMES.CSV"), err::kBadFileName);
  EXPECT_EQ(disk_->Rename("A:NAMES.CSV", "A:../x"), err::kPathNotFound);
  EXPECT_EQ(disk_->Rename("A:NAMES.CSV", "C:x"), err::kDiskNotReady);
  // Only a file is renamed; a link of the new name, even one to nothing,
  // is a name taken, and nothing is made where it leads.
  fs::create_directory(drive_ / "folder");
  fs::create_symlink(root_ / "outside", drive_ / "dang");
  EXPECT_EQ(disk_->Rename("A:FOLDER", "A:NEW"), err::kPathAccess);
  EXPECT_EQ(disk_->Rename("A:DANG", "A:NEW"), err::kFileNotFound);
  EXPECT_EQ(disk_->Rename("A:NAMES.CSV", "A:DANG"), err::kFileExists);
  EXPECT_FALSE(fs::exists(root_ / "outside"));
  fs::remove(drive_ / "folder");
  fs::remove(drive_ / "dang");
  EXPECT_EQ(NamesIn(drive_), (std::vector<std::string>{"names.csv", "other.txt"}));
  EXPECT_EQ(ReadFile(drive_ / "other.txt"), "other");
  EXPECT_TRUE(fs::is_empty(root_ / "second"));

  EXPECT_EQ(disk_->Rename("A:NAMES.CSV", "A:Kept.Csv"), 0);
  EXPECT_EQ(NamesIn(drive_), (std::vector<std::string>{"Kept.Csv", "other.txt"}));
  EXPECT_EQ(ReadFile(drive_ / "Kept.Csv"), "names");
  // A name without a drive is in the current directory, which is A: here.
  EXPECT_EQ(disk_->Rename("kept.csv", "A:again.csv"), 0);
  EXPECT_TRUE(fs::exists(drive_ / "again.csv"));
}

TEST_F(HostDiskTest, Remove) {
  WriteFile(drive_ / "names.csv", "names");
  fs::create_directory(drive_ / "sub");
  EXPECT_EQ(disk_->Remove("A:MISSING"), err::kFileNotFound);
  EXPECT_EQ(disk_->Remove("A:SUB"), err::kPathAccess);
  EXPECT_EQ(disk_->Remove("A:../drive/names.csv"), err::kPathNotFound);
  EXPECT_EQ(disk_->Remove("B:NAMES.CSV"), err::kDiskNotReady);
  EXPECT_TRUE(fs::exists(drive_ / "names.csv"));
  EXPECT_EQ(disk_->Remove("A:NAMES.CSV"), 0);
  EXPECT_EQ(NamesIn(drive_), std::vector<std::string>{"sub"});
}

TEST_F(HostDiskTest, ListShowsFilesAndFoldersSortedByName) {
  WriteFile(drive_ / "b.txt", "12");
  WriteFile(drive_ / "A.TXT", "1");
  WriteFile(drive_ / "c", "");
  WriteFile(drive_ / ".hidden", "xyz");
  fs::create_directory(drive_ / "adir");
  WriteFile(drive_ / "adir" / "inside", "not listed");
  fs::create_symlink(drive_ / "b.txt", drive_ / "link");
  fs::create_symlink(drive_ / "adir", drive_ / "dirlink");
  fs::create_symlink(drive_ / "nowhere", drive_ / "dangling");
  ASSERT_EQ(::mkfifo((drive_ / "fifo").c_str(), 0644), 0);

  std::vector<DirEntry> entries;
  ASSERT_EQ(disk_->List('a', &entries), 0);
  struct Seen {
    std::string name;
    uint64_t size;
    bool directory;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (const DirEntry& entry : entries) seen.push_back({entry.name, entry.size, entry.directory});
  // Names that begin with a dot are entries; the listing decides what to
  // show. "." and ".." are not, nor are a FIFO and a dangling link.
  EXPECT_EQ(seen, (std::vector<Seen>{{".hidden", 3, false},
                                     {"A.TXT", 1, false},
                                     {"adir", 0, true},
                                     {"b.txt", 2, false},
                                     {"c", 0, false},
                                     {"dirlink", 0, true},
                                     {"link", 2, false}}));

  EXPECT_EQ(disk_->List('B', &entries), err::kDiskNotReady);
  EXPECT_EQ(entries.size(), 7u);
}

// The program's names are code page 437; the host's are UTF-8. A name
// made by the program is the UTF-8 of its characters, in a folder as well.
TEST_F(HostDiskTest, NewNamesAreUtf8OnTheHost) {
  fs::create_directory(drive_ / "Sub");
  struct Case {
    const char* typed;
    OpenMode mode;
    fs::path host;  // under the drive's folder
  };
  const Case cases[] = {
      {"A:CAF\x82", OpenMode::kCreate, "CAF\xC3\xA9"},                    // CAFé
      {"A:M\x9ALLER.CSV", OpenMode::kOutput, "M\xC3\x9CLLER.CSV"},        // MÜLLER.CSV
      {"A:STRA\341E", OpenMode::kRandom, "STRAßE"},                       // STRAßE
      {"A:\xB3LINE\xFF", OpenMode::kAppend, "\xE2\x94\x82LINE\xC2\xA0"},  // │LINE and a no-break space
      {"A:SUB\\\x82t\x82.TXT", OpenMode::kCreate, fs::path("Sub") / "\xC3\xA9t\xC3\xA9.TXT"},  // été
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteAll(c.typed, c.mode, "made");
    EXPECT_EQ(ReadFile(drive_ / c.host), "made");
    // The same name finds the file again.
    EXPECT_EQ(ReadAll(c.typed), "made");
    EXPECT_EQ(disk_->CheckFree(c.typed), err::kFileExists);
  }
  EXPECT_EQ(NamesIn(drive_), (std::vector<std::string>{"CAF\xC3\xA9", "M\xC3\x9CLLER.CSV", "STRAßE", "Sub",
                                                       "\xE2\x94\x82LINE\xC2\xA0"}));
  EXPECT_EQ(NamesIn(drive_ / "Sub"), std::vector<std::string>{"\xC3\xA9t\xC3\xA9.TXT"});
}

// An accented letter the code page has in both cases answers in either;
// one it has in one case only, and every sign, answers only as it is.
TEST_F(HostDiskTest, AccentedNamesAnswerInEitherCase) {
  WriteFile(drive_ / "m\xC3\xBCller.csv", "m\xC3\xBCller");     // müller.csv
  WriteFile(drive_ / "CAF\xC3\x89", "CAFÉ");                    // CAFÉ
  WriteFile(drive_ / "ñandú", "ñandú");                         // ñandú
  WriteFile(drive_ / "straße", "straße");                       // straße
  WriteFile(drive_ / "Mu\xCC\x88nster", "decomposed");          // Münster, u and a combining diaeresis
  WriteFile(drive_ / "\xE6\x97\xA5\xE6\x9C\xAC.txt", "nihon");  // 日本.txt
  WriteFile(drive_ / "caf\xE9.old", "latin-1");                 // not UTF-8
  fs::create_directory(drive_ / "\xC3\x85r");                   // År
  WriteFile(drive_ / "\xC3\x85r" / "æble", "inside");           // År/æble
  struct Case {
    const char* typed;
    const char* content;  // nullptr: no such file
  };
  const Case cases[] = {
      {"A:M\x9ALLER.CSV", "m\xC3\xBCller"},  // MÜLLER.CSV
      {"A:m\x81ller.csv", "m\xC3\xBCller"},  // müller.csv, the exact spelling
      {"a:M\x81LLER.csv", "m\xC3\xBCller"},
      {"A:MULLER.CSV", nullptr},  // a u is not a ü
      {"A:M?LLER.CSV", nullptr},
      {"A:caf\x82", "CAFÉ"},  // café
      {"A:CAF\x90", "CAFÉ"},
      {"A:\245AND\243", "ñandú"},  // ÑANDú: ú has no capital here
      {"A:\245ANDU", nullptr},
      {"A:STRA\341E", "straße"},  // ß is its own capital
      {"A:M\x9ANSTER", "decomposed"},
      {"A:??.TXT", nullptr},  // the listing's "?" is no character
      {"A:CAF?.OLD", nullptr},
      {"A:caf\xE9.old", nullptr},      // the byte as code page 437 is Θ
      {"A:\x8FR\\\222BLE", "inside"},  // ÅR\ÆBLE
      {"A:\x86r/\221ble", "inside"},   // år/æble
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FileId id = -1;
    const int error = disk_->Open(c.typed, OpenMode::kInput, &id);
    if (c.content == nullptr) {
      EXPECT_EQ(error, err::kFileNotFound);
      EXPECT_EQ(disk_->CheckFree(c.typed), 0);
      continue;
    }
    ASSERT_EQ(error, 0);
    EXPECT_EQ(disk_->Close(id), 0);
    EXPECT_EQ(ReadAll(c.typed), c.content);
    // A name in another case is a name taken: nothing is made beside it.
    EXPECT_EQ(disk_->CheckFree(c.typed), err::kFileExists);
    EXPECT_EQ(disk_->Open(c.typed, OpenMode::kCreate, &id), err::kFileExists);
  }
  // A rename finds the old name in any case and refuses a new one that
  // differs only in case from a file there.
  EXPECT_EQ(disk_->Rename("A:CAF\x82", "A:M\x9ALLER.CSV"), err::kFileExists);
  EXPECT_EQ(disk_->Rename("A:CAF\x82", "A:CR\x88ME"), 0);  // CRêME
  EXPECT_EQ(ReadFile(drive_ / "CR\xC3\xAAME"), "CAFÉ");
  EXPECT_EQ(disk_->Remove("A:M\x9ALLER.CSV"), 0);
  EXPECT_FALSE(fs::exists(drive_ / "m\xC3\xBCller.csv"));
}

// List gives every host name in code page 437, so that the listing shows
// one character a cell and never a control.
TEST_F(HostDiskTest, ListShowsHostNamesInCodePage437) {
  struct Case {
    const char* host;
    const char* shown;
  };
  const Case cases[] = {
      {"m\xC3\xBCller.csv", "m\x81ller.csv"},      // müller.csv
      {"CAF\xC3\x89", "CAF\x90"},                  // CAFÉ
      {"│box", "\263box"},                         // │box
      {"Mu\xCC\x88nster", "M\x81nster"},           // a letter and a combining accent: one letter
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},  // 日本: not in the code page
      {"S\xC3\xB8ren", "S?ren"},                   // ø
      {"emoji\xF0\x9F\x98\x80", "emoji?"},
      {"line\nfeed", "line?feed"},
      {"tab\there", "tab?here"},
      {"esc\x1b[2J", "esc?[2J"},
      {"del\x7F", "del?"},
      {"c1\xC2\x85x", "c1?x"},      // U+0085, a C1 control
      {"caf\xE9.old", "caf?.old"},  // Latin-1, not UTF-8
      {"\xFF\xFE", "??"},
      {"cut\xC3", "cut?"},              // a sequence cut short
      {"over\xC0\xAF", "over??"},       // an overlong "/"
      {"surr\xED\xA0\x80", "surr???"},  // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    fs::remove_all(drive_);
    fs::create_directory(drive_);
    WriteFile(drive_ / c.host, "abc");
    std::vector<DirEntry> entries;
    ASSERT_EQ(disk_->List('A', &entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, c.shown);
    EXPECT_EQ(entries[0].size, 3u);
  }
  // A folder's name is shown the same way.
  fs::remove_all(drive_);
  fs::create_directory(drive_);
  fs::create_directory(drive_ / "\xC3\x85r\n");
  std::vector<DirEntry> entries;
  ASSERT_EQ(disk_->List('A', &entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "\x8Fr?");
  EXPECT_TRUE(entries[0].directory);
}

TEST_F(HostDiskTest, RenameOverReplacesInOneStep) {
  WriteFile(drive_ / "KIV.NEW", "new");
  WriteFile(drive_ / "kiv.def", "old");
  fs::create_directory(root_ / "second");
  ASSERT_TRUE(disk_->MapDrive('B', (root_ / "second").string()));

  EXPECT_EQ(disk_->RenameOver("A:KIV.NEW", "B:KIV.DEF"), err::kBadFileName);
  EXPECT_EQ(disk_->RenameOver("A:MISSING", "A:KIV.DEF"), err::kFileNotFound);
  EXPECT_EQ(disk_->RenameOver("A:KIV.NEW", "A:../KIV.DEF"), err::kPathNotFound);
  EXPECT_EQ(ReadFile(drive_ / "kiv.def"), "old");

  // The existing file answers to its name in any case and keeps its spelling.
  EXPECT_EQ(disk_->RenameOver("KIV.NEW", "KIV.DEF"), 0);
  EXPECT_EQ(NamesIn(drive_), std::vector<std::string>{"kiv.def"});
  EXPECT_EQ(ReadFile(drive_ / "kiv.def"), "new");
  // With nothing to replace it is a plain rename.
  EXPECT_EQ(disk_->RenameOver("A:KIV.DEF", "A:OTHER"), 0);
  EXPECT_EQ(NamesIn(drive_), std::vector<std::string>{"OTHER"});
}

// The new file takes the permissions of the one it replaces: a file made
// read-only stays read-only.
TEST_F(HostDiskTest, RenameOverKeepsTheModeOfTheFileReplaced) {
  for (fs::perms mode : {fs::perms(0444), fs::perms(0600), fs::perms(0664)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WriteFile(drive_ / "KIV.DEF", "old");
    fs::permissions(drive_ / "KIV.DEF", mode);
    WriteAll("A:KIV.NEW", OpenMode::kCreate, "new");
    EXPECT_EQ(disk_->RenameOver("A:KIV.NEW", "A:KIV.DEF"), 0);
    EXPECT_EQ(ReadFile(drive_ / "KIV.DEF"), "new");
    EXPECT_EQ(fs::status(drive_ / "KIV.DEF").permissions(), mode);
    fs::permissions(drive_ / "KIV.DEF", fs::perms(0644));
    fs::remove(drive_ / "KIV.DEF");
  }
}

}  // namespace
}  // namespace orvanel::pc
