#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "namefile/record_layout.h"

namespace orvanel::testing {

// Opens the file named and writes the records to it, pointers 1, 2, ... in
// the order given, each with its index line (keys as the records hold them)
// in that order: the file and index as a load would leave them, nothing
// selected. Use inside ASSERT_NO_FATAL_FAILURE.
inline void WriteNames(NameFile& names, NameIndex& index, ErrorState& errors, const std::string& file,
                       const std::vector<NameRecord>& records) {
  names.FileName = file;
  errors.SetErrorMode("Trap", 4004);
  ASSERT_EQ(names.OpenNameFile(), 0);
  for (size_t i = 0; i < records.size(); ++i) {
    int pointer = static_cast<int>(i) + 1;
    names.buffer() = EncodeNameRecord(records[i]);
    ASSERT_EQ(names.WriteRecord(FileRecordOf(pointer)), 0);
    index.WriteLineAlpha(pointer, records[i].Line(12));
    index.WriteLinePointer(pointer, pointer);
    index.WriteLineZip(pointer, records[i].Line(13));
  }
  errors.SetErrorMode("Abort", 4004);
  index.NameCount = index.LineCount = static_cast<int>(records.size());
  index.SelectedCount = 0;
}

}  // namespace orvanel::testing
