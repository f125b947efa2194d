#pragma once

// The disk directory as the listing shows it.
//
//   A:\                                  <- the directory line
//   NAMES   .KIV      LETTER  .TXT      OLD         <DIR> README
//    123456 Bytes free
//
// The first line is the drive letter, a colon and a backslash (the drive's
// own directory is the one listed). Each entry takes 18 columns: the name in
// 8, the extension in 4 (its dot and up to 3 characters, or 4 blanks), then
// "<DIR> " for a subdirectory or 6 blanks; four go on a line. A name that
// does not fit that form (more than 8 characters before its dot or 3 after
// it, or more than one dot) is shown whole, in as many 18-column places as
// it needs with "<DIR> " or the blanks at the end of the last one, so the
// user can type the name they see; a line takes the places that fit and an
// entry that does not fit begins the next line. Names that begin with a dot
// are the hidden files here and are not listed. The last line is the free
// space in bytes, with a blank before and after the number, and "Bytes
// free"; a figure beyond 4,294,967,295 shows as that, as every free-space
// figure of the program does.

#include <cstdint>
#include <string>
#include <vector>

#include "pc/disk.h"

namespace orvanel {

constexpr size_t kListingPlace = 18;
constexpr size_t kListingPlacesPerLine = 4;

bool Listed(const pc::DirEntry& entry);

// The entry's text: a whole number of places.
std::string ListingEntry(const pc::DirEntry& entry);

// Every line of the listing, without line ends. Only the listed entries
// appear, in the order given.
std::vector<std::string> ListingLines(char drive, const std::vector<pc::DirEntry>& entries,
                                      uint64_t free_bytes);

}  // namespace orvanel
