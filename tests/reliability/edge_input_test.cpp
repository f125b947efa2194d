#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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

// Every entry of every set-up screen, the search and the fix's question
// given every byte a key can give, far past their fields: each is refused
// or taken, nothing ends the program, and no name changes.
TEST(EdgeInputTest, EverySetUpEntryTakesAnyBytes) {
  std::string every;
  for (int c = 1; c <= 255; ++c)
    if (c != 13 && c != 27) every.push_back(static_cast<char>(c));
  struct Screen {
    const char* what;
    KeyScript opening;
    int entries;
  };
  const Screen screens[] = {
      {"the label set-up", Keys("M"), 9},        {"the letter set-up", Keys("F"), 7},
      {"reading in", Keys("A") + Keys("R"), 3},  {"writing out", Keys("A") + Keys("W"), 5},
      {"the search", Keys("E") + F(4), 1},       {"the fix's question", Keys("A") + Keys("F"), 2},
      {"the colours", Keys("A") + Keys("C"), 2},
  };
  for (const Screen& screen : screens) {
    for (size_t part = 0; part < every.size(); part += 60) {
      SCOPED_TRACE(std::string(screen.what) + ", bytes from " + std::to_string(part + 1));
      Session s;
      s.Write("NAMES.KIV", StoredFileBytes());
      s.NewProgram();
      KeyScript keys = PastTitle() + Retrieve("NAMES.KIV") + screen.opening;
      for (int entry = 0; entry < screen.entries; ++entry)
        keys = keys + Text(every.substr(part, 60)) + Enter();
      const Session::Outcome outcome = s.Run(keys + Repeat(Esc(), 4));
      EXPECT_EQ(outcome, Session::Outcome::kWaiting);
      EXPECT_EQ(s.Scan("NAMES.KIV").LiveContents(), ScanNameFile(StoredFileBytes()).LiveContents());
      if (HasFailure()) return;
    }
  }
}

// --- file names -------------------------------------------------------------

// Where a dialog asks for a file name, and how it is left afterwards. The
// name typed after the drive prefix is padded with blanks to the field, so
// that it replaces whatever the field offered.
struct NameDialog {
  const char* what;
  std::function<KeyScript(const KeyScript& name)> keys;
};

KeyScript Typed(const std::string& rest) {
  return Text(rest + std::string(12 - std::min<size_t>(rest.size(), 12), ' '));
}

std::vector<NameDialog> NameDialogs() {
  return {
      {"R", [](const KeyScript& name) { return Keys("R") + name + Enter(); }},
      {"C", [](const KeyScript& name) { return Keys("C") + name + Enter(); }},
      {"the fix",
       [](const KeyScript& name) { return Keys("A") + Keys("F") + Keys("Y") + Enter() + name + Enter(); }},
      {"FILE W/NAMES of the labels", [](const KeyScript& name) { return Keys("M") + name + Enter(); }},
      {"FILE W/LETTER",
       [](const KeyScript& name) {
         return Keys("F") + Repeat(Enter(), 3) + Text("5        ") + Enter() + name + Enter();
       }},
      {"read in", [](const KeyScript& name) { return Keys("A") + Keys("R") + name + Enter(); }},
      {"write out", [](const KeyScript& name) { return Keys("A") + Keys("W") + name + Enter(); }},
      {"rename from",
       [](const KeyScript& name) {
         return Keys("A") + Keys("N") + name + Enter() + Typed("NEW.KIV") + Enter();
       }},
      {"rename to",
       [](const KeyScript& name) {
         return Keys("A") + Keys("N") + Typed("NAMES.KIV") + Enter() + name + Enter();
       }},
      {"delete", [](const KeyScript& name) { return Keys("A") + Keys("Z") + name + Enter(); }},
  };
}

// Names no dialog may take: out of the drive's folder, a path from the top,
// a second ':', a folder, nothing.
const char* const kRefusedNames[] = {
    "../ESCAPED", "..\\ESCAPED", "/tmp/ESCAPED", "\\ESCAPED", "SUB/../../ESCAPED", "X:ESCAPED",
    "NAMES.KIV/", ".",           "..",           "SUB",
};

TEST(EdgeInputTest, EveryFileNameDialogRefusesNamesOutsideItsDrive) {
  int runs = 0;
  for (const NameDialog& dialog : NameDialogs()) {
    for (const char* rest : kRefusedNames) {
      SCOPED_TRACE(std::string(dialog.what) + " \"A:" + rest + "\"");
      Session s;
      s.Write("NAMES.KIV", StoredFileBytes());
      std::filesystem::create_directory(s.m().PathOf("SUB"));
      const std::string before = s.Bytes("NAMES.KIV");
      const std::string outside = std::filesystem::path(s.m().dir()).parent_path() / "ESCAPED";
      s.NewProgram();
      int box = -1;
      const Session::Outcome outcome =
          s.Run(PastTitle() + Retrieve("NAMES.KIV") + dialog.keys(Typed(rest)) +
                Then([&] { box = s.program().console().MessageAreaScreen; }) + Esc() + Esc() + Esc() +
                Then([&] { EXPECT_EQ(s.program().MenuLevel, MenuLevel::kPrimary); }));
      ++runs;
      EXPECT_EQ(outcome, Session::Outcome::kWaiting);
      // Refused as an invalid name, or as one already on the disk or used
      // (a folder is), or not found.
      EXPECT_TRUE(box == screen::kFileNameInvalid || box == screen::kNameOnDisk ||
                  box == screen::kNameAlreadyUsed || box == screen::kFileNotFound)
          << "box " << box;
      EXPECT_TRUE(s.Bytes("NAMES.KIV") == before) << "NAMES.KIV changed";
      EXPECT_FALSE(std::filesystem::exists(outside)) << outside;
      EXPECT_TRUE(std::filesystem::is_directory(s.m().PathOf("SUB")));
      if (HasFailure()) return;
    }
  }
  EXPECT_EQ(runs, static_cast<int>(NameDialogs().size() * std::size(kRefusedNames)));
}

// What a field holds after the text is typed into it from its start: the
// keys it takes, each on the next position, and at the last position each
// over the one before.
std::string FieldAfterTyping(const std::string& typed, size_t width) {
  std::string field;
  for (char c : typed) {
    const auto byte = static_cast<uint8_t>(c);
    if (!((byte >= 32 && byte <= 125) || (byte >= 128 && byte <= 254))) continue;
    if (field.size() == width) field.pop_back();
    field.push_back(c);
  }
  field.resize(width, ' ');
  return field;
}

// The field holds 14 characters: a name typed past it ends in its last
// character, and the file made is the one the field shows.
TEST(EdgeInputTest, ANameTypedPastTheFieldEndsInTheField) {
  Session s;
  s.NewProgram();
  s.Run(PastTitle() + Keys("C") + Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + Enter() + Name({"Ann Able"}) + Esc() +
        Esc() + Keys("S"));
  EXPECT_EQ(s.program().names()->FileName, "A:" + FieldAfterTyping("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 12));
  EXPECT_EQ(s.Scan("ABCDEFGHIJKZ").LiveNames(), std::vector<std::string>{"Ann Able"});
}

// --- typed text ---------------------------------------------------------------

// Every line of a name typed far past its field, with every byte a key can
// give, control characters and the upper half included: the name is written
// as its fields show it, with only the bytes a field takes, reads back as
// written, and the file stays whole.
TEST(EdgeInputTest, EveryLineTypedPastItsFieldWithEveryByte) {
  std::string every;
  for (int c = 1; c <= 255; ++c)
    if (c != 13 && c != 27 && c != 8 && c != 9) every.push_back(static_cast<char>(c));
  // The bytes of each line: a different part of them, 40 long.
  std::vector<std::string> lines;
  for (size_t line = 0; line < 9; ++line) lines.push_back(every.substr(line * 27 % (every.size() - 40), 40));

  Session s;
  s.NewProgram();
  s.Run(PastTitle() + Keys("C") + Text("NAMES.KIV") + Enter() + Name(lines) + Name({"Bob Baker"}) + Esc() +
        Esc() + Keys("S"));
  ASSERT_EQ(s.program().names()->FileState, FileState::kStored);
  const ScannedFile scan = s.Scan("NAMES.KIV");
  ASSERT_EQ(scan.names.size(), 2u);
  const std::string& record = scan.names[0].bytes;
  constexpr size_t kOffsets[] = {0, 30, 60, 90, 120, 145, 170, 195, 220, 224};
  for (size_t line = 0; line < 9; ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    const size_t width = kOffsets[line + 1] - kOffsets[line];
    EXPECT_EQ(record.substr(kOffsets[line], width), FieldAfterTyping(lines[line], width));
  }
  EXPECT_EQ(StoredIndexProblem(s.Bytes("NAMES.KIV")), "");

  // Loaded again, the name reads back as written.
  s.NewProgram();
  s.Run(PastTitle() + Retrieve("NAMES.KIV") + Keys("E"));
  EXPECT_EQ(s.program().names()->FileState, FileState::kStored);
  EXPECT_EQ(IndexProblem(*s.program().index(), scan), "");
}

}  // namespace
}  // namespace orvanel
