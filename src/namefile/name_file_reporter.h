#pragma once

#include <string_view>

namespace orvanel {

// Everything the name file shows while it loads, stores, reads and writes,
// and the one thing it asks. The name file never draws: whoever owns the
// screen implements this (the console does) and decides how each looks.
class NameFileReporter {
 public:
  // The message-area notices. The three that tell of a file that cannot be
  // used as it is (kNotANameFile, kTooBigForIndex, kIndexRebuilding) come
  // with the error sound.
  enum class Notice {
    kCleared,
    kNotANameFile,
    kTooBigForIndex,
    kIndexRebuilding,
    kIndexStored,
    kSortingAlpha,
    kSortingZip,
  };

  // The box of the error in ErrFlag, with the error sound.
  virtual void ReportError() = 0;
  virtual void ShowNotice(Notice notice) = 0;
  // The running count of a load or a store, and the names loaded or stored.
  virtual void ShowRecordCount(int count) = 0;
  virtual void ShowFileName(std::string_view file_name) = 0;
  // The sound before an index is rebuilt on a load.
  virtual void AttentionBeep() = 0;
  // Whether names are being selected (the selection count is showing).
  virtual bool SelectingNames() const = 0;

 protected:
  ~NameFileReporter() = default;
};

}  // namespace orvanel
