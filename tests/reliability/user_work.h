#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/screens.h"
#include "namefile/file_bytes.h"
#include "reliability/session.h"
#include "support/keys.h"

namespace orvanel::testing {

// A piece of user work that writes or reads the disk: the files before it,
// the keys from the title picture on (ending back at the menu), and what an
// untouched run leaves.
struct UserWork {
  const char* name;
  std::function<void(Session&)> arrange;
  KeyScript keys;
  std::string file;  // the name file the work is about, on drive A:
  std::vector<std::string> names_after;
  bool stored_after;  // the work ends with the index stored
  // The box every disk failure of the work shows, where the work tells a
  // failure by what it was doing; 0: the error's own box.
  int failure_box = 0;
  // A box the work may end on instead of the error's: printing that cannot
  // read a name stops as the printer's problem.
  int printing_box = 0;
};

constexpr int kStoredNames = 25;  // two index blocks

inline std::vector<std::string> StoredNames() {
  std::vector<std::string> names;
  for (int p = 1; p <= kStoredNames; ++p) names.push_back(NumberedName(p, kStoredNames).name);
  std::sort(names.begin(), names.end());
  return names;
}

// NAMES.KIV with kStoredNames names and their index stored (or the bad-index
// mark in record 1).
inline std::string StoredFileBytes(bool marked = false) {
  std::vector<std::string> records;
  std::vector<std::string> lines;
  for (int p = 1; p <= kStoredNames; ++p) records.push_back(NameRecordBytes(NumberedName(p, kStoredNames)));
  for (int p = kStoredNames; p >= 1; --p) {
    const TestName n = NumberedName(p, kStoredNames);
    lines.push_back(StoredLine(p, n.alpha, n.zip));
  }
  return NameFileBytes(records, marked ? std::nullopt : std::optional(lines));
}

// NAMES.KIV with 12 names (one index block) and a stored index that has
// gone wrong without looking wrong: its first nine lines out of order, and
// one line with an AlphaKey that its record does not hold. Only the fix
// puts it right.
constexpr int kSmallFileNames = 12;
inline std::string UnalphabetizedFileBytes() {
  std::vector<std::string> records;
  for (int p = 1; p <= kSmallFileNames; ++p)
    records.push_back(NameRecordBytes(NumberedName(p, kSmallFileNames)));
  // Pointer 12 sorts first, pointer 1 last.
  std::vector<int> order = {4, 5, 6, 7, 8, 9, 10, 11, 12, 3, 2, 1};
  std::vector<std::string> lines;
  for (int p : order) {
    const TestName n = NumberedName(p, kSmallFileNames);
    lines.push_back(StoredLine(p, p == 2 ? "KEYZZ" : n.alpha, n.zip));
  }
  return NameFileBytes(records, lines);
}
inline std::vector<std::string> SmallFileNames() {
  std::vector<std::string> names;
  for (int p = 1; p <= kSmallFileNames; ++p) names.push_back(NumberedName(p, kSmallFileNames).name);
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<std::string> With(std::vector<std::string> names, const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  std::sort(names.begin(), names.end());
  return names;
}
inline std::vector<std::string> Without(std::vector<std::string> names,
                                        const std::vector<std::string>& gone) {
  for (const std::string& name : gone) names.erase(std::find(names.begin(), names.end(), name));
  return names;
}

inline KeyScript Retrieve(const std::string& file) { return Keys("R") + Text(file) + Enter(); }

// Every piece of work the loops run; a row a piece of work. Rows for the
// work still to come (reading in, writing out, rename and delete, the
// configuration) go here as it lands.
inline std::vector<UserWork> UserWorks() {
  auto stored = [](Session& s) { s.Write("NAMES.KIV", StoredFileBytes()); };
  auto marked = [](Session& s) { s.Write("NAMES.KIV", StoredFileBytes(true)); };
  auto with_letter = [](Session& s) {
    s.Write("NAMES.KIV", StoredFileBytes());
    s.Write("LETTER.TXT", "DATE\r\nDear BLANK,\r\nyour card is in the post.\r\n");
  };
  auto with_manual = [](Session& s) { s.Write("KIVQUICK.MAN", "QUICK MANUAL @VER\r\nsecond line\r\n"); };
  // Leaving a name: the editor writes it when it was changed.
  const KeyScript leave_editor = Esc() + Esc();
  // The label set-up as it stands, then non-stop printing.
  const KeyScript labels = Keys("M") + Repeat(Enter(), 8) + Keys("N");
  // LINES TO USE 5 (DEAR), the letter, no form feed, then non-stop.
  const KeyScript letters = Keys("F") + Repeat(Enter(), 3) + Text("5        ") + Enter() +
                            Text("LETTER.TXT") + Enter() + Enter() + Text("N") + Enter() + Keys("N");
  const std::string first = NumberedName(kStoredNames, kStoredNames).name;       // KEYAA, shown first
  const std::string second = NumberedName(kStoredNames - 1, kStoredNames).name;  // KEYAB

  return {
      {"create, add three names, store",
       nullptr,
       Keys("C") + Text("NAMES.KIV") + Enter() + Name({"Ann Able", "1 Elm St", "Springfield IL 62704"}) +
           Name({"Bob Baker", "2 Oak Ave", "Shelbyville 40202"}) + Name({"Cid Cole"}) + leave_editor +
           Keys("S"),
       "NAMES.KIV",
       {"Ann Able", "Bob Baker", "Cid Cole"},
       true},
      {"add two names to a stored file", stored,
       Retrieve("NAMES.KIV") + Keys("E") + F(1) + Name({"New One", "", "Town ST 20001"}) +
           Name({"New Two", "", "Town ST 20002"}) + leave_editor,
       "NAMES.KIV", With(StoredNames(), {"New One", "New Two"}), false},
      {"edit a ZIP and an address, store", stored,
       // The first name's ADD3 typed over with another ZIP (a key change),
       // the second's ADD1 (none).
       Retrieve("NAMES.KIV") + Keys("E") + Down() + Down() + Down() + Text("Town ST 99999") + PgDn() +
           Down() + Text("1 New Road") + PgDn() + Esc() + Keys("S"),
       "NAMES.KIV", StoredNames(), true},
      {"delete two names, store", stored,
       Retrieve("NAMES.KIV") + Keys("E") + F(3) + Keys("Y") + F(3) + Keys("Y") + Esc() + Keys("S"),
       "NAMES.KIV", Without(StoredNames(), {first, second}), true},
      {"retrieve a file marked bad, store", marked, Retrieve("NAMES.KIV") + Keys("S"), "NAMES.KIV",
       StoredNames(), true},
      {"fix an index gone out of order", [](Session& s) { s.Write("NAMES.KIV", UnalphabetizedFileBytes()); },
       Keys("A") + Keys("F") + Keys("Y") + Enter() + Text("NAMES.KIV") + Enter() + Esc(), "NAMES.KIV",
       SmallFileNames(), true},
      {"fix the index", marked,
       Keys("A") + Keys("F") + Keys("Y") + Enter() + Text("NAMES.KIV") + Enter() + Esc(), "NAMES.KIV",
       StoredNames(), true},
      {"print labels", stored, Retrieve("NAMES.KIV") + labels, "NAMES.KIV", StoredNames(), true, 0,
       screen::kPrinterProblem},
      {"print form letters", with_letter, Retrieve("NAMES.KIV") + letters, "NAMES.KIV", StoredNames(), true,
       0, screen::kPrinterProblem},
      // Any failure to read the manual is the printer's problem.
      {"print the quick manual",
       with_manual,
       Keys("Q") + Keys(" "),
       "NAMES.KIV",
       {},
       false,
       screen::kPrinterProblem},
  };
}

// The name of a work as a test name: "print labels" is Print_Labels.
inline std::string WorkTestName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  for (char c : std::string(UserWorks()[info.param].name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += name.empty() || name.back() == '_' ? static_cast<char>(std::toupper(c)) : c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

}  // namespace orvanel::testing
