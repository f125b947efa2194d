#include "files/ascii_name_file.h"

#include <algorithm>
#include <utility>

#include "console/text.h"
#include "pc/error_numbers.h"
#include "printing/print_control.h"

namespace orvanel {
namespace {

constexpr char kQuote = '"';
constexpr char kCtrlZ = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Reading a name empties the nine lines and the first reserved slot; the
// second reserved slot and the keys are left for the caller.
constexpr int kSlotsEmptiedOnRead = 10;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back(kQuote);
  for (char c : text) {
    if (c == kQuote) out->push_back(kQuote);
    out->push_back(c);
  }
  out->push_back(kQuote);
}

}  // namespace

int LinesMap::LineOf(size_t item) const {
  char digit = digits_[item];
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

bool IsLinesMapEntry(std::string_view entry) {
  return !entry.empty() &&
         std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; });
}

AsciiNameReader::AsciiNameReader(std::string bytes) : bytes_(std::move(bytes)) {
  end_ = std::min(bytes_.find(kCtrlZ), bytes_.size());
  if (std::string_view(bytes_).substr(0, end_).starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
}

void AsciiNameReader::SkipSpaces() {
  while (position_ < end_ && bytes_[position_] == ' ') ++position_;
}

void AsciiNameReader::SkipLineEnd() {
  char first = bytes_[position_++];
  if (position_ < end_ && IsLineEnd(bytes_[position_]) && bytes_[position_] != first) ++position_;
}

void AsciiNameReader::ReadQuoted(std::string* item) {
  ++position_;
  for (;;) {
    if (position_ >= end_) return;  // no closing quote: the item runs to the end
    char c = bytes_[position_++];
    if (c == kQuote) {
      if (position_ < end_ && bytes_[position_] == kQuote) {
        item->push_back(kQuote);
        ++position_;
        continue;
      }
      break;
    }
    if (c != '\0') item->push_back(c);
  }
  SkipSpaces();
  if (position_ >= end_) return;
  if (bytes_[position_] == ',') {
    ++position_;
  } else if (IsLineEnd(bytes_[position_])) {
    SkipLineEnd();
  }
}

void AsciiNameReader::ReadUnquoted(std::string* item) {
  while (position_ < end_) {
    char c = bytes_[position_];
    if (c == ',') {
      ++position_;
      break;
    }
    if (IsLineEnd(c)) {
      SkipLineEnd();
      break;
    }
    if (c != '\0') item->push_back(c);
    ++position_;
  }
  size_t first = item->find_first_not_of(" \t");
  if (first == std::string::npos) {
    item->clear();
    return;
  }
  item->erase(0, first);
  item->erase(item->find_last_not_of(' ') + 1);
}

int AsciiNameReader::ReadItem(std::string* item) {
  item->clear();
  if (AtEnd()) return pc::err::kPastEnd;
  SkipSpaces();
  if (position_ < end_ && bytes_[position_] == kQuote) {
    ReadQuoted(item);
  } else {
    ReadUnquoted(item);
  }
  return pc::err::kNone;
}

int AsciiNameReader::ReadName(const LinesMap& lines, NameRecord* record) {
  for (int slot = 1; slot <= kSlotsEmptiedOnRead; ++slot) record->Line(slot).clear();
  std::string item;
  for (size_t i = 0; i < lines.Items(); ++i) {
    if (int error = ReadItem(&item); error != pc::err::kNone) return error;
    int line = lines.LineOf(i);
    if (line == 0) continue;
    item.resize(std::min(item.size(), static_cast<size_t>(NameRecord::kWidths[line - 1])));
    record->Line(line) = item;
  }
  return pc::err::kNone;
}

std::string EncodeAsciiName(const NameRecord& record, const LinesMap& lines) {
  std::string out;
  for (size_t i = 0; i < lines.Items(); ++i) {
    if (i > 0) out.push_back(',');
    int line = lines.LineOf(i);
    if (line == 0) {
      AppendQuoted({}, &out);
    } else if (line == 1) {
      AppendQuoted(StripSortMark(record.Line(1)), &out);
    } else {
      AppendQuoted(TrimTrailingBlanks(record.Line(line)), &out);
    }
  }
  out += "\r\n";
  return out;
}

}  // namespace orvanel
