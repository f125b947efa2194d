#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvanel::testing {

// A directory outside every drive of a test, removed with the object:
// where a file made through a link out of a drive would land.
class OutsideDir {
 public:
  OutsideDir() {
    char pattern[] = "/tmp/orvanel-outside-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~OutsideDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OutsideDir(const OutsideDir&) = delete;
  OutsideDir& operator=(const OutsideDir&) = delete;

  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  // What it holds, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace orvanel::testing
