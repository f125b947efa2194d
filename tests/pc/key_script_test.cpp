/*
 * Checks the way of a key script from file to keyboard. ReadKeyScriptFile gives a file's text or
 * the reason for refusing it, ParseKeyScript turns text into keys or names the problem and its
 * line, and KeyScriptKeyboard hands the keys out one per WaitKey. The tests take these steps
 * separately, so no case runs through all three.
 */
#include "pc/headless/key_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/headless_stop.h"

namespace orvanel::pc {
namespace {

// Takes bytes as PC character codes without decoding UTF-8, so an expected é is written "\x82".
// The cast keeps such bytes from being negative where char is signed.
std::vector<Key> Chars(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(CharKey(static_cast<uint8_t>(c)));
  return keys;
}
// The left list is taken by value, so appending to it leaves the caller's list as it was.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(KeyScriptTest, ScriptsGiveTheirKeys) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<Key> keys;
  };
  // "a<<b<<<Enter>" is read from the left: a, '<', b, '<', then the named key. A '#' starts a
  // comment just in the first column, so the indented one is typed, blanks included.
  const Case cases[] = {
      {"characters, blanks included", "R A:NAMES", Chars("R A:NAMES")},
      {"named keys in any case",
       "<Enter><esc><TAB><bs><Del><Ins>",
       {CharKey(13), CharKey(27), CharKey(9), CharKey(8), ExtKey(scan::kDel), ExtKey(scan::kIns)}},
      {"cursor keys",
       "<Home><End><Up><Down><Left><Right><PgUp><PgDn>",
       {ExtKey(scan::kHome), ExtKey(scan::kEnd), ExtKey(scan::kUp), ExtKey(scan::kDown), ExtKey(scan::kLeft),
        ExtKey(scan::kRight), ExtKey(scan::kPgUp), ExtKey(scan::kPgDn)}},
      {"function keys", "<F1><F5><F10>", {FKey(1), FKey(5), FKey(10)}},
      {"<< types <", "a<<b<<<Enter>", Chars("a<b<") + std::vector<Key>{CharKey(13)}},
      {"line ends are not keys, LF or CR LF", "AB\nC\r\nD\n", Chars("ABCD")},
      {"a comment line", "# labels for May\nM\n  # not a comment\n", Chars("M  # not a comment")},
      {"a '>' alone is a character", "a>b", Chars("a>b")},
      {"letters beyond ASCII as their code page 437 bytes", "Jos\xC3\xA9 M\xC3\xBCller",
       Chars("Jos\x82 M\x81ller")},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with text in it to show that a successful parse clears the message and does not
    // merely leave it alone.
    std::string problem = "not cleared";
    EXPECT_EQ(ParseKeyScript(c.script, &problem), c.keys);
    EXPECT_EQ(problem, "");
  }
}

TEST(KeyScriptTest, WhatCannotBeTypedIsRefusedWithItsLine) {
  struct Case {
    std::string script;
    std::string problem;
  };
  const Case cases[] = {
      {"M\n<Enterr>", "line 2: no key is called <Enterr>"},
      {"<F11>", "line 1: no key is called <F11>"},
      {"#\n\nab<Enter", "line 3: '<' without '>' (\"<<\" types '<')"},
      {"caf\xC3", "line 1: not UTF-8"},
      {"a\xC0\x8A#", "line 1: not UTF-8"},                         // a line feed in two bytes
      {"\xE0\x80\xBC", "line 1: not UTF-8"},                       // '<' in three
      {"\xED\xA0\x80", "line 1: not UTF-8"},                       // a surrogate
      {"\xF4\x90\x80\x80", "line 1: not UTF-8"},                   // beyond Unicode
      {"\xE2\x98\xBA", "line 1: '\xE2\x98\xBA' cannot be typed"},  // the picture of byte 1
      {"\xE2\x82\xAC", "line 1: '\xE2\x82\xAC' cannot be typed"},  // no code page 437 form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string problem;
    EXPECT_TRUE(ParseKeyScript(c.script, &problem).empty());
    EXPECT_EQ(problem, c.problem);
  }
}

// Each key is typed when the program waits, never ahead: a poll finds
// none, a flush loses none, and the end of the script ends the run.
TEST(KeyScriptTest, KeysAreTypedOnlyWhenTheProgramWaits) {
  // Counts the calls of the callback. The final 3 comes from the three WaitKey calls, including
  // the one that throws; ReadKey and Flush add nothing.
  int waits = 0;
  KeyScriptKeyboard keyboard({CharKey('N'), CharKey(27)}, [&waits] { ++waits; });
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
  keyboard.Flush();
  EXPECT_EQ(keyboard.WaitKey(), CharKey('N'));
  EXPECT_EQ(keyboard.ReadKey(), std::nullopt);
  EXPECT_EQ(keyboard.WaitKey(), CharKey(27));
  EXPECT_EQ(keyboard.Left(), 0u);
  EXPECT_THROW(keyboard.WaitKey(), ScriptEnded);
  EXPECT_EQ(waits, 3);
}

// Files given as key scripts, in a directory of their own.
class KeyScriptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvanel-keys-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a test reads it.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  std::string dir_;
};

TEST_F(KeyScriptFileTest, OnlyARegularFileUpToTheLimitIsAScript) {
  // Exactly the limit is accepted and one byte more is refused, which pins the comparison at the
  // boundary.
  const std::string at_limit(kMaxKeyScriptBytes, 'a');
  Write("job.keys", " R<Enter>");
  Write("empty.keys", "");
  Write("limit.keys", at_limit);
  Write("over.keys", at_limit + "b");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // A relative link target is resolved from the link's own directory, so the bare name works
  // wherever the test is run.
  ASSERT_EQ(::symlink("job.keys", Path("link.keys").c_str()), 0);
  ASSERT_EQ(::symlink("fifo", Path("fifo-link").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("dir.keys").c_str(), 0700), 0);

  struct Case {
    std::string path;
    std::string problem;  // "" for a script
    std::string text;
  };
  const Case cases[] = {
      {Path("job.keys"), "", " R<Enter>"},
      {Path("empty.keys"), "", ""},
      {Path("limit.keys"), "", at_limit},
      {Path("link.keys"), "", " R<Enter>"},
      {Path("over.keys"), "larger than 1 MiB, too large for a key script", ""},
      {Path("dir.keys"), "a directory, not a file", ""},
      // A FIFO that nobody writes to, directly or through a link: refused,
      // not waited on.
      {Path("fifo"), "a pipe (FIFO), not a file", ""},
      {Path("fifo-link"), "a pipe (FIFO), not a file", ""},
      // Devices that never end or give nothing.
      {"/dev/zero", "a device, not a file", ""},
      {"/dev/null", "a device, not a file", ""},
      {Path("missing.keys"), "No such file or directory", ""},
      {Path("job.keys/x"), "Not a directory", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Filled beforehand so that a refused file, like an empty one, is seen to leave the text
    // empty.
    std::string text = "not cleared";
    EXPECT_EQ(ReadKeyScriptFile(c.path, &text), c.problem);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
}  // namespace orvanel::pc
