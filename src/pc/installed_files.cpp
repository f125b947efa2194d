#include "pc/installed_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "pc/disk.h"
#include "pc/error_numbers.h"
#include "pc/host_disk.h"

namespace orvanel::pc {
namespace {

constexpr const char* kManualFile = "KIVQUICK.MAN";

// The directory of the running program, or "" when the host does not say.
std::string ProgramDir() {
  char path[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string dir(path, static_cast<size_t>(length));
  size_t slash = dir.rfind('/');
  return slash == std::string::npos ? std::string() : dir.substr(0, slash);
}

bool WriteWhole(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// Copies the regular file at from into the open file to; false on any
// failure.
bool CopyInto(const std::string& from, int to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st;
  bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
  char buffer[16384];
  while (ok) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = WriteWhole(to, buffer, static_cast<size_t>(got));
  }
  ::close(in);
  return ok && ::fsync(to) == 0;
}

// Whether current_dir holds the manual as the program looks it up.
bool HasManual(const std::string& current_dir) {
  HostDisk disk(current_dir);
  FileId id = 0;
  int error = disk.Open(kManualFile, OpenMode::kInput, &id);
  if (error == err::kNone) disk.Close(id);
  return error != err::kFileNotFound;
}

}  // namespace

std::vector<std::string> InstalledDataDirs(std::string_view relative_to_program,
                                           std::string_view configured) {
  std::vector<std::string> dirs;
  std::string program_dir = ProgramDir();
  if (!program_dir.empty()) dirs.push_back(program_dir + "/" + std::string(relative_to_program));
  dirs.emplace_back(configured);
  return dirs;
}

std::string ProvideQuickManual(const std::vector<std::string>& data_dirs, const std::string& current_dir) {
  if (HasManual(current_dir)) return "";
  for (const std::string& dir : data_dirs) {
    std::string source = dir + "/" + kManualFile;
    struct stat st;
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;

    // O_EXCL with O_NOFOLLOW: a file that appeared in the meantime, or a
    // link of that name, is never written through.
    std::string target = current_dir + "/" + kManualFile;
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "";
    bool ok = CopyInto(source, fd);
    ok = ::close(fd) == 0 && ok;
    // A part of a manual is taken away: the next start tries again.
    if (!ok) ::unlink(target.c_str());
    return ok ? dir : "";
  }
  return "";
}

}  // namespace orvanel::pc
