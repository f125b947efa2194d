#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace orvanel::pc {

// The PC text display as the program sees it: four pages of 4096 bytes of
// video memory (each cell a character byte followed by an attribute byte,
// 80 x 25 cells a page) reached at segment B800 on a colour adapter or B000 on
// a monochrome one; the BIOS data area words the program reads at segment 0;
// the display status register; and the BIOS cursor with its teletype output.
//
// Rows and columns are counted from 1. The terminal backend paints page 0
// from this memory; tests read it directly.
class Video {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kPages = 4;
  static constexpr uint32_t kPageBytes = 4096;
  static constexpr uint32_t kMemoryBytes = kPages * kPageBytes;
  static constexpr uint16_t kColourSegment = 0xB800;
  static constexpr uint16_t kMonoSegment = 0xB000;
  static constexpr uint32_t kEquipmentWord = 0x410;  // bits 4-5 = 11: monochrome 80 columns
  static constexpr uint32_t kCrtPortWord = 0x463;    // CRT controller base port
  static constexpr uint16_t kColourCrtPort = 0x3D4;
  static constexpr uint16_t kMonoCrtPort = 0x3B4;

  explicit Video(bool monochrome = false);

  // Memory as segment:offset. Segment 0 is the BIOS data area (its first
  // 1280 bytes); the adapter's segment (B800 or B000) is the video memory.
  // Reads anywhere else give 0xFF; writes anywhere else are dropped.
  uint8_t PeekByte(uint16_t segment, uint32_t offset) const;
  void PokeByte(uint16_t segment, uint32_t offset, uint8_t value);
  uint16_t PeekWord(uint16_t segment, uint32_t offset) const;
  void PokeWord(uint16_t segment, uint32_t offset, uint16_t value);

  // Port input. The display status register (CRT port + 6) reports
  // horizontal retrace in bit 0, which flips on every read so that a wait
  // for either state ends at once. Other ports read 0xFF.
  uint8_t InPort(uint16_t port);

  // One cell of a page.
  uint8_t CharAt(int row, int column, int page = 0) const;
  uint8_t AttrAt(int row, int column, int page = 0) const;
  void PutCell(int row, int column, uint8_t character, uint8_t attr, int page = 0);

  // BIOS cursor of page 0. SetCursor clamps to the screen.
  void SetCursor(int row, int column);
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }
  bool CursorVisible() const { return cursor_visible_; }
  void SetCursorShape(int start_line, int end_line);
  int CursorStartLine() const { return cursor_start_; }
  int CursorEndLine() const { return cursor_end_; }

  // BIOS teletype output at the cursor with an attribute: each character is
  // written and the cursor advances; carriage return and line feed move it;
  // past column 80 it wraps, and a line feed or wrap below row 25 scrolls
  // page 0 up one row.
  void TtyWrite(std::string_view text, uint8_t attr);

  // Clears page 0 to blanks in the attribute and homes the cursor.
  void Clear(uint8_t attr);
  void SetBorder(int colour) { border_ = colour; }
  int Border() const { return border_; }

  // Equipment word and CRT port as a monochrome or colour adapter sets them.
  void SetMonochrome(bool monochrome);
  bool Monochrome() const;
  // The segment the video memory answers at: B000 on a monochrome
  // adapter, B800 on a colour one.
  uint16_t Segment() const;

  // Page 0 as 25 lines of 80 bytes (tests and the painter).
  std::array<std::array<uint8_t, kColumns>, kRows> PageText(int page = 0) const;

  // Who shows page 0 to the user between key waits (the terminal's
  // painter); none by default.
  void SetPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }
  // The program shows progress while it works without waiting for a key
  // (a running count): the presenter shows the page if it is due.
  void Present() {
    if (presenter_) presenter_();
  }

 private:
  uint32_t CellOffset(int row, int column, int page) const;
  void ScrollUp(uint8_t attr);

  std::array<uint8_t, kMemoryBytes> memory_{};
  std::array<uint8_t, 1280> bios_data_{};
  bool retrace_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  bool cursor_visible_ = true;
  int cursor_start_ = 6;
  int cursor_end_ = 7;
  int border_ = 0;
  std::function<void()> presenter_;
};

// Inline: the console reads the status register and the equipment word,
// and writes a word of video memory, for every character it puts on the
// screen.
inline bool Video::Monochrome() const { return (bios_data_[kEquipmentWord] & 0x30) == 0x30; }

inline uint16_t Video::Segment() const { return Monochrome() ? kMonoSegment : kColourSegment; }

inline uint8_t Video::PeekByte(uint16_t segment, uint32_t offset) const {
  if (segment == 0) return offset < bios_data_.size() ? bios_data_[offset] : 0xFF;
  if (segment == Segment() && offset < kMemoryBytes) return memory_[offset];
  return 0xFF;
}

inline void Video::PokeByte(uint16_t segment, uint32_t offset, uint8_t value) {
  if (segment == 0) {
    if (offset < bios_data_.size()) bios_data_[offset] = value;
    return;
  }
  if (segment == Segment() && offset < kMemoryBytes) memory_[offset] = value;
}

inline uint16_t Video::PeekWord(uint16_t segment, uint32_t offset) const {
  return static_cast<uint16_t>(PeekByte(segment, offset) | PeekByte(segment, offset + 1) << 8);
}

inline void Video::PokeWord(uint16_t segment, uint32_t offset, uint16_t value) {
  PokeByte(segment, offset, static_cast<uint8_t>(value & 0xFF));
  PokeByte(segment, offset + 1, static_cast<uint8_t>(value >> 8));
}

inline uint8_t Video::InPort(uint16_t port) {
  if (port != PeekWord(0, kCrtPortWord) + 6) return 0xFF;
  retrace_ = !retrace_;
  return retrace_ ? 0x01 : 0x00;
}

}  // namespace orvanel::pc
