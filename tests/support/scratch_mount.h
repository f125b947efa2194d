#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orvanel::testing {

// A file system of its own mounted on a fresh directory while it lives:
// a tmpfs of a given size (a disk that really fills up) or a ramfs (one
// that cannot reserve room ahead). Mounting needs root; where it is
// refused, Mounted() is false and the test skips.
class ScratchMount {
 public:
  // kind "tmpfs" or "ramfs"; options as for mount -o ("size=64k").
  ScratchMount(const char* kind, const std::string& options) {
    char pattern[] = "/tmp/orvanel-mount-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    if (::mount(kind, dir_.c_str(), kind, MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      refusal_ = std::strerror(errno);
    }
  }
  ~ScratchMount() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    if (!dir_.empty()) ::rmdir(dir_.c_str());
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool Mounted() const { return mounted_; }
  // Why the mount was refused.
  const std::string& Refusal() const { return refusal_; }
  const std::string& Dir() const { return dir_; }
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string refusal_ = "no directory to mount on";
};

}  // namespace orvanel::testing
