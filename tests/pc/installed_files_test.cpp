#include "pc/installed_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orvanel::pc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalled = "ORVANEL QUICK MANUAL - Version @VER\r\nPRIMARY MENU\r\n";
constexpr const char* kOwn = "my own notes\n";

void WriteFile(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> NamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch root with an empty working directory "work" and two data
// directories: "first" (empty unless a case fills it) and "second" (with a
// manual).
class QuickManualCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvanel-installed-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* dir : {"work", "first", "second"}) fs::create_directory(root_ / dir);
    WriteFile(root_ / "second" / "KIVQUICK.MAN", kInstalled);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::vector<std::string> DataDirs() const {
    return {(root_ / "missing").string(), (root_ / "first").string(), (root_ / "second").string()};
  }
  fs::path Work() const { return root_ / "work"; }

  fs::path root_;
};

TEST_F(QuickManualCopy, ADirectoryWithoutOneGetsTheFirstInstalledManual) {
  // The first data directory that holds a manual counts; one without it,
  // or holding a directory of that name, is passed over.
  fs::create_directory(root_ / "first" / "KIVQUICK.MAN");
  EXPECT_EQ(ProvideQuickManual(DataDirs(), Work().string()), (root_ / "second").string());
  EXPECT_EQ(ReadFile(Work() / "KIVQUICK.MAN"), kInstalled);
  EXPECT_EQ(NamesIn(Work()), std::vector<std::string>{"KIVQUICK.MAN"});
  struct stat st;
  ASSERT_EQ(::stat((Work() / "KIVQUICK.MAN").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IRGRP) << "the copy is as readable as the program's other files";

  fs::remove(root_ / "first" / "KIVQUICK.MAN");
  WriteFile(root_ / "first" / "KIVQUICK.MAN", "newer\r\n");
  EXPECT_EQ(ProvideQuickManual(DataDirs(), Work().string()), "") << "a second start copies nothing";
  EXPECT_EQ(ReadFile(Work() / "KIVQUICK.MAN"), kInstalled);
}

TEST_F(QuickManualCopy, WhatTheDirectoryHoldsUnderTheNameIsKept) {
  struct Case {
    const char* name;
    const char* own_name;  // the file the directory holds, written with kOwn
    bool link = false;     // a symbolic link of KIVQUICK.MAN to own_name instead
  };
  const Case cases[] = {
      {"its own manual", "KIVQUICK.MAN"},
      {"its own manual in small letters, as the program finds it", "kivquick.man"},
      {"a link to a file that is not there", "elsewhere", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Work());
    fs::create_directory(Work());
    if (c.link) {
      fs::create_symlink(root_ / c.own_name, Work() / "KIVQUICK.MAN");
    } else {
      WriteFile(Work() / c.own_name, kOwn);
    }
    std::vector<std::string> before = NamesIn(Work());

    EXPECT_EQ(ProvideQuickManual(DataDirs(), Work().string()), "");
    EXPECT_EQ(NamesIn(Work()), before);
    if (c.link) {
      EXPECT_FALSE(fs::exists(root_ / c.own_name)) << "written through the link";
    } else {
      EXPECT_EQ(ReadFile(Work() / c.own_name), kOwn);
    }
  }
}

TEST_F(QuickManualCopy, NothingIsLeftWhenTheManualCannotBeHad) {
  // No data directory with a manual; then one whose manual cannot be read
  // (a FIFO: the copy must neither block nor leave an empty manual behind).
  EXPECT_EQ(ProvideQuickManual({(root_ / "first").string()}, Work().string()), "");
  EXPECT_TRUE(NamesIn(Work()).empty());
  ASSERT_EQ(::mkfifo((root_ / "first" / "KIVQUICK.MAN").c_str(), 0644), 0);
  EXPECT_EQ(ProvideQuickManual({(root_ / "first").string()}, Work().string()), "");
  EXPECT_TRUE(NamesIn(Work()).empty());
  EXPECT_EQ(ProvideQuickManual(DataDirs(), (root_ / "no such directory").string()), "");
}

TEST(InstalledDataDirs, BesideTheProgramFirstThenWhereConfigured) {
  fs::path program = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(
      InstalledDataDirs("../share/orvanel", "/usr/share/orvanel"),
      (std::vector<std::string>{program.parent_path().string() + "/../share/orvanel", "/usr/share/orvanel"}));
}

}  // namespace
}  // namespace orvanel::pc
