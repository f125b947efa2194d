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

namespace {

// A piece of the report with the count it tells.
struct Piece {
  std::string text;
  int count;
};

// The pieces in the order they are told: the parts not kept, then the
// changes; *parts the number of the former.
std::vector<Piece> PiecesOf(const ReadLosses& losses, size_t* parts) {
  std::vector<Piece> pieces;
  auto text_of = [](const ReadLosses::Entry& entry) {
    return std::to_string(entry.count) + " " + std::string(entry.count == 1 ? entry.kind.one : entry.kind.many);
  };
  for (const auto& entry : losses.Entries())
    if (entry.kind.part) pieces.push_back({text_of(entry), entry.count});
  *parts = pieces.size();
  if (!pieces.empty()) pieces.back().text += " NOT KEPT";
  for (const auto& entry : losses.Entries())
    if (!entry.kind.part) pieces.push_back({text_of(entry), entry.count});
  return pieces;
}

// Packs the pieces into rows of `width`, the last row no wider than
// last_width: the parts one after another, each change on the first row
// with room for it. The count of what found no room.
int Pack(const std::vector<Piece>& pieces, size_t parts, size_t width, size_t rows, size_t last_width,
         std::vector<std::string>* out) {
  out->clear();
  auto room = [&](size_t row) { return row + 1 == rows ? last_width : width; };
  int left = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    bool placed = false;
    for (size_t r = i < parts && !out->empty() ? out->size() - 1 : 0; r < out->size() && !placed; ++r) {
      if ((*out)[r].size() + 2 + piece.text.size() > room(r)) continue;
      (*out)[r] += ", " + piece.text;
      placed = true;
    }
    // Each row begins with a blank, as a count shown alone does.
    if (!placed && out->size() < rows && (1 + piece.text.size() <= room(out->size()) || out->empty())) {
      out->push_back((" " + piece.text).substr(0, width));
      placed = true;
    }
    if (!placed) left += piece.count;
  }
  return left;
}

}  // namespace

std::vector<std::string> LossRows(const ReadLosses& losses, size_t width, size_t rows) {
  size_t parts = 0;
  const std::vector<Piece> pieces = PiecesOf(losses, &parts);
  std::vector<std::string> out;
  auto pack = [&](size_t last_width) { return Pack(pieces, parts, width, rows, last_width, &out); };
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
