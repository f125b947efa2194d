#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/screens.h"
#include "namefile/file_bytes.h"
#include "reliability/session.h"
#include "support/keys.h"

namespace orvanel::testing {

// A piece of user work that writes or reads the disk: the files before it,
// the keys from the menu on (ending back at the primary menu), and what an
// untouched run leaves.
struct UserWork {
  const char* name;
  std::function<void(Session&)> arrange;
  KeyScript keys;
  // The name files the work is about, on drive A:: the one it starts from,
  // then any it makes or renames to. Names are counted over all of them.
  std::vector<std::string> files;
  std::vector<std::string> names_after;  // live names over the files, untouched
  bool stored_after;                     // the work ends with the index stored
  // The box every disk failure of the work shows, where the work tells a
  // failure by what it was doing; 0: the error's own box.
  int failure_box = 0;
  // A box the work may end on instead of the error's: printing that cannot
  // read a name stops as the printer's problem.
  int printing_box = 0;
  // Files replaced in one step: whatever happens, each holds what it held
  // before the work or what the untouched work leaves, never anything else.
  std::vector<std::string> whole_files = {};
};

// The live names over several name files (each name once).
inline std::vector<std::string> LiveNamesOf(const Session& s, const std::vector<std::string>& files) {
  std::vector<std::string> all;
  for (const std::string& file : files) {
    std::vector<std::string> names = s.Scan(file).LiveNames();
    all.insert(all.end(), names.begin(), names.end());
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}
inline std::vector<std::string> LiveContentsOf(const Session& s, const std::vector<std::string>& files) {
  std::vector<std::string> all;
  for (const std::string& file : files) {
    std::vector<std::string> contents = s.Scan(file).LiveContents();
    all.insert(all.end(), contents.begin(), contents.end());
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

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

// A comma-separated file of names enough for the reading to write them in
// two pieces, the second of an odd number of records (one cut in half is
// torn inside a record), with index blocks between.
constexpr int kManyNames = 301;
inline std::string ManyNamesText() {
  std::string text;
  for (int n = 1; n <= kManyNames; ++n)
    text += "Many " + std::to_string(1000 + n) + ",\"" + std::to_string(n) + " Long Rd\",Town ST " +
            std::to_string(20000 + n) + "\r\n";
  return text;
}
inline std::vector<std::string> ManyNames() {
  std::vector<std::string> names;
  for (int n = 1; n <= kManyNames; ++n) names.push_back("Many " + std::to_string(1000 + n));
  return names;
}

// Every piece of work the loops run; a row a piece of work.
inline std::vector<UserWork> UserWorks() {
  auto stored = [](Session& s) { s.Write("NAMES.KIV", StoredFileBytes()); };
  auto marked = [](Session& s) { s.Write("NAMES.KIV", StoredFileBytes(true)); };
  auto with_letter = [](Session& s) {
    s.Write("NAMES.KIV", StoredFileBytes());
    s.Write("LETTER.TXT", "DATE\r\nDear BLANK,\r\nyour card is in the post.\r\n");
  };
  auto with_manual = [](Session& s) { s.Write("KIVQUICK.MAN", "QUICK MANUAL @VER\r\nsecond line\r\n"); };
  auto with_people = [](Session& s) {
    s.Write("NAMES.KIV", StoredFileBytes());
    s.Write(
        "PEOPLE.CSV",
        "Cy Clark,\"3 Ash Rd, Apt 4\",Denver CO 80201\r\n\"Di \"\"Dot\"\" Dunn\",4 Elm St,Reno NV 89501\r\n");
  };
  auto with_many = [](Session& s) {
    s.Write("NAMES.KIV", StoredFileBytes());
    s.Write("MANY.CSV", ManyNamesText());
  };
  // Leaving a name: the editor writes it when it was changed.
  const KeyScript leave_editor = Esc() + Esc();
  // The label set-up as it stands, then non-stop printing.
  const KeyScript labels = Keys("M") + Repeat(Enter(), 8) + Keys("N");
  // LINES TO USE 5 (DEAR), the letter, no form feed, then non-stop.
  const KeyScript letters = Keys("F") + Repeat(Enter(), 3) + Text("5        ") + Enter() +
                            Text("LETTER.TXT") + Enter() + Enter() + Text("N") + Enter() + Keys("N");
  const std::string first = NumberedName(kStoredNames, kStoredNames).name;       // KEYAA, shown first
  const std::string second = NumberedName(kStoredNames - 1, kStoredNames).name;  // KEYAB
  const std::vector<std::string> names = {"NAMES.KIV"};

  return {
      {"create, add three names, store",
       nullptr,
       Keys("C") + Text("NAMES.KIV") + Enter() + Name({"Ann Able", "1 Elm St", "Springfield IL 62704"}) +
           Name({"Bob Baker", "2 Oak Ave", "Shelbyville 40202"}) + Name({"Cid Cole"}) + leave_editor +
           Keys("S"),
       names,
       {"Ann Able", "Bob Baker", "Cid Cole"},
       true},
      {"add two names to a stored file", stored,
       Retrieve("NAMES.KIV") + Keys("E") + F(1) + Name({"New One", "", "Town ST 20001"}) +
           Name({"New Two", "", "Town ST 20002"}) + leave_editor,
       names, With(StoredNames(), {"New One", "New Two"}), false},
      {"edit a ZIP and an address, store", stored,
       // The first name's ADD3 typed over with another ZIP (a key change),
       // the second's ADD1 (none).
       Retrieve("NAMES.KIV") + Keys("E") + Down() + Down() + Down() + Text("Town ST 99999") + PgDn() +
           Down() + Text("1 New Road") + PgDn() + Esc() + Keys("S"),
       names, StoredNames(), true},
      {"give a name another sort name and ZIP, store", stored,
       // The first name's NAME and ADD3 typed over: its AlphaKey and its
       // ZipKey both change, in one write of the record; PgDn writes it.
       Retrieve("NAMES.KIV") + Keys("E") + Text("Person ZEDAA") + Down() + Down() + Down() +
           Text("Town ST 99998") + PgDn() + Esc() + Keys("S"),
       names, With(Without(StoredNames(), {first}), {"Person ZEDAA"}), true},
      {"delete two names, store", stored,
       Retrieve("NAMES.KIV") + Keys("E") + F(3) + Keys("Y") + F(3) + Keys("Y") + Esc() + Keys("S"), names,
       Without(StoredNames(), {first, second}), true},
      {"retrieve a file marked bad, store", marked, Retrieve("NAMES.KIV") + Keys("S"), names, StoredNames(),
       true},
      {"fix an index gone out of order", [](Session& s) { s.Write("NAMES.KIV", UnalphabetizedFileBytes()); },
       Keys("A") + Keys("F") + Keys("Y") + Enter() + Text("NAMES.KIV") + Enter() + Esc(), names,
       SmallFileNames(), true},
      {"fix the index", marked,
       Keys("A") + Keys("F") + Keys("Y") + Enter() + Text("NAMES.KIV") + Enter() + Esc(), names,
       StoredNames(), true},
      {"read names in, store", with_people,
       // ASCII, LOAD INTO LINES 1 2 4.
       Retrieve("NAMES.KIV") + Keys("A") + Keys("R") + Text("PEOPLE.CSV") + Enter() + Keys("A") + Enter() +
           Text("124 ") + Enter() + Keys("P") + Keys("S"),
       names, With(StoredNames(), {"Cy Clark", "Di \"Dot\" Dunn"}), true},
      {"read names in over several pieces, store", with_many,
       Retrieve("NAMES.KIV") + Keys("A") + Keys("R") + Text("MANY.CSV") + Enter() + Keys("A") + Enter() +
           Text("124 ") + Enter() + Keys("P") + Keys("S"),
       names, With(StoredNames(), ManyNames()), true},
      {"write every name out with DELETE AFTER, store",
       stored,
       // A name file copy of all names, deleted from the loaded file once
       // the copy is whole.
       Retrieve("NAMES.KIV") + Keys("A") + Keys("W") + Text("MOVED.KIV") + Enter() + Keys("K") + Enter() +
           Enter() + Keys("Y") + Enter() + Keys("P") + Keys("S"),
       {"NAMES.KIV", "MOVED.KIV"},
       StoredNames(),
       true},
      {"rename the loaded file, store",
       stored,
       Retrieve("NAMES.KIV") + Keys("A") + Keys("N") + Text("NAMES.KIV") + Enter() + Text("PEOPLE.KIV") +
           Enter() + Keys("P") + Keys("E") + Down() + Text("1 New Road") + Esc() + Keys("S"),
       {"NAMES.KIV", "PEOPLE.KIV"},
       StoredNames(),
       true},
      {"delete a file",
       [](Session& s) {
         s.Write("NAMES.KIV", StoredFileBytes());
         s.Write("OLD.KIV", StoredFileBytes());
       },
       Retrieve("NAMES.KIV") + Keys("A") + Keys("Z") + Text("OLD.KIV") + Enter() + Keys("P"), names,
       StoredNames(), true},
      {"turn the beeps off",
       stored,
       Retrieve("NAMES.KIV") + Keys("A") + Keys("B") + Keys("P"),
       names,
       StoredNames(),
       true,
       0,
       0,
       {"KIV.DEF"}},
      {"print labels", stored, Retrieve("NAMES.KIV") + labels, names, StoredNames(), true, 0,
       screen::kPrinterProblem},
      {"print form letters", with_letter, Retrieve("NAMES.KIV") + letters, names, StoredNames(), true, 0,
       screen::kPrinterProblem},
      // Any failure to read the manual is the printer's problem.
      {"print the quick manual",
       with_manual,
       Keys("Q") + Keys(" "),
       names,
       {},
       false,
       screen::kPrinterProblem},
  };
}

// The files of a work as they stand: its name files and whole files, each
// with its bytes, or missing.
struct FilesNow {
  std::map<std::string, std::optional<std::string>> bytes;

  static FilesNow Of(const Session& s, const UserWork& work) {
    FilesNow now;
    for (const std::vector<std::string>* list : {&work.files, &work.whole_files})
      for (const std::string& file : *list)
        now.bytes[file] = s.Exists(file) ? std::optional(s.Bytes(file)) : std::nullopt;
    return now;
  }
  bool Same(const std::string& file, const Session& s) const {
    const std::optional<std::string> then = bytes.at(file);
    return then ? s.Exists(file) && s.Bytes(file) == *then : !s.Exists(file);
  }
};

// The file the program has loaded, as a name on drive A:, or "" for none.
inline std::string LoadedFile(Session& s) {
  NameFile& names = *s.program().names();
  if (names.FileState == FileState::kNone || names.FileName.size() <= 2) return "";
  return names.FileName.substr(2);
}

// Each name file of the work that the program changed, retrieved by a new
// program as the user would: it loads (its stored index, or one rebuilt),
// and its index is the one a full scan of the records gives. `stored`, the
// stored index is taken. A file that holds no name may be missing or not
// yet a name file.
inline void ExpectEachReloads(Session& s, const UserWork& work, const FilesNow& arranged,
                              const std::string& stored) {
  for (const std::string& file : work.files) {
    SCOPED_TRACE(file);
    if (arranged.Same(file, s)) continue;
    const ScannedFile scan = s.Scan(file);
    if (scan.LiveNames().empty() && scan.record_1.empty()) continue;
    s.NewProgram();
    s.Run(PastTitle() + Retrieve(file));
    NameFile& names = *s.program().names();
    ASSERT_NE(names.FileState, FileState::kNone) << "the file does not load";
    if (file == stored) {
      EXPECT_EQ(names.FileState, FileState::kStored) << "the stored index was not taken";
    }
    EXPECT_EQ(IndexProblem(*s.program().index(), scan), "");
  }
}

// Each whole file holds what it held before the work or what the untouched
// work left: never a part, never missing when it was there.
inline void ExpectWholeFiles(const Session& s, const UserWork& work, const FilesNow& before,
                             const FilesNow& untouched) {
  for (const std::string& file : work.whole_files)
    EXPECT_TRUE(before.Same(file, s) || untouched.Same(file, s))
        << file << " is neither as it was nor as made";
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
