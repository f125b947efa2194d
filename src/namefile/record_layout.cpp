/*
 * Translates between names or index lines in memory and the 256-byte records of the name file,
 * without touching the disk itself. Names pass through EncodeNameRecord and DecodeNameRecord,
 * which share the slot offsets and widths; index lines pass through StoredFormOf and MemoryFormOf,
 * which exchange the places of pointer and AlphaKey, and the block functions do this for 19 lines
 * at a time. Both conversions exist for strings and for raw spans, and the two must give the same
 * bytes, so a layout change belongs in both. Nothing is kept between calls.
 */
#include "namefile/record_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/text.h"

namespace orvanel {
namespace {

constexpr uint8_t kSpace = ' ';
constexpr size_t kPointerWidth = 2;
constexpr size_t kAlphaWidth = 5;
constexpr size_t kZipWidth = 6;

// Copies without a bounds check: offset plus length must stay within 256. The last index line
// starts at 18 * 13 = 234 and ends at 247, where the 7-byte marker begins.
void Put(RecordBytes& bytes, size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string Get(const RecordBytes& bytes, size_t offset, size_t width) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

std::string Line13(std::string_view text) { return PadTo(text, kIndexLineSize); }

// Each byte goes through uint8_t first, since a signed char of 0xFF would extend its sign over the
// high byte. FE FF gives 0xFFFE, which is -2.
int16_t PointerOf(std::string_view two_bytes) {
  auto low = static_cast<uint8_t>(two_bytes[0]);
  auto high = static_cast<uint8_t>(two_bytes[1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// Keeps the low 16 bits, low byte first: 300 (0x012C) becomes 2C 01, and 32768 becomes 00 80.
std::string PointerBytes(int value) {
  auto bits = static_cast<uint16_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

}  // namespace

namespace {

// One slot into its field, over the spaces. A text that fills its field (as
// most do: the editor pads them) is one copy of a size known here.
template <size_t kSlot>
void PutSlot(const NameRecord& record, uint8_t* bytes) {
  constexpr auto kWidth = static_cast<size_t>(NameRecord::kWidths[kSlot - 1]);
  const std::string& text = record.Line(kSlot);
  uint8_t* field = bytes + kSlotOffsets[kSlot - 1];
  // A longer text is cut here; a shorter one relies on the spaces EncodeNameRecord has already put
  // in the field.
  if (text.size() >= kWidth) {
    std::memcpy(field, text.data(), kWidth);
  } else {
    std::memcpy(field, text.data(), text.size());
  }
  // Raised in the encoded bytes, so the caller's record keeps its own spelling. The plain range
  // test leaves bytes above 127 alone whatever the locale.
  if constexpr (kSlot == kAlphaKeySlot || kSlot == kZipKeySlot) {
    for (size_t i = 0; i < kWidth; ++i)
      if (field[i] >= 'a' && field[i] <= 'z') field[i] = static_cast<uint8_t>(field[i] - 'a' + 'A');
  }
}

template <size_t... kSlots>
void PutSlots(const NameRecord& record, uint8_t* bytes, std::index_sequence<kSlots...>) {
  (PutSlot<kSlots + 1>(record, bytes), ...);
}

}  // namespace

RecordBytes EncodeNameRecord(const NameRecord& record) {
  RecordBytes bytes;
  EncodeNameRecord(record, bytes);
  return bytes;
}

void EncodeNameRecord(const NameRecord& record, RecordBytes& bytes) {
  // Must come before the slots: it supplies their padding and the tail from byte 237, which no
  // slot writes, and clears what a reused buffer held.
  bytes.fill(kSpace);
  PutSlots(record, bytes.data(), std::make_index_sequence<NameRecord::kSlots>());
}

NameRecord DecodeNameRecord(const RecordBytes& bytes) {
  NameRecord record;
  DecodeNameRecord(bytes, record);
  return record;
}

void DecodeNameRecord(const RecordBytes& bytes, NameRecord& record) {
  for (int slot = 1; slot <= NameRecord::kSlots; ++slot)
    record.Line(slot).assign(reinterpret_cast<const char*>(bytes.data()) + kSlotOffsets[slot - 1],
                             static_cast<size_t>(NameRecord::kWidths[slot - 1]));
}

void MarkDeleted(NameRecord& record) {
  record.Line(1) = std::string(kDeletedKey);
  record.Line(kAlphaKeySlot) = std::string(kDeletedKey);
  record.Line(kZipKeySlot) = std::string(kDeletedKey) + " ";
}

bool IsDeletedName(const NameRecord& record) {
  return IsDeletedKey(record.Line(1)) && IsDeletedKey(record.Line(kAlphaKeySlot));
}

std::string LiveAlphaKey(std::string_view key) {
  std::string live(key);
  // Only the fifth byte changes, from '|' (124) to a space (32), which sorts lower. A key that
  // passes either test has at least five bytes, so the index exists.
  if (live.starts_with(kDeletedKey) || live.starts_with(kFillerAlphaKey)) live[kAlphaWidth - 1] = ' ';
  return live;
}

std::string StoredFormOf(std::string_view index_line) {
  std::string line = Line13(index_line);
  // The absolute value is taken as an int, where 32768 fits. A memory line "SMITH", FE FF,
  // "012345" is stored as 02 00, "SMITH", "012345".
  int pointer =
      std::abs(static_cast<int>(PointerOf(std::string_view(line).substr(kAlphaWidth, kPointerWidth))));
  // -32768 has no positive 16-bit form; it is kept as its own bit pattern.
  return PointerBytes(pointer) + line.substr(0, kAlphaWidth) +
         line.substr(kAlphaWidth + kPointerWidth, kZipWidth);
}

std::string MemoryFormOf(std::string_view stored_line) {
  std::string line = Line13(stored_line);
  return line.substr(kPointerWidth, kAlphaWidth) + line.substr(0, kPointerWidth) +
         line.substr(kPointerWidth + kAlphaWidth, kZipWidth);
}

void MemoryFormOf(std::span<const uint8_t> stored_lines, std::span<uint8_t> memory_lines) {
  // The shorter span decides and a part line is dropped: 247 stored bytes with 130 bytes of room
  // give 10 lines. The spans must not overlap, because the AlphaKey is written before the pointer
  // is read.
  const size_t lines = std::min(stored_lines.size(), memory_lines.size()) / kIndexLineSize;
  const uint8_t* from = stored_lines.data();
  uint8_t* to = memory_lines.data();
  for (size_t n = 0; n < lines; ++n, from += kIndexLineSize, to += kIndexLineSize) {
    std::memcpy(to, from + kPointerWidth, kAlphaWidth);
    std::memcpy(to + kAlphaWidth, from, kPointerWidth);
    std::memcpy(to + kAlphaWidth + kPointerWidth, from + kPointerWidth + kAlphaWidth, kZipWidth);
  }
}

RecordBytes EncodeIndexBlock(std::span<const std::string> lines) {
  RecordBytes bytes;
  bytes.fill(kSpace);
  for (size_t i = 0; i < static_cast<size_t>(kLinesPerBlock); ++i) {
    // Filler can take the same path as real lines: its pointer bytes "00" are 0x3030, a positive
    // number, so the absolute value leaves them as they are.
    std::string_view line = i < lines.size() ? std::string_view(lines[i]) : kFillerLine;
    Put(bytes, i * kIndexLineSize, StoredFormOf(line));
  }
  Put(bytes, kMarkerOffset, kFileMarker);
  return bytes;
}

void EncodeIndexBlock(std::span<const uint8_t> memory_lines, RecordBytes& bytes) {
  static_assert(kFillerLine.size() == kIndexLineSize);
  const size_t lines = std::min(memory_lines.size() / kIndexLineSize, static_cast<size_t>(kLinesPerBlock));
  const uint8_t* from = memory_lines.data();
  uint8_t* to = bytes.data();
  // Runs over all 19 places even when fewer lines are given, so that `to` ends at byte 247, where
  // the fill below starts.
  for (size_t n = 0; n < static_cast<size_t>(kLinesPerBlock); ++n, to += kIndexLineSize) {
    const uint8_t* line =
        n < lines ? from + n * kIndexLineSize : reinterpret_cast<const uint8_t*>(kFillerLine.data());
    const auto bits = static_cast<uint16_t>(line[kAlphaWidth] | (line[kAlphaWidth + 1] << 8));
    // -32768 has no positive 16-bit form; it is kept as its own bit pattern.
    const auto pointer = static_cast<uint16_t>(std::abs(static_cast<int>(static_cast<int16_t>(bits))));
    to[0] = static_cast<uint8_t>(pointer & 0xFF);
    to[1] = static_cast<uint8_t>(pointer >> 8);
    std::memcpy(to + kPointerWidth, line, kAlphaWidth);
    std::memcpy(to + kPointerWidth + kAlphaWidth, line + kAlphaWidth + kPointerWidth, kZipWidth);
  }
  // Covers the last 9 bytes, 247 to 255. The marker then overwrites the first seven, so this order
  // matters.
  std::memset(to, kSpace, kRecordSize - kIndexAreaSize);
  Put(bytes, kMarkerOffset, kFileMarker);
}

std::array<std::string, kLinesPerBlock> DecodeIndexBlock(const RecordBytes& bytes) {
  std::array<std::string, kLinesPerBlock> lines;
  // Filler lines are returned like the others; finding the end of the index is left to the caller.
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i] = MemoryFormOf(Get(bytes, i * kIndexLineSize, kIndexLineSize));
  return lines;
}

RecordBytes BadIndexRecord() {
  RecordBytes bytes;
  bytes.fill(kSpace);
  // The rest of the index area is spaces, not filler, so the mark has to be tested before lines
  // are taken from the block: decoded as a line, these bytes would give the AlphaKey "AD*  ".
  Put(bytes, 0, kBadIndexMark);
  Put(bytes, kMarkerOffset, kFileMarker);
  return bytes;
}

bool HasFileMarker(const RecordBytes& bytes) {
  return Get(bytes, kMarkerOffset, kFileMarker.size()) == kFileMarker;
}

bool HasBadIndexMark(const RecordBytes& bytes) {
  return Get(bytes, 0, kBadIndexMark.size()) == kBadIndexMark;
}

}  // namespace orvanel
