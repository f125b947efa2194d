#pragma once

#include <cstdlib>
#include <set>
#include <string>

#include "namefile/name_index.h"
#include "reliability/name_file_scan.h"

namespace orvanel::testing {

// Why the loaded index is not the index a full scan of the file's records
// gives; empty when it is: every whole name record has one line, the live
// ones before the deleted ones, each live line with the keys its record
// holds.
inline std::string IndexProblem(const NameIndex& index, const ScannedFile& scan) {
  if (index.LineCount != static_cast<int>(scan.names.size()))
    return std::to_string(index.LineCount) + " lines for " + std::to_string(scan.names.size()) +
           " name records";
  std::set<int> seen;
  int live = 0;
  for (const ScannedName& name : scan.names) live += name.Deleted() ? 0 : 1;
  if (index.NameCount != live)
    return "NameCount " + std::to_string(index.NameCount) + " for " + std::to_string(live) + " live records";
  for (int n = 1; n <= index.LineCount; ++n) {
    const std::string at = "line " + std::to_string(n);
    const int pointer = std::abs(index.ReadLinePointer(n));
    if (pointer < 1 || pointer > static_cast<int>(scan.names.size()) || !seen.insert(pointer).second)
      return at + " has pointer " + std::to_string(pointer);
    const ScannedName& name = scan.names[static_cast<size_t>(pointer) - 1];
    if (n <= index.NameCount) {
      if (name.Deleted()) return at + " leads to a deleted record";
      if (!name.IndexedAs(index.ReadLineAlpha(n))) return at + " has another AlphaKey than its record";
      if (index.ReadLineZip(n) != name.Zip()) return at + " has another ZipKey than its record";
    } else if (!name.Deleted()) {
      return at + ", behind the live names, leads to the live name " + name.Name();
    }
  }
  return "";
}

}  // namespace orvanel::testing
