#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/error_numbers.h"

namespace orvanel::pc {

// Files and drives. A file name is "X:NAME" (drive letter A-H, any case) or a
// plain name in the current directory; see host_disk.h for how drives map
// onto directories. Every operation returns an error number (error_numbers.h),
// 0 on success, and changes nothing visible on failure.
enum class OpenMode {
  kInput,   // existing file, reading
  kOutput,  // created or emptied, writing
  kAppend,  // created if missing, writing at its end
  kRandom,  // created if missing, reading and writing anywhere
  // Created new, reading and writing anywhere: never over anything that
  // answers to the name (58), a link included, even one that leads nowhere,
  // so nothing is ever written through a link.
  kCreate,
  // As kCreate, but an empty plain file of the name (not a link) is taken
  // as the new file: what a create that stopped before its first write
  // left behind.
  kCreateOverEmpty,
};

using FileId = int;

struct DirEntry {
  std::string name;  // in code page 437, as the program shows it
  uint64_t size = 0;
  bool directory = false;  // a subdirectory (its size is 0)
};

class Disk {
 public:
  virtual ~Disk() = default;

  virtual int Open(std::string_view name, OpenMode mode, FileId* id) = 0;
  virtual int Close(FileId id) = 0;
  // Reads up to buffer.size() bytes at the offset; *got < buffer.size() only
  // at the end of the file.
  virtual int ReadAt(FileId id, uint64_t offset, std::span<uint8_t> buffer, size_t* got) = 0;
  // Writes all of data at the offset (extending the file as needed); in
  // kAppend mode the offset is ignored and data goes to the end.
  virtual int WriteAt(FileId id, uint64_t offset, std::span<const uint8_t> data) = 0;
  virtual int Length(FileId id, uint64_t* length) = 0;
  // Makes everything written so far durable.
  virtual int Sync(FileId id) = 0;

  // Gives a file a new name on the same drive; an existing file of the new
  // name (a link included) is never replaced (58), and only a file is
  // renamed (a directory is 75).
  virtual int Rename(std::string_view from, std::string_view to) = 0;
  // Renames a file over another of the same drive, replacing it in one step:
  // a reader of `to` finds the old file or the new one, never neither. For
  // the program's own files, never for a name the user typed. The new file
  // takes the permissions of the one it replaces. A disk that cannot do it
  // in one step refuses.
  virtual int RenameOver(std::string_view /*from*/, std::string_view /*to*/) { return err::kDeviceIo; }
  virtual int Remove(std::string_view name) = 0;
  // Whether a new file may take the name: 0 when nothing answers to it, 58
  // when something does, whatever it is (a file, a directory, a link, even
  // one that leads nowhere), else the error of the lookup.
  virtual int CheckFree(std::string_view /*name*/) { return err::kDeviceIo; }
  // Whether the name leads to the file open under id: the same file on the
  // disk, however the name is spelt, a link followed. 0 and *same, or the
  // error of the lookup with *same false (a name that leads nowhere is no
  // open file).
  virtual int SameFile(std::string_view /*name*/, FileId /*id*/, bool* same) {
    *same = false;
    return err::kDeviceIo;
  }
  // Free and total bytes of a drive (letter in either case).
  virtual int FreeSpace(char drive, uint64_t* free_bytes, uint64_t* total_bytes) = 0;
  // The files and subdirectories of a drive's directory, sorted by their
  // names on the host ("." and ".." are not entries).
  virtual int List(char drive, std::vector<DirEntry>* entries) = 0;
};

}  // namespace orvanel::pc
