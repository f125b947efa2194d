#include "pc/host_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "pc/cp437.h"
#include "pc/error_numbers.h"
#include "pc/utf8.h"

namespace orvanel::pc {

namespace {

struct ErrnoError {
  int errno_value;
  int error;
};

// EFBIG, the file size limit, is a disk as full as it can get for the file.
constexpr ErrnoError kErrnoErrors[] = {
    {ENOENT, err::kFileNotFound},       {EEXIST, err::kFileExists},
    {ENOSPC, err::kDiskFull},           {EDQUOT, err::kDiskFull},
    {EACCES, err::kPermissionDenied},   {EPERM, err::kPermissionDenied},
    {EROFS, err::kPermissionDenied},    {EIO, err::kDiskMedia},
    {ENAMETOOLONG, err::kBadFileName},  {EINVAL, err::kBadFileName},
    {ENOTDIR, err::kPathNotFound},      {EISDIR, err::kPathAccess},
    {EMFILE, err::kTooManyFiles},       {ENFILE, err::kTooManyFiles},
    {EFBIG, err::kDiskFull},
};

// Offsets beyond this do not fit off_t.
constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

// 0-7 for A-H in either case, -1 for anything else.
int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'h') return letter - 'a';
  if (letter >= 'A' && letter <= 'H') return letter - 'A';
  return -1;
}

// Names compare as the old disks did: letters without regard to case (a-z
// and the accented letters the code page has in both cases), every other
// byte exactly. Both names are code page 437.
bool SameName(std::string_view a, std::string_view b) {
  auto upper = [](char c) { return Cp437Upper(static_cast<uint8_t>(c)); };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

// The entry of dir that answers to name (code page 437): the exact
// spelling in UTF-8 if it exists, else the first (in byte order) that
// differs only in case. A host name with a character the code page lacks,
// a control character or a byte that is no UTF-8 answers only to its exact
// spelling, never to the "?" it is listed with.
bool FindEntry(const std::string& dir, std::string_view name, std::string* actual) {
  struct stat st;
  const std::string host_name = Cp437TextToUtf8(name);
  std::string exact = dir + '/' + host_name;
  if (::lstat(exact.c_str(), &st) == 0) {
    *actual = host_name;
    return true;
  }
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(d)) {
    std::string_view candidate = entry->d_name;
    if (found && candidate >= *actual) continue;
    const Cp437Text shown = Utf8NameToCp437(candidate);
    if (shown.unkept == 0 && SameName(shown.bytes, name)) {
      *actual = std::string(candidate);
      found = true;
    }
  }
  ::closedir(d);
  return found;
}

// A drive is ready when its directory exists; stat answers at once, where a
// later open would only fail with a less telling error.
int ReadyDir(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return err::kDiskNotReady;
  return err::kNone;
}

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kInput:
      return O_RDONLY;
    case OpenMode::kOutput:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::kRandom:
      return O_RDWR | O_CREAT;
    case OpenMode::kCreate:
    case OpenMode::kCreateOverEmpty:
      // O_EXCL fails on a link of the name, even a dangling one; O_NOFOLLOW
      // says the same should anything change.
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

std::string DirOrDot(std::string dir) { return dir.empty() ? std::string(".") : dir; }

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Makes the entries of the directory holding path durable: a file made or
// renamed there is found after a power cut only once its directory is synced.
int SyncDirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int dir_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return errno;
  int result;
  do {
    result = ::fsync(dir_fd);
  } while (result != 0 && errno == EINTR);
  int failure = result == 0 ? 0 : errno;
  ::close(dir_fd);
  return failure;
}

// An empty plain file at path, no link, opened for reading and writing; -1
// when there is none such.
int OpenEmptyFile(const std::string& path) {
  int fd = OpenRetrying(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

HostDisk::HostDisk(std::string current_dir) : current_dir_(DirOrDot(std::move(current_dir))) {}

HostDisk::~HostDisk() {
  for (const auto& [id, file] : files_) ::close(file.fd);
}

bool HostDisk::MapDrive(char letter, std::string dir) {
  int index = DriveIndex(letter);
  if (index < 0) return false;
  drives_[index] = DirOrDot(std::move(dir));
  return true;
}

int HostDisk::ErrorFromErrno(int error) {
  for (const ErrnoError& entry : kErrnoErrors) {
    if (entry.errno_value == error) return entry.error;
  }
  return err::kDeviceIo;
}

int HostDisk::DriveDir(char letter, std::string* dir) const {
  int index = DriveIndex(letter);
  if (index < 0) return err::kDiskNotReady;
  if (drives_[index]) {
    *dir = *drives_[index];
  } else if (index == 0) {
    *dir = current_dir_;
  } else {
    return err::kDiskNotReady;
  }
  return ReadyDir(*dir);
}

int HostDisk::SplitDrive(std::string_view name, std::string* dir, std::string_view* rest) const {
  if (name.size() >= 2 && name[1] == ':') {
    if (DriveIndex(name[0]) < 0) return err::kBadFileName;
    *rest = name.substr(2);
    return DriveDir(name[0], dir);
  }
  *rest = name;
  *dir = current_dir_;
  return ReadyDir(*dir);
}

int HostDisk::Resolve(std::string_view name, std::string* path) const {
  std::string dir;
  std::string_view rest;
  if (int error = SplitDrive(name, &dir, &rest)) return error;
  if (rest.empty() || rest.find(':') != std::string_view::npos) return err::kBadFileName;
  if (rest.front() == '/' || rest.front() == '\\') return err::kPathNotFound;
  // A name ending in a separator names a directory, never a file.
  if (rest.back() == '/' || rest.back() == '\\') return err::kBadFileName;

  // ".." is applied to the typed components before any lookup, so the host
  // never sees one and no symbolic link can turn it into a way out.
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = std::min(rest.find_first_of("/\\", start), rest.size());
    std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return err::kPathNotFound;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  if (parts.empty()) return err::kBadFileName;

  std::string resolved = dir;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string actual;
    bool found = FindEntry(resolved, parts[i], &actual);
    if (!found && i + 1 < parts.size()) return err::kPathNotFound;
    resolved += '/';
    resolved += found ? actual : Cp437TextToUtf8(parts[i]);
  }
  *path = std::move(resolved);
  return err::kNone;
}

int HostDisk::Open(std::string_view name, OpenMode mode, FileId* id) {
  std::string path;
  if (int error = Resolve(name, &path)) return error;
  // O_NONBLOCK keeps a FIFO from holding the program until a writer comes;
  // anything but a regular file is refused below.
  int fd = OpenRetrying(path, OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == EEXIST && mode == OpenMode::kCreateOverEmpty) {
    fd = OpenEmptyFile(path);
    if (fd < 0) return err::kFileExists;
  }
  if (fd < 0) {
    const int failure = errno;
    // A FIFO without a reader, or a device without its hardware, refuses a
    // writing open before it can be told for what it is: no file.
    struct stat what;
    if ((failure == ENXIO || failure == ENODEV) && ::stat(path.c_str(), &what) == 0 && !S_ISREG(what.st_mode))
      return err::kPathAccess;
    return ErrorFromErrno(failure);
  }
  struct stat st;
  int error = err::kNone;
  if (::fstat(fd, &st) != 0) {
    error = ErrorFromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = err::kPathAccess;
  } else {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = ErrorFromErrno(errno);
  }
  if (error != err::kNone) {
    ::close(fd);
    return error;
  }
  OpenFile file{fd, mode, nullptr, st.st_dev, st.st_ino, {}};
  if (mode == OpenMode::kCreate || mode == OpenMode::kCreateOverEmpty) file.new_entry_dir = path;
  for (const auto& [other_id, other] : files_) {
    if (other.device == file.device && other.inode == file.inode) file.length = other.length;
  }
  if (file.length) {
    // Another id has it open already: this open may have emptied it.
    *file.length = static_cast<uint64_t>(st.st_size);
  } else {
    file.length = std::make_shared<uint64_t>(static_cast<uint64_t>(st.st_size));
  }
  *id = next_id_++;
  files_[*id] = std::move(file);
  return err::kNone;
}

int HostDisk::Close(FileId id) {
  auto it = files_.find(id);
  if (it == files_.end()) return err::kBadFileNumber;
  int fd = it->second.fd;
  files_.erase(it);
  // Linux releases the descriptor even when close reports EINTR.
  if (::close(fd) != 0 && errno != EINTR) return ErrorFromErrno(errno);
  return err::kNone;
}

int HostDisk::ReadAt(FileId id, uint64_t offset, std::span<uint8_t> buffer, size_t* got) {
  *got = 0;
  auto it = files_.find(id);
  if (it == files_.end()) return err::kBadFileNumber;
  if (it->second.mode == OpenMode::kOutput || it->second.mode == OpenMode::kAppend) return err::kBadFileMode;
  if (offset > kMaxOffset - buffer.size()) return err::kBadRecordNumber;
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = ::pread(it->second.fd, buffer.data() + done, buffer.size() - done,
                        static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  *got = done;
  return err::kNone;
}

int HostDisk::WriteAt(FileId id, uint64_t offset, std::span<const uint8_t> data) {
  auto it = files_.find(id);
  if (it == files_.end()) return err::kBadFileNumber;
  const OpenFile& file = it->second;
  if (file.mode == OpenMode::kInput) return err::kBadFileMode;
  bool append = file.mode == OpenMode::kAppend;
  if (!append && offset > kMaxOffset - data.size()) return err::kBadRecordNumber;
  if (data.empty()) return err::kNone;
  const uint64_t old_length = *file.length;
  const uint64_t start = append ? old_length : offset;

  size_t done = 0;
  int failure = 0;
  while (done < data.size()) {
    const uint8_t* from = data.data() + done;
    size_t count = data.size() - done;
    // O_APPEND puts every write at the end, so the offset is not used then.
    ssize_t n = append ? ::write(file.fd, from, count)
                       : ::pwrite(file.fd, from, count, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    if (n == 0) {
      failure = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (failure == 0) {
    *file.length = std::max(old_length, start + data.size());
    return err::kNone;
  }
  // A write that stopped part-way must not leave a partial record at the
  // end: the file gets its old length back. Bytes it overwrote inside the
  // old length stay overwritten. Should even the truncation fail, the
  // length kept is what the file holds now.
  if (done > 0 && ::ftruncate(file.fd, static_cast<off_t>(old_length)) != 0)
    *file.length = std::max(old_length, start + done);
  return ErrorFromErrno(failure);
}

int HostDisk::Length(FileId id, uint64_t* length) {
  auto it = files_.find(id);
  if (it == files_.end()) return err::kBadFileNumber;
  struct stat st;
  if (::fstat(it->second.fd, &st) != 0) return ErrorFromErrno(errno);
  *length = static_cast<uint64_t>(st.st_size);
  // What the file holds is the truth, whoever changed it.
  *it->second.length = *length;
  return err::kNone;
}

int HostDisk::Sync(FileId id) {
  auto it = files_.find(id);
  if (it == files_.end()) return err::kBadFileNumber;
  int result;
  do {
    result = ::fsync(it->second.fd);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return ErrorFromErrno(errno);
  // A file made by this open is kept only if its name is: the first sync
  // makes its directory entry durable too.
  if (!it->second.new_entry_dir.empty()) {
    if (int failure = SyncDirectoryOf(it->second.new_entry_dir)) return ErrorFromErrno(failure);
    it->second.new_entry_dir.clear();
  }
  return err::kNone;
}

int HostDisk::Rename(std::string_view from, std::string_view to) {
  std::string from_dir, to_dir;
  std::string_view rest;
  if (int error = SplitDrive(from, &from_dir, &rest)) return error;
  if (int error = SplitDrive(to, &to_dir, &rest)) return error;
  // Files never move from one drive to another.
  if (from_dir != to_dir) return err::kBadFileName;
  std::string from_path, to_path;
  if (int error = Resolve(from, &from_path)) return error;
  if (int error = Resolve(to, &to_path)) return error;

  struct stat st;
  // Only a file is renamed, as only a file opens: a link to one is taken as
  // what it leads to.
  if (::stat(from_path.c_str(), &st) != 0) return ErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return err::kPathAccess;
  // The host would replace an existing file; the old disks refused. The
  // lookup above found any file that differs only in case.
  if (::lstat(to_path.c_str(), &st) == 0) return err::kFileExists;
  if (errno != ENOENT) return ErrorFromErrno(errno);
  if (::renameat2(AT_FDCWD, from_path.c_str(), AT_FDCWD, to_path.c_str(), RENAME_NOREPLACE) != 0) {
    // Some file systems do not know RENAME_NOREPLACE; the test above stands in.
    if ((errno != EINVAL && errno != ENOSYS) || ::rename(from_path.c_str(), to_path.c_str()) != 0)
      return ErrorFromErrno(errno);
  }
  // The new name is durable only once its directory is.
  if (int failure = SyncDirectoryOf(to_path)) return ErrorFromErrno(failure);
  return err::kNone;
}

int HostDisk::RenameOver(std::string_view from, std::string_view to) {
  std::string from_dir, to_dir;
  std::string_view rest;
  if (int error = SplitDrive(from, &from_dir, &rest)) return error;
  if (int error = SplitDrive(to, &to_dir, &rest)) return error;
  if (from_dir != to_dir) return err::kBadFileName;
  std::string from_path, to_path;
  if (int error = Resolve(from, &from_path)) return error;
  if (int error = Resolve(to, &to_path)) return error;
  // The file replaced keeps its permissions: a settings file made read-only
  // on purpose stays so.
  struct stat old_file;
  if (::stat(to_path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode) &&
      ::chmod(from_path.c_str(), old_file.st_mode & 07777) != 0) {
    return ErrorFromErrno(errno);
  }
  if (::rename(from_path.c_str(), to_path.c_str()) != 0) return ErrorFromErrno(errno);
  // The new name is durable only once its directory is.
  if (int failure = SyncDirectoryOf(to_path)) return ErrorFromErrno(failure);
  return err::kNone;
}

int HostDisk::Remove(std::string_view name) {
  std::string path;
  if (int error = Resolve(name, &path)) return error;
  if (::unlink(path.c_str()) != 0) return ErrorFromErrno(errno);
  return err::kNone;
}

int HostDisk::CheckFree(std::string_view name) {
  std::string path;
  if (int error = Resolve(name, &path)) return error;
  struct stat st;
  // lstat: a link is a name taken, wherever it leads.
  if (::lstat(path.c_str(), &st) == 0) return err::kFileExists;
  return errno == ENOENT ? err::kNone : ErrorFromErrno(errno);
}

int HostDisk::SameFile(std::string_view name, FileId id, bool* same) {
  *same = false;
  auto it = files_.find(id);
  if (it == files_.end()) return err::kBadFileNumber;
  std::string path;
  if (int error = Resolve(name, &path)) return error;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ErrorFromErrno(errno);
  *same = st.st_dev == it->second.device && st.st_ino == it->second.inode;
  return err::kNone;
}

int HostDisk::FreeSpace(char drive, uint64_t* free_bytes, uint64_t* total_bytes) {
  std::string dir;
  if (int error = DriveDir(drive, &dir)) return error;
  struct statvfs fs;
  if (::statvfs(dir.c_str(), &fs) != 0) return ErrorFromErrno(errno);
  // Fragments, not blocks, are the unit of the counts.
  *free_bytes = uint64_t{fs.f_bavail} * fs.f_frsize;
  *total_bytes = uint64_t{fs.f_blocks} * fs.f_frsize;
  return err::kNone;
}

int HostDisk::List(char drive, std::vector<DirEntry>* entries) {
  std::string dir;
  if (int error = DriveDir(drive, &dir)) return error;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return ErrorFromErrno(errno);
  std::vector<DirEntry> found;
  errno = 0;
  while (const dirent* entry = ::readdir(d)) {
    std::string_view name = entry->d_name;
    struct stat st;
    // Links count as what they point to; a dangling one is no entry, and
    // neither is anything but a file or a directory.
    if (name != "." && name != ".." && ::fstatat(::dirfd(d), entry->d_name, &st, 0) == 0) {
      if (S_ISREG(st.st_mode)) {
        found.push_back(DirEntry{std::string(name), static_cast<uint64_t>(st.st_size), false});
      } else if (S_ISDIR(st.st_mode)) {
        found.push_back(DirEntry{std::string(name), 0, true});
      }
    }
    errno = 0;
  }
  int failure = errno;
  ::closedir(d);
  if (failure != 0) return ErrorFromErrno(failure);
  // In the host's order of names; two that show alike keep it.
  std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  for (DirEntry& entry : found) entry.name = Utf8NameToCp437(entry.name).bytes;
  *entries = std::move(found);
  return err::kNone;
}

}  // namespace orvanel::pc
