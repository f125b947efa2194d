#pragma once

// The name file, byte for byte.
//
// Records. The file is a sequence of 256-byte records numbered from 1, with
// no header, trailer or length field: its length is whatever the highest
// written record makes it. Records form groups of 20; the first of each
// group (records 1, 21, 41, ..., 20k + 1) is an index block and the other 19
// hold names. Integers are 16-bit two's complement, low byte first; text is
// one byte per character (code page 437), padded on the right with spaces.
//
// Record pointers. Every name has a pointer p = 1, 2, 3, ... that never
// changes while the name exists; its record is |p| + (|p| - 1) / 19 + 1, so
// pointers 1-19 are records 2-20, 20-38 are records 22-40, 39 is record 42.
// No pointer ever names an index block.
//
// Name record (256 bytes):
//   offset width slot
//        0    30   1 NAME
//       30    30   2 ADD1
//       60    30   3 ADD2
//       90    30   4 ADD3
//      120    25   5 DEAR
//      145    25   6 PHONE
//      170    25   7 MISC 1
//      195    25   8 MISC 2
//      220     4   9 CODE
//      224     1  10 reserved, carried unchanged (a space in new names)
//      225     1  11 reserved, as slot 10
//      226     5  12 AlphaKey, upper case
//      231     6  13 ZipKey, upper case
//      237    19     unused: written as spaces, ignored on reading
// Text longer than its field is cut to the field on writing; the two keys
// have a-z raised to A-Z (other bytes unchanged) as they are written.
//
// Deleted name: NAME "|DEL|", AlphaKey "|DEL|", ZipKey "|DEL| "; the other
// lines stay as they were, and the record and its pointer are reused by the
// next name added. '|' (124) sorts after every digit and capital letter, so
// deleted names collect at the end of an index.
//
// Index block (256 bytes):
//   offset width
//        0   247  19 stored index lines of 13 bytes: lines 19k + 1 ... 19k + 19
//                 of the index in group k (counted from 0)
//      247     7  file marker "NAME1.1"
//      254     2  unused: written as spaces
// A stored index line is the record pointer (2 bytes, always positive: the
// selection marks of memory are not stored), the AlphaKey (5) and the ZipKey
// (6). The in-memory index line holds the same parts in another order:
// AlphaKey (5), pointer (2), ZipKey (6).
//
// The stored index lists the names in ascending order of AlphaKey (unsigned
// bytes), line 1 first in record 1. After the last line comes at least one
// filler line, and the rest of the last block is filler too: "00" then
// eleven '|' stored ("|||||00||||||" in memory form). A reader takes the
// first line whose AlphaKey is "|||||" as the end of the index. A store
// writes every block from record 1 up to the one holding the first filler.
//
// Bad index mark. Record 1 reading "*BAD*", 242 spaces, "NAME1.1" (and two
// unused bytes) says that the stored index is not valid; the file is then
// loaded by rebuilding the index from the keys in the name records. A file
// that has never been stored carries this mark.
//
// Identification. A file is a name file when bytes 247-253 of record 1 read
// "NAME1.1".

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/name_record.h"

namespace orvanel {

constexpr size_t kRecordSize = 256;
using RecordBytes = std::array<uint8_t, kRecordSize>;

constexpr int kGroupSize = 20;
constexpr int kLinesPerBlock = 19;
constexpr size_t kIndexLineSize = 13;
constexpr size_t kIndexAreaSize = kLinesPerBlock * kIndexLineSize;  // 247
constexpr size_t kMarkerOffset = 247;
constexpr std::string_view kFileMarker = "NAME1.1";
constexpr std::string_view kBadIndexMark = "*BAD*";

// The field offsets of the 13 slots in a name record.
constexpr std::array<size_t, NameRecord::kSlots> kSlotOffsets = {0,   30,  60,  90,  120, 145, 170,
                                                                 195, 220, 224, 225, 226, 231};
constexpr int kAlphaKeySlot = 12;
constexpr int kZipKeySlot = 13;

// The deleted form of NAME and AlphaKey; the ZipKey is this and a space.
constexpr std::string_view kDeletedKey = "|DEL|";
// A filler line in memory form (AlphaKey "|||||", pointer bytes "00", ZipKey
// "||||||"); its stored form is "00|||||||||||".
constexpr std::string_view kFillerLine = "|||||00||||||";
constexpr std::string_view kFillerAlphaKey = "|||||";

// The record of a pointer (its absolute value). Pointer 0 names no name and
// gives record 0, which every read and write refuses as a bad record number,
// so a stray zero pointer can never overwrite the first index block.
constexpr int FileRecordOf(int pointer) {
  const int p = pointer < 0 ? -pointer : pointer;
  if (p == 0) return 0;
  return p + (p - 1) / kLinesPerBlock + 1;
}

// The 13 slots placed in their fields, padded with spaces or cut; the keys
// raised to upper case; the unused tail spaces.
RecordBytes EncodeNameRecord(const NameRecord& record);
// The same into bytes the caller holds, every one of them written.
void EncodeNameRecord(const NameRecord& record, RecordBytes& bytes);
// The 13 slots at their full field widths, trailing spaces included.
NameRecord DecodeNameRecord(const RecordBytes& bytes);
// The same into a record, reusing the room its texts have.
void DecodeNameRecord(const RecordBytes& bytes, NameRecord& record);

// Turns a name into its deleted form (NAME and both keys; other lines kept).
void MarkDeleted(NameRecord& record);
// Whether the five bytes of an AlphaKey, as an index line or a name record
// holds them, are the deleted key: the one test of a deleted line. Four
// bytes and one, each compared whole, as the sort and the loads ask it of
// every line.
inline bool IsDeletedKey(const void* alpha) {
  static_assert(kDeletedKey.size() == 5);
  return std::memcmp(alpha, kDeletedKey.data(), 4) == 0 &&
         static_cast<const char*>(alpha)[4] == kDeletedKey[4];
}
inline bool IsDeletedKey(std::string_view alpha) { return alpha.size() >= 5 && IsDeletedKey(alpha.data()); }
// A deleted name: NAME begins with "|DEL|" and the AlphaKey is "|DEL|", as
// every deletion writes them. A live name may be typed to begin the same
// way, but never has that AlphaKey (see LiveAlphaKey). The same of a name
// record's bytes.
bool IsDeletedName(const NameRecord& record);
inline bool IsDeletedNameRecord(const uint8_t* record) {
  return IsDeletedKey(record) && IsDeletedKey(record + kSlotOffsets[kAlphaKeySlot - 1]);
}
// The AlphaKey a live name is written and indexed with: its own, except
// for the two keys that mean something else in an index. "|DEL|", by which
// the index knows a deleted line (and gives its record to the next name
// added), becomes "|DEL "; "|||||", the filler that ends a stored index
// (and every line after it), becomes "|||| ". Each sorts just before the
// key it replaces.
std::string LiveAlphaKey(std::string_view key);

// Memory form <-> stored form of one 13-byte index line. The stored pointer
// is the absolute value of the one in memory. A shorter text is taken as if
// padded with spaces.
std::string StoredFormOf(std::string_view index_line);
std::string MemoryFormOf(std::string_view stored_line);
// The memory form of whole stored lines as they lie in an index block, into
// as many lines of memory form (both spans as long, whole lines).
void MemoryFormOf(std::span<const uint8_t> stored_lines, std::span<uint8_t> memory_lines);

// An index block from up to 19 index lines in memory form; the lines it is
// not given are filler lines.
RecordBytes EncodeIndexBlock(std::span<const std::string> lines);
// The same from whole lines in memory form as they lie in the index, 13
// bytes each (up to 19 of them; a part line is left out), into bytes the
// caller holds.
void EncodeIndexBlock(std::span<const uint8_t> memory_lines, RecordBytes& bytes);
// The 19 index lines of a block, in memory form.
std::array<std::string, kLinesPerBlock> DecodeIndexBlock(const RecordBytes& bytes);

// Record 1 of a file whose stored index is not valid.
RecordBytes BadIndexRecord();

// Bytes 247-253 read "NAME1.1".
bool HasFileMarker(const RecordBytes& bytes);
// Bytes 0-4 read "*BAD*".
bool HasBadIndexMark(const RecordBytes& bytes);

}  // namespace orvanel
