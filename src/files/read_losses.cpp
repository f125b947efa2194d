#include "files/read_losses.h"

#include <algorithm>

namespace orvanel {

void ReadLosses::Add(const LossKind& kind, int count) {
  if (count <= 0) return;
  auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.kind == kind; });
  if (entry == entries_.end()) {
    entries_.push_back({kind, count});
  } else {
    entry->count += count;
  }
}

void ReadLosses::Add(const ReadLosses& other) {
  for (const Entry& entry : other.entries_) Add(entry.kind, entry.count);
}

int ReadLosses::Count(const LossKind& kind) const {
  auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.kind == kind; });
  return entry == entries_.end() ? 0 : entry->count;
}

std::vector<std::string> LossRows(const ReadLosses& losses, size_t width, size_t rows) {
  // The pieces in the order they are told, each with its count.
  struct Piece {
    std::string text;
    int count;
  };
  std::vector<Piece> pieces;
  auto text_of = [](const ReadLosses::Entry& entry) {
    return std::to_string(entry.count) + " " +
           std::string(entry.count == 1 ? entry.kind.one : entry.kind.many);
  };
  for (const auto& entry : losses.Entries())
    if (entry.kind.part) pieces.push_back({text_of(entry), entry.count});
  const size_t parts = pieces.size();
  if (!pieces.empty()) pieces.back().text += " NOT KEPT";
  for (const auto& entry : losses.Entries())
    if (!entry.kind.part) pieces.push_back({text_of(entry), entry.count});

  // Packs the pieces into rows, the last row no wider than last_width: the
  // parts one after another, each change on the first row with room for
  // it. The count of what found no room.
  std::vector<std::string> out;
  auto pack = [&](size_t last_width) {
    out.clear();
    auto room = [&](size_t row) { return row + 1 == rows ? last_width : width; };
    int left = 0;
    for (const Piece& piece : pieces) {
      const bool part = &piece < &pieces.front() + static_cast<std::ptrdiff_t>(parts);
      bool placed = false;
      for (size_t r = part && !out.empty() ? out.size() - 1 : 0; r < out.size() && !placed; ++r) {
        if (out[r].size() + 2 + piece.text.size() > room(r)) continue;
        out[r] += ", " + piece.text;
        placed = true;
      }
      // Each row begins with a blank, as a count shown alone does.
      if (!placed && out.size() < rows && (1 + piece.text.size() <= room(out.size()) || out.empty())) {
        out.push_back((" " + piece.text).substr(0, width));
        placed = true;
      }
      if (!placed) left += piece.count;
    }
    return left;
  };
  if (rows == 0 || pack(width) == 0) return out;
  // The last row tells how much more there was.
  const std::string longest_tail = ", AND 99999 MORE";
  const int more = pack(width > longest_tail.size() ? width - longest_tail.size() : 0);
  const std::string tail = "AND " + std::to_string(more) + " MORE";
  if (out.size() < rows) {
    out.push_back(" " + tail);
  } else {
    out.back() += ", " + tail;
  }
  return out;
}

}  // namespace orvanel
