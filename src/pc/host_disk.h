#pragma once

#include <sys/types.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "pc/disk.h"

namespace orvanel::pc {

// Files and drives on the host's file system.
//
// A drive letter A-H maps to a directory: A: is the current directory unless
// mapped elsewhere, B: to H: are not ready (error 71) unless mapped. A name
// after the drive (or a name without a drive, which is in the current
// directory) is looked up component by component, case-insensitively, as the
// old disks did: an existing "names.csv" answers to "A:NAMES.CSV"; a new file
// takes the name as given. "\" and "/" both separate subdirectories.
//
// Names are code page 437 in the program and UTF-8 on the host: a name the
// program passes has its bytes 128-255 written as the characters the code
// page gives them ("CAF\x82" is the file "CAFé"), and a host name comes back
// from List in code page 437, with "?" for each character the page lacks,
// each control character and each byte that is no part of well-formed
// UTF-8. Case is blind for a-z and for the accented letters the page has in
// both cases ("A:M\x9ALLER.CSV" opens "müller.csv"). A host name with a "?"
// in its listed form answers only to its exact UTF-8 spelling, never to
// that "?"; one stored decomposed (a letter and a combining accent) answers
// as the letter it makes. An empty
// name is error 64; a name whose path would climb out of its drive's
// directory (".." past the top, or an absolute path) is error 76. errno maps
// onto the program's numbers: ENOENT 53, EEXIST 58, ENOSPC/EDQUOT/EFBIG 61,
// EACCES/EPERM/EROFS 70, EIO 72, ENAMETOOLONG/EINVAL 64, ENOTDIR 76, EISDIR
// 75, EMFILE/ENFILE 67, anything else 57; an unmapped drive or a drive whose
// directory is missing is 71. Nothing here ever waits for the user.
//
// As on the old disks: a ':' after the drive prefix, or a name ending in a
// separator, is 64; only regular files open (anything else is 75, so a FIFO
// never blocks); Rename refuses an existing target (58, where the host would
// replace it), a target on another drive (64) and anything but a file as
// the old name (75); RenameOver replaces. Both sync the directory after,
// and so does the first Sync of a file a kCreate open made, so that a name
// the program made is as durable as the bytes under it. The last part of a name is looked up with lstat, so a link that leads
// nowhere still answers to its name: kCreate finds it taken, as does
// CheckFree. A write that fails part-way gives the file its
// old length back. List gives regular files and directories, links as what
// they point to.
//
// The length of each open file is kept from its open on and brought up to
// date by its writes and the truncation of a failed one, so that a write
// needs no look at the file first. Every id open on the same file shares
// one length; only a change made outside the program while the file is open
// goes unseen, until Length looks at the file again.
class HostDisk final : public Disk {
 public:
  explicit HostDisk(std::string current_dir);
  ~HostDisk() override;

  // Maps a drive letter (either case) to a directory; returns false for a
  // letter outside A-H.
  bool MapDrive(char letter, std::string dir);
  const std::string& CurrentDir() const { return current_dir_; }

  int Open(std::string_view name, OpenMode mode, FileId* id) override;
  int Close(FileId id) override;
  int ReadAt(FileId id, uint64_t offset, std::span<uint8_t> buffer, size_t* got) override;
  int WriteAt(FileId id, uint64_t offset, std::span<const uint8_t> data) override;
  int Length(FileId id, uint64_t* length) override;
  int Sync(FileId id) override;
  int Rename(std::string_view from, std::string_view to) override;
  int RenameOver(std::string_view from, std::string_view to) override;
  int Remove(std::string_view name) override;
  int CheckFree(std::string_view name) override;
  int SameFile(std::string_view name, FileId id, bool* same) override;
  int FreeSpace(char drive, uint64_t* free_bytes, uint64_t* total_bytes) override;
  int List(char drive, std::vector<DirEntry>* entries) override;

  // errno -> the program's error number.
  static int ErrorFromErrno(int error);

 private:
  struct OpenFile {
    int fd = -1;
    OpenMode mode = OpenMode::kInput;
    // The file's length, shared by every id open on it.
    std::shared_ptr<uint64_t> length;
    dev_t device = 0;
    ino_t inode = 0;
    // The directory of a file this open created, until a sync has made its
    // entry durable along with its bytes; empty otherwise.
    std::string new_entry_dir;
  };
  // Resolves a program file name to a host path; 0 or an error number.
  int Resolve(std::string_view name, std::string* path) const;
  // The directory of a name's drive (the current directory for a name
  // without one) and the rest of the name.
  int SplitDrive(std::string_view name, std::string* dir, std::string_view* rest) const;
  int DriveDir(char letter, std::string* dir) const;

  std::string current_dir_;
  std::array<std::optional<std::string>, 8> drives_;
  std::map<FileId, OpenFile> files_;
  FileId next_id_ = 1;
};

}  // namespace orvanel::pc
