#pragma once

// A name file read straight from its bytes by the layout rules, with none of
// the program's own code: what the reliability tests hold the program to.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "namefile/file_bytes.h"

namespace orvanel::testing {

constexpr size_t kBytesPerRecord = 256;

inline std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct ScannedName {
  int pointer = 0;
  std::string bytes;  // the whole 256-byte record

  std::string Name() const { return TrimmedRight(bytes.substr(0, 30)); }
  std::string Alpha() const { return bytes.substr(226, 5); }
  std::string Zip() const { return bytes.substr(231, 6); }
  // Never written: its lines and keys all zero bytes (the hole a lost write
  // leaves before a later record); no name, free as a deleted one.
  bool NeverWritten() const { return Content().find_first_not_of('\0') == std::string::npos; }
  // Deleted: NAME and AlphaKey both "|DEL|", as every deletion writes them.
  bool Deleted() const {
    return (bytes.compare(0, 5, "|DEL|") == 0 && Alpha() == "|DEL|") || NeverWritten();
  }
  // Whether an index line's AlphaKey is this name's: a live name whose
  // AlphaKey reads "|DEL|" or "|||||" is indexed with the last of the five
  // a blank, never as a deleted line or the end of the index.
  bool IndexedAs(const std::string& alpha) const {
    if (alpha == Alpha() || (NeverWritten() && alpha == "|DEL|")) return true;
    return !Deleted() && (Alpha() == "|DEL|" || Alpha() == "|||||") && alpha == Alpha().substr(0, 4) + " ";
  }
  // The nine lines, the reserved bytes and the keys: all a name is.
  std::string Content() const { return bytes.substr(0, 237); }
};

struct ScannedFile {
  bool exists = false;
  size_t size = 0;
  std::string record_1;            // empty when the file is shorter than a record
  std::vector<ScannedName> names;  // the whole name records, pointer 1, 2, ...
  bool torn = false;               // the file ends inside a record

  bool Marked() const { return record_1 == BadIndexBytes(); }
  std::vector<std::string> LiveNames() const {
    std::vector<std::string> live;
    for (const ScannedName& name : names)
      if (!name.Deleted()) live.push_back(name.Name());
    std::sort(live.begin(), live.end());
    return live;
  }
  std::vector<std::string> LiveContents() const {
    std::vector<std::string> live;
    for (const ScannedName& name : names)
      if (!name.Deleted()) live.push_back(name.Content());
    std::sort(live.begin(), live.end());
    return live;
  }
};

// Every record of pointer p = 1, 2, ... that the file holds whole. Index
// blocks (records 1, 21, 41, ...) are never name records; a name record
// skipped over by a later one is still one (its pointer is in use).
inline ScannedFile ScanNameFile(const std::string& bytes, bool exists = true) {
  ScannedFile scan;
  scan.exists = exists;
  scan.size = bytes.size();
  scan.torn = bytes.size() % kBytesPerRecord != 0;
  if (bytes.size() >= kBytesPerRecord) scan.record_1 = bytes.substr(0, kBytesPerRecord);
  for (int p = 1;; ++p) {
    const size_t at = static_cast<size_t>(RecordOf(p) - 1) * kBytesPerRecord;
    if (at + kBytesPerRecord > bytes.size()) break;
    scan.names.push_back({p, bytes.substr(at, kBytesPerRecord)});
  }
  return scan;
}

inline int StoredPointer(const std::string& line) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint8_t>(line[0]) | static_cast<uint8_t>(line[1]) << 8));
}

// Why the stored index in the file is not a valid index of its records;
// empty when it is. Valid: every block from record 1 on is whole and marked
// up to the first filler line, filler fills the rest of that block, the
// lines are in AlphaKey order with the deleted ones last, and their pointers are each name record of
// the file once, with the keys that record holds (a deleted name may be
// listed with the ZipKey "|DEL||", as a rebuild lists it).
inline std::string StoredIndexProblem(const std::string& bytes) {
  if (bytes.size() % kBytesPerRecord != 0) return "the file is not whole records";
  const ScannedFile scan = ScanNameFile(bytes);
  const size_t records = bytes.size() / kBytesPerRecord;
  std::vector<std::string> lines;
  bool filler_seen = false;
  for (size_t block = 1; !filler_seen; block += 20) {
    if (block > records) return "block " + std::to_string(block) + " is missing";
    const std::string record = bytes.substr((block - 1) * kBytesPerRecord, kBytesPerRecord);
    if (record.substr(247, 7) != "NAME1.1") return "block " + std::to_string(block) + " has no marker";
    for (size_t i = 0; i < 19; ++i) {
      std::string line = record.substr(i * 13, 13);
      if (line.substr(2, 5) == "|||||") filler_seen = true;
      if (filler_seen && line != kStoredFiller)
        return "block " + std::to_string(block) + " ends in no filler";
      if (!filler_seen) lines.push_back(line);
    }
  }
  if (lines.size() != scan.names.size())
    return std::to_string(lines.size()) + " lines for " + std::to_string(scan.names.size()) + " names";
  std::vector<bool> seen(scan.names.size() + 1, false);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string at = "line " + std::to_string(i + 1);
    // In AlphaKey order, the deleted lines behind every live one.
    if (i > 0) {
      const bool gone = line.substr(2, 5) == "|DEL|";
      const bool gone_before = lines[i - 1].substr(2, 5) == "|DEL|";
      if ((gone_before && !gone) || (gone == gone_before && line.substr(2, 5) < lines[i - 1].substr(2, 5)))
        return at + " is out of order";
    }
    const int pointer = StoredPointer(line);
    if (pointer < 1 || static_cast<size_t>(pointer) > scan.names.size() || seen[static_cast<size_t>(pointer)])
      return at + " has pointer " + std::to_string(pointer);
    seen[static_cast<size_t>(pointer)] = true;
    const ScannedName& name = scan.names[static_cast<size_t>(pointer) - 1];
    if (!name.IndexedAs(line.substr(2, 5))) return at + " has another AlphaKey than its record";
    if (line.substr(7, 6) != name.Zip() && !(name.Deleted() && line.substr(7, 6) == "|DEL||"))
      return at + " has another ZipKey than its record";
  }
  return "";
}

}  // namespace orvanel::testing
