/*
 * Models the PC text screen in memory, with a cursor that works on page 0. TtyWrite and Clear put
 * their characters through PutCell, which ignores positions off the page, and ScrollUp makes room
 * when output runs past the last row. The adapter type has no field of its own: it lives in the
 * BIOS equipment word, so a change there also moves the segment the memory answers at.
 */
#include "pc/video.h"

#include <algorithm>

namespace orvanel::pc {

Video::Video(bool monochrome) {
  for (uint32_t at = 0; at < kMemoryBytes; at += 2) {
    memory_[at] = ' ';
    memory_[at + 1] = 0x07;
  }
  SetMonochrome(monochrome);
}

void Video::SetMonochrome(bool monochrome) {
  uint16_t equipment = PeekWord(0, kEquipmentWord);
  // Replaces bits 4-5 alone and keeps the rest of the word.
  equipment = static_cast<uint16_t>((equipment & ~0x30) | (monochrome ? 0x30 : 0x20));
  PokeWord(0, kEquipmentWord, equipment);
  PokeWord(0, kCrtPortWord, monochrome ? kMonoCrtPort : kColourCrtPort);
}

uint32_t Video::CellOffset(int row, int column, int page) const {
  // Row 2, column 3 of page 1 is 4096 + 160 + 4 = 4260. Nothing is checked here, so callers must
  // pass a position on the page.
  return static_cast<uint32_t>(page) * kPageBytes + static_cast<uint32_t>((row - 1) * 160 + (column - 1) * 2);
}

uint8_t Video::CharAt(int row, int column, int page) const { return memory_[CellOffset(row, column, page)]; }

uint8_t Video::AttrAt(int row, int column, int page) const { return memory_[CellOffset(row, column, page) + 1]; }

void Video::PutCell(int row, int column, uint8_t character, uint8_t attr, int page) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns || page < 0 || page >= kPages) return;
  uint32_t at = CellOffset(row, column, page);
  memory_[at] = character;
  memory_[at + 1] = attr;
}

void Video::SetCursor(int row, int column) {
  cursor_row_ = std::clamp(row, 1, kRows);
  cursor_column_ = std::clamp(column, 1, kColumns);
}

void Video::SetCursorShape(int start_line, int end_line) {
  cursor_start_ = start_line;
  cursor_end_ = end_line;
}

void Video::ScrollUp(uint8_t attr) {
  // The ranges overlap, which a forward copy allows because the destination starts before the
  // source.
  std::copy(memory_.begin() + 160, memory_.begin() + 160 * kRows, memory_.begin());
  for (int column = 1; column <= kColumns; ++column) PutCell(kRows, column, ' ', attr);
}

void Video::TtyWrite(std::string_view text, uint8_t attr) {
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == '\r') {
      cursor_column_ = 1;
      continue;
    }
    if (byte == '\n') {
      // A line feed keeps the column; on the last row the text moves up and the cursor stays.
      if (cursor_row_ == kRows) ScrollUp(attr);
      else ++cursor_row_;
      continue;
    }
    PutCell(cursor_row_, cursor_column_, byte, attr);
    // The wrap comes at once, so a character written at row 25, column 80 scrolls the page
    // immediately.
    if (++cursor_column_ > kColumns) {
      cursor_column_ = 1;
      if (cursor_row_ == kRows) ScrollUp(attr);
      else ++cursor_row_;
    }
  }
}

void Video::Clear(uint8_t attr) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) PutCell(row, column, ' ', attr);
  SetCursor(1, 1);
}

std::array<std::array<uint8_t, Video::kColumns>, Video::kRows> Video::PageText(int page) const {
  std::array<std::array<uint8_t, kColumns>, kRows> text{};
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) text[row - 1][column - 1] = CharAt(row, column, page);
  return text;
}

}  // namespace orvanel::pc
