/*
 * Asks for a drive, reads its entries and free space, and shows them as fixed-width text a page at
 * a time. ListDirectory leads: ListingLines drops the unlisted entries and packs the texts of
 * ListingEntry into lines, and ShowListing writes them. A disk error waits in ErrFlag while the
 * main screen is drawn again and is reported after that.
 */
#include "files/directory.h"

#include <algorithm>
#include <limits>

#include "core/text.h"
#include "files/disk_files.h"

namespace orvanel {

namespace {

constexpr int kListCheckpoint = 2014;
constexpr int kTrapCheckpoint = 2012;

constexpr size_t kNameColumns = 8;
constexpr size_t kExtensionColumns = 4;  // the dot and up to 3 characters
constexpr std::string_view kDirMark = "<DIR> ";
constexpr std::string_view kFileMark = "      ";

constexpr std::string_view kContinue = "   Press <SPACE BAR> to continue   ";
constexpr ScreenPos kContinuePos{25, 24};

}  // namespace

// ListDirectory tests with it too, so a drive holding nothing but dot names counts as empty.
bool Listed(const pc::DirEntry& entry) { return !entry.name.empty() && entry.name[0] != '.'; }

// The length is a multiple of kListingPlace in either form, which ListingLines relies on when it
// divides: the short form is 8 + 4 + 6 = 18.
std::string ListingEntry(const pc::DirEntry& entry) {
  const std::string_view mark = entry.directory ? kDirMark : kFileMark;
  const std::string& name = entry.name;
  const size_t dot = name.find('.');
  const bool one_dot = dot == std::string::npos || name.find('.', dot + 1) == std::string::npos;
  const size_t base = dot == std::string::npos ? name.size() : dot;
  const size_t extension = name.size() - base;
  if (one_dot && base <= kNameColumns && extension <= kExtensionColumns)
    return PadTo(name.substr(0, base), kNameColumns) + PadTo(name.substr(base), kExtensionColumns) +
           std::string(mark);

  // The name whole, its mark at the end of the last place it reaches.
  size_t width = kListingPlace;
  while (width - mark.size() < name.size()) width += kListingPlace;
  // A name of 13 characters does not fit the 12 columns beside the mark, so width grows to 36 and
  // the name is padded to 30.
  return PadTo(name, width - mark.size()) + std::string(mark);
}

std::vector<std::string> ListingLines(char drive, const std::vector<pc::DirEntry>& entries,
                                      uint64_t free_bytes) {
  std::vector<std::string> lines;
  lines.push_back(std::string(1, drive) + ":\\");
  std::string line;
  size_t places = 0;
  for (const pc::DirEntry& entry : entries) {
    if (!Listed(entry)) continue;
    std::string text = ListingEntry(entry);
    size_t needed = text.size() / kListingPlace;
    // With 3 places taken, an entry of 2 would make 5, so it begins a new line. Testing places > 0
    // keeps an entry wider than a whole line from pushing an empty line before it.
    if (places > 0 && places + needed > kListingPlacesPerLine) {
      lines.push_back(line);
      line.clear();
      places = 0;
    }
    line += text;
    places += needed;
    if (places >= kListingPlacesPerLine) {
      lines.push_back(line);
      line.clear();
      places = 0;
    }
  }
  if (places > 0) lines.push_back(line);
  const uint64_t shown = std::min<uint64_t>(free_bytes, std::numeric_limits<uint32_t>::max());
  lines.push_back(" " + std::to_string(shown) + " Bytes free");
  return lines;
}

// version is held by reference, so the caller's string must outlive this object.
DiskFiles::DiskFiles(const Context& context, const std::string& version)
    : Feature(context), version_(version) {}

// A page is the screen above the prompt's row. Each page waits for a key
// under the prompt; Esc at a page before the last ends the listing there.
void DiskFiles::ShowListing(const std::vector<std::string>& lines) {
  pc::Video& video = machine_.video;
  const auto attr = static_cast<uint8_t>(console_.NormalAttr);
  const size_t page = pc::Video::kRows - 1;
  for (size_t first = 0; first < lines.size(); first += page) {
    if (first > 0) console_.ClearScreen();
    const size_t end = std::min(lines.size(), first + page);
    for (size_t at = first; at < end; ++at) {
      video.TtyWrite(lines[at], attr);
      video.TtyWrite("\r\n", attr);
    }
    console_.PrintAt(kContinue, kContinuePos, Console::Shade::kInverse);
    // The prompt's 35 characters fill columns 24 to 58, so the cursor waits in the blanks at its
    // end.
    console_.MoveCursor({25, 57});
    video.SetCursorVisible(true);
    const pc::Key key = console_.WaitAnyKey();
    video.SetCursorVisible(false);
    if (key == pc::CharKey(27)) return;
  }
}

void DiskFiles::ListDirectory() {
  errors_.Checkpoint(kListCheckpoint);
  // The tests of ErrFlag below must see only what this listing met.
  errors_.ErrFlag = 0;
  char drive = 0;
  for (;;) {
    console_.ClearPromptRows();
    console_.PrintAt("ENTER DRIVE TO LIST (A-H):", {23, 49});
    const int pressed = console_.ReadKey({23, 76}).key;
    if (pressed == key::kEsc) return;
    const int letter = Console::UpperKey(pressed);
    if (letter >= 'A' && letter <= 'H') {
      drive = static_cast<char>(letter);
      break;
    }
    console_.ErrorBeep();
  }

  console_.ClearScreen();
  pc::Disk& disk = machine_.disk;
  std::vector<pc::DirEntry> entries;
  uint64_t free_bytes = 0, total_bytes = 0;
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  // A failed List skips FreeSpace, so the first error is the one kept.
  if (errors_.Check(disk.List(drive, &entries)) == 0 &&
      errors_.Check(disk.FreeSpace(drive, &free_bytes, &total_bytes)) == 0) {
    // Nothing to list is the system's "file not found".
    if (std::none_of(entries.begin(), entries.end(), Listed)) errors_.Check(pc::err::kFileNotFound);
  }
  errors_.SetErrorMode("Abort", kTrapCheckpoint);

  if (errors_.ErrFlag == 0) {
    // Two characters or fewer are at most a drive prefix: "A:" becomes "C:" when drive C is
    // listed, while "B:NAMES.KIV" stays.
    if (names_.FileName.size() <= 2) names_.FileName = std::string(1, drive) + ":";
    ShowListing(ListingLines(drive, entries, free_bytes));
  }

  console_.ClearScreen();
  console_.DrawMainScreen(version_, names_.FileName);
  console_.ShowCurrentRecord(names_.CurrentRecord, false, index_.NameCount, index_.CurrentLine);
  // This comes last because the ClearScreen above would wipe an error box shown earlier.
  if (errors_.ErrFlag != 0) console_.ReportError();
}

}  // namespace orvanel
