#include "files/ascii_name_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "core/text.h"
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

// Looks through a text's bytes for its encoding, a piece at a time: the
// UTF-8 sequences it holds and its bytes that are none, and its letters
// beyond ASCII as Windows-1252 and as code page 437 would have them. ASCII
// is passed over eight bytes at a time.
class EncodingScan {
 public:
  void Add(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
      if (pending_ == 0) at = NextBeyondAscii(text, at);
      if (at == text.size()) break;
      // A run of bytes beyond ASCII and the byte after it.
      size_t end = at;
      while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
      const bool letter_before = at > 0 ? IsAsciiLetter(text[at - 1]) : last_was_letter_;
      const bool letter_after = end < text.size() && IsAsciiLetter(text[end]);
      if (pending_ == 0 || end > at) Tally(text.substr(at, end - at), letter_before || letter_after);
      if (end < text.size()) {
        Utf8Byte(static_cast<unsigned char>(text[end]));
        ++end;
      }
      at = end;
    }
    if (!text.empty()) last_was_letter_ = IsAsciiLetter(text.back());
  }
  void Finish() {
    if (pending_ > 0) ++strays_;
    pending_ = 0;
  }
  bool BeyondAscii() const { return beyond_ascii_; }
  bool Utf8() const { return sequences_ > strays_; }
  bool Windows1252() const { return !gap_ && letters_1252_ > 0 && letters_1252_ > letters_437_; }

 private:
  static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static size_t NextBeyondAscii(std::string_view text, size_t from) {
    constexpr uint64_t kHighBits = 0x8080808080808080;
    while (text.size() - from >= 8) {
      uint64_t eight = 0;
      std::memcpy(&eight, text.data() + from, sizeof eight);
      if ((eight & kHighBits) != 0) break;
      from += 8;
    }
    while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80) ++from;
    return from;
  }
  void Tally(std::string_view run, bool by_a_letter) {
    beyond_ascii_ = beyond_ascii_ || !run.empty();
    for (char c : run) {
      const auto byte = static_cast<unsigned char>(c);
      Utf8Byte(byte);
      if (pc::IsWindows1252Gap(byte)) gap_ = true;
      if (!by_a_letter) continue;
      if (byte >= 0xC0 && byte != 0xD7 && byte != 0xF7) ++letters_1252_;
      if (byte <= 0xA5) ++letters_437_;
    }
  }
  void Utf8Byte(unsigned char byte) {
    if (pending_ > 0) {
      if (byte >= low_ && byte <= high_) {
        low_ = 0x80;
        high_ = 0xBF;
        if (--pending_ == 0) ++sequences_;
        return;
      }
      // The sequence broke off: its bytes are strays, and this one begins
      // anew.
      ++strays_;
      pending_ = 0;
    }
    if (byte < 0x80) return;
    pending_ = pc::Utf8Continuations(byte, &low_, &high_);
    if (pending_ < 0) {
      ++strays_;
      pending_ = 0;
    }
  }

  int pending_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
  long sequences_ = 0;
  long strays_ = 0;
  long letters_1252_ = 0;
  long letters_437_ = 0;
  bool gap_ = false;
  bool beyond_ascii_ = false;
  bool last_was_letter_ = false;
};

constexpr std::string_view kUtf16Le = "\xFF\xFE";
constexpr std::string_view kUtf16Be = "\xFE\xFF";

// The text without its trailing blanks. A line is mostly blanks to its
// width: they are passed over eight at a time.
std::string_view Trimmed(std::string_view text) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  size_t end = text.size();
  for (uint64_t eight = 0; end >= sizeof eight; end -= sizeof eight) {
    std::memcpy(&eight, text.data() + end - sizeof eight, sizeof eight);
    if (eight != kEightBlanks) break;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// Every byte of the text is from 32 to 126, looked at eight at a time: a
// byte below 32 borrows into its top bit when 32 is taken from it, and one
// above 126 (127 and beyond ASCII) sets it when 1 is added.
bool IsPrintableAscii(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, text.data() + at, sizeof eight);
    const uint64_t below = (eight - kOnes * ' ') & ~eight;
    const uint64_t above = (eight + kOnes) | eight;
    if (((below | above) & kHighBits) != 0) return false;
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < ' ' || byte >= 127) return false;
  }
  return true;
}

// The first quote in the text from `from` on (the text's size where none),
// and whether every byte before it is printable ASCII, as IsPrintableAscii
// tells, in the same look eight bytes at a time: a quote is a byte that is
// zero once every byte is xor-ed with a quote.
size_t FindQuote(std::string_view text, size_t from, bool* printable) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  bool all = true;
  for (; text.size() - from >= 8; from += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, text.data() + from, sizeof eight);
    const uint64_t unquoted = eight ^ (kOnes * static_cast<unsigned char>(kQuote));
    if ((((unquoted - kOnes) & ~unquoted) & kHighBits) != 0) break;
    const uint64_t below = (eight - kOnes * ' ') & ~eight;
    const uint64_t above = (eight + kOnes) | eight;
    if (((below | above) & kHighBits) != 0) all = false;
  }
  for (; from < text.size() && text[from] != kQuote; ++from) {
    const auto byte = static_cast<unsigned char>(text[from]);
    if (byte < ' ' || byte >= 127) all = false;
  }
  *printable = all;
  return from;
}

// Appends text to *out with every quote doubled.
void AppendDoublingQuotes(std::string_view text, std::string* out) {
  // An empty view may have no bytes at all to point at.
  while (!text.empty()) {
    const void* quote = std::memchr(text.data(), kQuote, text.size());
    if (quote == nullptr) {
      out->append(text);
      return;
    }
    const auto run = static_cast<size_t>(static_cast<const char*>(quote) - text.data()) + 1;
    out->append(text.data(), run);
    out->push_back(kQuote);
    text.remove_prefix(run);
  }
}

// Appends NAME as printing shows it, between quotes: as StripSortMark
// gives it (trailing blanks removed; the first '*' dropped where a blank
// follows it somewhere, else the line cut at it), without making it.
void AppendQuotedName(std::string_view name, std::string* out) {
  std::string_view text = Trimmed(name);
  std::string_view after;
  if (const size_t mark = text.find('*'); mark != std::string_view::npos) {
    if (text.find(' ', mark + 1) != std::string_view::npos) after = text.substr(mark + 1);
    text = text.substr(0, mark);
  }
  out->push_back(kQuote);
  AppendDoublingQuotes(text, out);
  AppendDoublingQuotes(after, out);
  out->push_back(kQuote);
}

void AppendQuoted(std::string_view text, std::string* out) {
  out->push_back(kQuote);
  AppendDoublingQuotes(text, out);
  out->push_back(kQuote);
}

}  // namespace

int LinesMap::LineOf(size_t item) const {
  char digit = digits_[item];
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

LinesMap::LinesMap(std::string_view digits) : digits_(digits) {
  for (size_t item = 0; item < digits_.size(); ++item) last_item_[static_cast<size_t>(LineOf(item))] = item;
}

bool LinesMap::NamedAgain(size_t item) const { return last_item_[static_cast<size_t>(LineOf(item))] != item; }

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
  // CR CR LF, which some programs write, is one line end too.
  if (first == '\r' && Peek() == '\r' && Peek(1) == '\n') {
    Advance(2);
    return;
  }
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

bool AsciiNameReader::TakeHeldQuoted(std::string_view* text, bool* printable) {
  // Before the byte-order mark is passed, or once a read has failed (which
  // the next item is to tell), ReadItem takes it.
  if (!begun_ || bytes_.Error() != pc::err::kNone) return false;
  const std::string_view held = bytes_.Held();
  size_t at = 0;
  while (at < held.size() && held[at] == ' ') ++at;
  if (at == held.size() || held[at] != kQuote) return false;
  const size_t begin = at + 1;
  const size_t end = FindQuote(held, begin, printable);
  if (end == held.size()) return false;
  at = end + 1;
  while (at < held.size() && held[at] == ' ') ++at;
  // Three bytes: the longest line end, CR CR LF, is told from what follows.
  if (held.size() - at < 3) return false;
  const char first = held[at];
  if (first == ',') {
    ++at;
  } else if (IsLineEnd(first)) {
    // As SkipLineEnd takes it.
    if (first == '\r' && held[at + 1] == '\r' && held[at + 2] == '\n') {
      at += 3;
    } else if (IsLineEnd(held[at + 1]) && held[at + 1] != first) {
      at += 2;
    } else {
      at += 1;
    }
  } else {
    return false;
  }
  *text = held.substr(begin, end - begin);
  bytes_.Advance(at);
  return true;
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
  unkept_ = replaced_ = cut_ = changed_ = 0;
  std::string& item = item_;
  for (size_t i = 0; i < lines.Items(); ++i) {
    std::string_view held;
    bool printable = false;
    const bool is_held = TakeHeldQuoted(&held, &printable);
    if (!is_held) {
      if (int error = ReadItem(&item); error != pc::err::kNone) {
        unkept_ = replaced_ = cut_ = changed_ = 0;
        return error;
      }
    }
    int line = lines.LineOf(i);
    if (line == 0) continue;
    const auto width = static_cast<size_t>(NameRecord::kWidths[line - 1]);
    std::string& to = record->Line(line);
    PlacedCounts counts;
    if (is_held && printable) {
      // Nothing to replace or convert: the line is the item's bytes to the
      // width, copied once from the window.
      counts.cut = held.size() > width && held.find_first_not_of(' ', width) != std::string_view::npos;
      to.assign(held.data(), std::min(held.size(), width));
    } else {
      if (is_held) item.assign(held);
      counts = PlaceItem(&item, width, encoding_, &to);
    }
    // A line named twice keeps the later item, and only its counts.
    if (lines.NamedAgain(i)) continue;
    unkept_ += counts.unkept;
    replaced_ += counts.replaced;
    cut_ += counts.cut ? 1 : 0;
    changed_ += counts.changed;
  }
  return pc::err::kNone;
}

int FindTextEncoding(const ByteSource& source, bool windows_1252_named, TextFound* found) {
  *found = TextFound{};
  EncodingScan scan;
  std::string piece;
  bool first = true;
  for (;;) {
    if (int error = source(&piece); error != 0) return error;
    if (piece.empty()) break;
    std::string_view text = piece;
    if (first) {
      first = false;
      // A byte-order mark says what the file is, whatever follows.
      if (text.starts_with(kUtf16Le) || text.starts_with(kUtf16Be)) {
        found->encoding =
            text.starts_with(kUtf16Le) ? pc::TextEncoding::kUtf16Le : pc::TextEncoding::kUtf16Be;
        found->beyond_ascii = true;
        return 0;
      }
      if (text.starts_with(kByteOrderMark)) {
        found->encoding = pc::TextEncoding::kUtf8;
        found->beyond_ascii = true;
        return 0;
      }
    }
    const size_t stop = text.find(kCtrlZ);
    scan.Add(text.substr(0, stop));
    if (stop != std::string::npos) break;
  }
  scan.Finish();
  found->beyond_ascii = scan.BeyondAscii();
  if (windows_1252_named) {
    found->encoding = pc::TextEncoding::kWindows1252;
  } else if (scan.Utf8()) {
    found->encoding = pc::TextEncoding::kUtf8;
  } else if (scan.Windows1252()) {
    found->encoding = pc::TextEncoding::kWindows1252;
  }
  return 0;
}

ByteSource Utf16AsUtf8(ByteSource source, bool big_endian) {
  struct State {
    State(ByteSource s, bool big) : source(std::move(s)), convert(big) {}
    ByteSource source;
    pc::Utf16ToUtf8 convert;
    std::string raw;
    bool begun = false;
    bool ended = false;
  };
  auto state = std::make_shared<State>(std::move(source), big_endian);
  return [state](std::string* piece) {
    piece->clear();
    // A piece may give no whole character: the next one is asked for then.
    while (piece->empty() && !state->ended) {
      if (int error = state->source(&state->raw); error != 0) return error;
      if (state->raw.empty()) {
        state->convert.Finish(piece);
        state->ended = true;
        break;
      }
      std::string_view raw = state->raw;
      if (!state->begun) {
        state->begun = true;
        if (raw.size() >= 2) raw.remove_prefix(2);
      }
      state->convert.Add(raw, piece);
    }
    return 0;
  };
}

PlacedCounts PlaceItem(std::string* item, size_t width, pc::TextEncoding encoding, std::string* line) {
  PlacedCounts counts;
  // Most items are printable ASCII, which has nothing to replace and is the
  // same bytes in every encoding read: one look tells.
  const bool printable_ascii = IsPrintableAscii(*item);
  if (!printable_ascii) counts.replaced = ReplaceControlCharacters(*item);
  // Blanks beyond the width are no loss: a line is padded with them.
  auto cut_off = [width](const std::string& whole) {
    return whole.size() > width && whole.find_first_not_of(' ', width) != std::string::npos;
  };
  if (encoding == pc::TextEncoding::kCp437 || printable_ascii ||
      std::none_of(item->begin(), item->end(), [](char c) { return (c & 0x80) != 0; })) {
    counts.cut = cut_off(*item);
    item->resize(std::min(item->size(), width));
    // The line's old room becomes the room of the next item.
    line->swap(*item);
    return counts;
  }
  auto convert = [encoding](std::string_view text, size_t max_bytes) {
    return encoding == pc::TextEncoding::kWindows1252 ? pc::Windows1252ToCp437(text, max_bytes)
                                                      : pc::Utf8ToCp437(text, max_bytes);
  };
  pc::Cp437Text text = convert(*item, width);
  counts.unkept = text.unkept;
  counts.changed = text.changed;
  // No character takes less than a byte: an item within the width in bytes
  // is within it in characters.
  counts.cut = item->size() > width && cut_off(convert(*item, std::string::npos).bytes);
  *line = std::move(text.bytes);
  return counts;
}

std::string EncodeAsciiName(const NameRecord& record, const LinesMap& lines) {
  // Room for every item's text, its quotes and the comma after it, and the
  // line end: only a quote inside a line makes the line longer.
  size_t room = 2;
  for (size_t i = 0; i < lines.Items(); ++i) {
    const int line = lines.LineOf(i);
    room += 3 + (line == 0 ? 0 : record.Line(line).size());
  }
  std::string out;
  out.reserve(room);
  for (size_t i = 0; i < lines.Items(); ++i) {
    if (i > 0) out.push_back(',');
    const int line = lines.LineOf(i);
    if (line == 0) {
      out.append(2, kQuote);
    } else if (line == 1) {
      AppendQuotedName(record.Line(1), &out);
    } else {
      AppendQuoted(Trimmed(record.Line(line)), &out);
    }
  }
  out += "\r\n";
  return out;
}

}  // namespace orvanel
