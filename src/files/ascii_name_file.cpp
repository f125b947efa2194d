#include "files/ascii_name_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "console/text.h"
#include "namefile/keys.h"
#include "pc/error_numbers.h"
#include "pc/utf8.h"

namespace orvanel {
namespace {

constexpr char kQuote = '"';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Reading a name empties the nine lines and the first reserved slot; the
// second reserved slot and the keys are left for the caller.
constexpr int kSlotsEmptiedOnRead = 10;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

constexpr AsciiNameReader::ByteSet SetOf(std::string_view bytes) {
  AsciiNameReader::ByteSet set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}
// The bytes that end a run of an unquoted item's bytes taken as they are.
constexpr AsciiNameReader::ByteSet kUnquotedStops = SetOf(",\r\n");

// Gives the scan the text's bytes beyond ASCII, each run of them with the
// byte after it: between whole sequences an ASCII byte changes nothing, so
// the rest need not be looked at one by one. False once the text is known
// to be no UTF-8.
bool ScanText(std::string_view text, pc::Utf8Scan& scan) {
  auto beyond_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  // The first byte beyond ASCII from `from` on, eight bytes at a time.
  auto next_beyond_ascii = [&](std::string_view::iterator from) {
    constexpr uint64_t kHighBits = 0x8080808080808080;
    while (text.end() - from >= 8) {
      uint64_t eight = 0;
      std::memcpy(&eight, &*from, sizeof eight);
      if ((eight & kHighBits) != 0) break;
      from += 8;
    }
    return std::find_if(from, text.end(), beyond_ascii);
  };
  auto at = text.begin();
  while (at != text.end()) {
    if (scan.WellFormed()) at = next_beyond_ascii(at);
    if (at == text.end()) break;
    auto end = std::find_if_not(at, text.end(), beyond_ascii);
    // A run that ends inside the text ends with an ASCII byte; a sequence
    // still unfinished after it never will be.
    const bool ends_here = end != text.end();
    if (ends_here) ++end;
    scan.Add(std::string_view(&*at, static_cast<size_t>(end - at)));
    if (ends_here && !scan.WellFormed()) return false;
    at = end;
  }
  return true;
}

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

AsciiNameReader::AsciiNameReader(std::string bytes) : AsciiNameReader(WholeBytes(std::move(bytes))) {}

AsciiNameReader::AsciiNameReader(ByteSource source) : bytes_(std::move(source), true) {}

void AsciiNameReader::Begin() {
  if (begun_) return;
  begun_ = true;
  for (size_t i = 0; i < kByteOrderMark.size(); ++i) {
    if (Peek(i) != static_cast<unsigned char>(kByteOrderMark[i])) return;
  }
  bytes_.Advance(kByteOrderMark.size());
}

bool AsciiNameReader::AtEnd() {
  Begin();
  return Peek() < 0 && bytes_.Error() == pc::err::kNone;
}

void AsciiNameReader::SkipSpaces() {
  while (Peek() == ' ') Advance();
}

void AsciiNameReader::SkipLineEnd() {
  int first = Peek();
  Advance();
  int next = Peek();
  if (next >= 0 && IsLineEnd(static_cast<char>(next)) && next != first) Advance();
}

void AsciiNameReader::TakeRun(const ByteSet& stops, std::string* item) {
  const std::string_view held = bytes_.Held();
  size_t run = 0;
  while (run < held.size() && !stops[static_cast<unsigned char>(held[run])]) ++run;
  item->append(held.data(), run);
  bytes_.Advance(run);
}

void AsciiNameReader::TakeQuotedRun(std::string* item) {
  const std::string_view held = bytes_.Held();
  const char* begin = held.data();
  const void* quote = std::memchr(begin, kQuote, held.size());
  const size_t run =
      quote == nullptr ? held.size() : static_cast<size_t>(static_cast<const char*>(quote) - begin);
  item->append(begin, run);
  bytes_.Advance(run);
}

void AsciiNameReader::ReadQuoted(std::string* item) {
  Advance();
  for (;;) {
    int c = Peek();
    if (c < 0) return;  // no closing quote: the item runs to the end
    // Everything up to the next quote is taken as it is.
    if (c != kQuote) {
      TakeQuotedRun(item);
      continue;
    }
    Advance();
    if (Peek() != kQuote) break;
    item->push_back(kQuote);
    Advance();
  }
  SkipSpaces();
  int c = Peek();
  if (c == ',') {
    Advance();
  } else if (c >= 0 && IsLineEnd(static_cast<char>(c))) {
    SkipLineEnd();
  }
}

void AsciiNameReader::ReadUnquoted(std::string* item) {
  for (int c = Peek(); c >= 0; c = Peek()) {
    if (c == ',') {
      Advance();
      break;
    }
    if (IsLineEnd(static_cast<char>(c))) {
      SkipLineEnd();
      break;
    }
    TakeRun(kUnquotedStops, item);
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
  if (Peek() == kQuote) {
    ReadQuoted(item);
  } else {
    ReadUnquoted(item);
  }
  // An item cut off by a failed read is not used.
  if (bytes_.Error() != pc::err::kNone) {
    item->clear();
    return bytes_.Error();
  }
  return pc::err::kNone;
}

int AsciiNameReader::ReadName(const LinesMap& lines, NameRecord* record) {
  for (int slot = 1; slot <= kSlotsEmptiedOnRead; ++slot) record->Line(slot).clear();
  // A line named twice keeps the later item, and only its counts.
  std::array<LineCounts, NameRecord::kVisibleLines + 1> counts{};
  unkept_ = replaced_ = cut_ = 0;
  std::string& item = item_;
  for (size_t i = 0; i < lines.Items(); ++i) {
    if (int error = ReadItem(&item); error != pc::err::kNone) return error;
    int line = lines.LineOf(i);
    if (line == 0) continue;
    LineCounts& count = counts[static_cast<size_t>(line)];
    count.replaced = ReplaceControlCharacters(item);
    const auto width = static_cast<size_t>(NameRecord::kWidths[line - 1]);
    // Blanks beyond the width are no loss: a line is padded with them.
    auto cut_off = [width](const std::string& whole) {
      return whole.size() > width && whole.find_first_not_of(' ', width) != std::string::npos;
    };
    if (utf8_) {
      pc::Cp437Text text = pc::Utf8ToCp437(item, width);
      count.unkept = text.unkept;
      // No character takes less than a byte: an item within the width in
      // bytes is within it in characters.
      count.cut = item.size() > width && cut_off(pc::Utf8ToCp437(item).bytes);
      record->Line(line) = std::move(text.bytes);
    } else {
      count.cut = cut_off(item);
      item.resize(std::min(item.size(), width));
      // The line's old room becomes the room of the next item.
      record->Line(line).swap(item);
    }
  }
  for (const LineCounts& count : counts) {
    unkept_ += count.unkept;
    replaced_ += count.replaced;
    cut_ += count.cut ? 1 : 0;
  }
  return pc::err::kNone;
}

int IsUtf8Text(const ByteSource& source, bool* utf8) {
  pc::Utf8Scan scan;
  std::string piece;
  bool malformed = false;
  while (!malformed) {
    if (int error = source(&piece); error != 0) return error;
    if (piece.empty()) break;
    const size_t stop = piece.find(kCtrlZ);
    malformed = !ScanText(std::string_view(piece).substr(0, stop), scan);
    if (stop != std::string::npos) break;
  }
  *utf8 = !malformed && scan.WellFormed() && scan.BeyondAscii();
  return 0;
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
