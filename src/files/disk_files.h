#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "context/context.h"
#include "core/errors.h"
#include "namefile/name_file.h"
#include "namefile/name_index.h"
#include "pc/machine.h"

namespace orvanel {

// The disk utilities of the menus: the directory listing, renaming and
// deleting a file. None keeps state of its own; they change FileName and,
// for the loaded file deleted, unload it.
class DiskFiles : private Feature {
 public:
  // version is the text the main screen's title bar shows when it is drawn
  // again after the listing.
  DiskFiles(const Context& context, const std::string& version);

  // Asks for a drive (A-H) and lists it on the whole screen, a screen at a
  // time, until a key is pressed on the last (or Esc on an earlier one), then
  // draws the main screen again. With no file loaded, the
  // drive listed becomes the one every file-name prompt offers.
  void ListDirectory();
  // Asks for an old and a new name and renames the file; never replaces a
  // file. The loaded file renamed stays loaded under its new name.
  void RenameFile();
  // Asks for a name and deletes the file; the loaded file is unloaded first.
  void DeleteFile();

 private:
  // Edits the file name in the field after label (printed at label_pos, by
  // the caller the first time) until Enter or Esc; a cursor or function key
  // that ends the field asks again from the offered text. Not upper-cased:
  // the disk takes a new name as typed.
  FileNameAnswer AskName(std::string_view label, ScreenPos label_pos, std::string_view offered);
  // The listing's lines from the top of the cleared screen, paged.
  void ShowListing(const std::vector<std::string>& lines);

  const std::string& version_;
};

}  // namespace orvanel
