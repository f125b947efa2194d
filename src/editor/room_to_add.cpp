#include <algorithm>
#include <cstdio>

#include "core/disk_space.h"
#include "core/text.h"
#include "editor/name_editor.h"

namespace orvanel {

namespace {

// Free space beyond this adds nothing to the room shown.
constexpr uint32_t kFreeSpaceCounted = 2560000;
constexpr uint32_t kMinimumFree = 512;

}  // namespace

void NameEditor::ShowRoomToAdd() {
  errors_.Checkpoint(3000);
  if (console_.MessageAreaScreen != screen::kAddingNames) console_.ShowInMessageArea(screen::kAddingNames);
  errors_.ErrFlag = 0;
  DiskSpaceResult space = DiskSpace(machine_.disk, errors_, names_.FileName);
  if (errors_.ErrFlag != 0) return;
  uint32_t free_bytes = std::min(space.free_bytes, kFreeSpaceCounted);

  // Only when no deleted line can be reused does a new name need new room.
  if (index_.LineCount <= index_.NameCount) {
    if (index_.IndexCapacity <= index_.NameCount) {
      errors_.ErrFlag = pc::err::kIndexFull;
    } else if (free_bytes < kMinimumFree) {
      errors_.ErrFlag = pc::err::kDiskFull;
    }
  }
  errors_.Checkpoint(3001);
  if (errors_.ErrFlag != 0) return;

  int index_room = index_.IndexCapacity - index_.NameCount;
  int records = static_cast<int>(free_bytes / 256);
  // Every 19 names need an index record of their own: records / 20 rounded up.
  int disk_room = records - (records + 19) / 20 + (index_.LineCount - index_.NameCount);
  int room = std::min(index_room, disk_room);

  std::string last_name = PadTo(names_.SavedRecord.Line(1), 40);
  last_name.replace(34, 6, PadTo(names_.SavedRecord.Line(13), 6));
  console_.PrintAt(last_name, {20, 3});
  char room_text[48];
  std::snprintf(room_text, sizeof room_text, "Room to add%5d more names", room);
  console_.PrintAt(room_text, {22, 10});
}

}  // namespace orvanel
