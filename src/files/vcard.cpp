#include "files/vcard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/text.h"
#include "namefile/keys.h"
#include "pc/cp437.h"
#include "pc/error_numbers.h"
#include "pc/utf8.h"

namespace orvanel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";
// Reading a name empties the nine lines and the first reserved slot; the
// second reserved slot and the keys are left for the caller.
constexpr int kSlotsEmptiedOnRead = 10;
// Of a longer content line (a photograph) only so much is kept: far more
// than any line of a name takes.
constexpr size_t kLineRoom = 16384;
constexpr size_t kFoldAt = 75;
constexpr size_t kNameWidth = NameRecord::kWidths[0];
// The rank of a value no parameter prefers: after PREF=100, the last there is.
constexpr int kNotPreferred = 101;

namespace line_no {
constexpr int kName = 1, kAdd1 = 2, kAdd2 = 3, kAdd3 = 4, kDear = 5, kPhone = 6, kMisc1 = 7, kMisc2 = 8,
              kCode = 9;
}  // namespace line_no

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether text upper-cased is `upper`, without making it.
bool UpperIs(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) { return AsciiUpper(a) == b; });
}

// Whether text upper-cased holds `upper`, without making it.
bool UpperHolds(std::string_view text, std::string_view upper) {
  return std::search(text.begin(), text.end(), upper.begin(), upper.end(),
                     [](char a, char b) { return AsciiUpper(a) == b; }) != text.end();
}

// --- reading ------------------------------------------------------------------

// Eight bytes at a time: every byte of a card is looked at several times
// over, and most are printable ASCII that one test of a word passes.
constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Eight bytes, the first in the lowest byte of the word.
uint64_t Word(const char* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The high bit set of each byte of the word that is `byte`, and maybe of
// bytes after one that is: the first byte set is one.
constexpr uint64_t BytesEqual(uint64_t word, char byte) {
  const uint64_t x = word ^ (kEachByte * static_cast<unsigned char>(byte));
  return (x - kEachByte) & ~x & kHighBits;
}

// The position of the first of the bytes, or the text's size.
template <char... kBytes>
size_t FindAny(std::string_view text) {
  const auto found_in = [](uint64_t word) { return (BytesEqual(word, kBytes) | ...); };
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8)
    if (const uint64_t found = found_in(Word(&text[i]))) return i + std::countr_zero(found) / 8;
  if (i == text.size()) return i;
  if (text.size() >= 8) {
    // The last word of the text: its bytes before i are none of them, so
    // the first byte set is after them.
    const size_t last = text.size() - 8;
    const uint64_t found = found_in(Word(&text[last]));
    return found != 0 ? last + std::countr_zero(found) / 8 : text.size();
  }
  for (; i < text.size(); ++i)
    if (((text[i] == kBytes) || ...)) return i;
  return text.size();
}

size_t FindLineBreak(std::string_view text) { return FindAny<'\r', '\n'>(text); }

// The position of the first `kWanted` outside double quotes, or npos.
template <char kWanted>
size_t FindUnquoted(std::string_view text, size_t from = 0) {
  bool quoted = false;
  for (size_t i = from; i < text.size(); ++i) {
    i += FindAny<'"', kWanted>(text.substr(i));
    if (i == text.size()) break;
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      return i;
    }
  }
  return std::string_view::npos;
}

// A content line taken apart: views into the line read.
struct ContentLine {
  std::string_view name;   // without its group, in any case
  std::string_view value;  // as it stands in the file
  bool quoted_printable = false;
  bool utf8 = true;  // no CHARSET is named, or UTF-8 is
  // The kinds TYPE names that count (PREF, HOME, WORK); a parameter
  // without '=' (vCard 2.1: ADR;HOME;PREF) names one too.
  bool type_pref = false;
  bool home = false;
  bool work = false;
  // PREF=n (vCard 4.0): 1 is the most preferred; 0 where none is given.
  int pref = 0;
};

// Whether a parameter's text, upper-cased and without its double quotes,
// is `upper`, without making it.
bool ParameterIs(std::string_view text, std::string_view upper) {
  size_t matched = 0;
  for (const char c : text) {
    if (c == '"') continue;
    if (matched == upper.size() || AsciiUpper(c) != upper[matched]) return false;
    ++matched;
  }
  return matched == upper.size();
}

// The n of PREF=n: one to three digits, double quotes aside; -1 for any
// other text.
int PrefNumber(std::string_view text) {
  int number = 0;
  int digits = 0;
  for (const char c : text) {
    if (c == '"') continue;
    if (c < '0' || c > '9' || ++digits > 3) return -1;
    number = number * 10 + (c - '0');
  }
  return digits > 0 ? number : -1;
}

// The kinds a list of types names, parted at its commas.
void TakeTypes(std::string_view list, ContentLine* parsed) {
  for (size_t at = 0; at <= list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    const std::string_view type = list.substr(at, comma - at);
    parsed->type_pref = parsed->type_pref || ParameterIs(type, "PREF");
    parsed->home = parsed->home || ParameterIs(type, "HOME");
    parsed->work = parsed->work || ParameterIs(type, "WORK");
    at = comma + 1;
  }
}

// One parameter, KEY=VALUE or a value alone, its name and value in any case.
void TakeParameter(std::string_view parameter, ContentLine* parsed) {
  const size_t equals = parameter.find('=');
  const bool keyed = equals != std::string_view::npos;
  const std::string_view key = keyed ? parameter.substr(0, equals) : std::string_view();
  const std::string_view value = keyed ? parameter.substr(equals + 1) : parameter;
  const bool no_key = ParameterIs(key, "");
  if (ParameterIs(value, "QUOTED-PRINTABLE") && (no_key || ParameterIs(key, "ENCODING")))
    parsed->quoted_printable = true;
  if (ParameterIs(key, "CHARSET"))
    parsed->utf8 = ParameterIs(value, "") || ParameterIs(value, "UTF-8") || ParameterIs(value, "UTF8");
  if (no_key || ParameterIs(key, "TYPE")) TakeTypes(value, parsed);
  if (const int pref = PrefNumber(value); pref >= 0 && ParameterIs(key, "PREF")) parsed->pref = pref;
}

// False for a line without a ':' outside quotes, which is no content line.
bool ParseContentLine(std::string_view line, ContentLine* parsed) {
  // Most lines are NAME:VALUE, without parameters or quotes.
  const size_t first = FindAny<':', ';', '"'>(line);
  const bool bare = first < line.size() && line[first] == ':';
  const size_t colon = bare ? first : FindUnquoted<':'>(line);
  if (colon == std::string_view::npos) return false;
  *parsed = ContentLine();
  parsed->value = line.substr(colon + 1);
  const std::string_view head = line.substr(0, colon);
  size_t end = bare ? colon : std::min(FindUnquoted<';'>(head), head.size());
  parsed->name = head.substr(0, end);
  // The group in front, where there is one ("item1.ADR").
  if (parsed->name.find('.') != std::string_view::npos) parsed->name.remove_prefix(parsed->name.rfind('.') + 1);
  while (end < head.size()) {
    const size_t start = end + 1;
    end = std::min(FindUnquoted<';'>(head, start), head.size());
    TakeParameter(head.substr(start, end - start), parsed);
  }
  return true;
}

bool IsQuotedPrintable(std::string_view line) {
  const size_t colon = FindUnquoted<':'>(line);
  return colon != std::string_view::npos &&
         UpperHolds(line.substr(0, colon), "QUOTED-PRINTABLE");
}

// A quoted-printable soft line break: the line goes on in the next.
bool EndsInSoftBreak(std::string_view line) {
  return !line.empty() && line.back() == '=' && IsQuotedPrintable(line);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiUpper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void DecodeQuotedPrintable(std::string_view value, std::string* out) {
  out->clear();
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '=' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
        HexDigit(value[i + 2]) >= 0) {
      out->push_back(static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2])));
      i += 2;
    } else {
      out->push_back(value[i]);
    }
  }
}

// Whether every byte of a text is printable ASCII: no control character,
// no line break, nothing beyond ASCII; and, where asked, no '\\'.
bool IsPlainAscii(std::string_view text, bool no_escape = false) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const uint64_t word = Word(&text[i]);
    // Below 32 the subtraction, 127 the addition, above 127 the word
    // itself sets a high bit; a byte none of them reach makes no carry or
    // borrow into the next.
    if (((word - kEachByte * 0x20) | word | (word + kEachByte)) & kHighBits) return false;
    if (no_escape && BytesEqual(word, '\\') != 0) return false;
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7F || (no_escape && byte == '\\')) return false;
  }
  return true;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return true;
  pc::Utf8Scan scan;
  scan.Add(bytes);
  return scan.WellFormed();
}

// How many of a value's bytes are its UTF-8 text: all when they are
// well-formed UTF-8, and of a line cut short, which may have lost the end
// of its last character, all but the last one to three; nothing when they
// are not UTF-8.
std::optional<size_t> Utf8Size(std::string_view bytes, bool cut) {
  if (IsUtf8(bytes)) return bytes.size();
  for (size_t drop = 1; cut && drop <= 3 && drop <= bytes.size(); ++drop)
    if (IsUtf8(bytes.substr(0, bytes.size() - drop))) return bytes.size() - drop;
  return std::nullopt;
}

// Control characters but the line breaks, which part a value's lines.
bool IsDropped(char c) { return IsControlCharacter(c) && c != '\r' && c != '\n'; }

// Appends UTF-8 text without its control characters (IsDropped); returns
// how many were dropped. A control character is a byte of its own in
// UTF-8, so the text stays well-formed.
int AppendKept(std::string_view utf8, std::string* out) {
  int dropped = 0;
  size_t run = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (!IsDropped(utf8[i])) continue;
    out->append(utf8.substr(run, i - run));
    run = i + 1;
    ++dropped;
  }
  out->append(utf8.substr(run));
  return dropped;
}

// Appends ISO 8859-1 text as UTF-8, as AppendKept.
int AppendLatin1(std::string_view bytes, std::string* out) {
  int dropped = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsDropped(c)) {
      ++dropped;
    } else if (byte < 0x80) {
      out->push_back(c);
    } else {
      out->push_back(static_cast<char>(0xC0 | byte >> 6));
      out->push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return dropped;
}

// Appends the text of a value to *text as UTF-8, escapes still in it and
// its control characters dropped (done before anything is made of the
// value, so that a NUL or a tab changes no word of it, "TEL\0:" is no
// "tel:", and no line of the name holds one); returns how many were
// dropped, and whether the value is plain (CardText). *scratch holds a
// quoted-printable value decoded.
int AppendValue(const ContentLine& line, bool cut, std::string* scratch, std::string* text, bool* plain) {
  std::string_view bytes = line.value;
  if (line.quoted_printable) {
    DecodeQuotedPrintable(bytes, scratch);
    bytes = *scratch;
  }
  *plain = IsPlainAscii(bytes, true);
  if (*plain) {
    text->append(bytes);
    return 0;
  }
  if (line.utf8) {
    if (const std::optional<size_t> size = Utf8Size(bytes, cut)) return AppendKept(bytes.substr(0, *size), text);
  }
  return AppendLatin1(bytes, text);
}

// A text of a card's values, escapes still in it. Most are plain:
// printable ASCII without an escape, where nothing is to be looked for but
// the separators.
struct CardText {
  std::string_view text;
  bool plain = false;
};

// The parts of a value between the separators that are not escaped,
// escapes still in them, one by one: a value has one part at least.
template <char kSeparator>
class Parts {
 public:
  explicit Parts(CardText value) : rest_(value.text), plain_(value.plain) {}

  bool Next(CardText* part) {
    if (done_) return false;
    size_t end = plain_ ? std::min(rest_.find(kSeparator), rest_.size()) : FindAny<'\\', kSeparator>(rest_);
    while (end < rest_.size() && rest_[end] == '\\') {
      end = std::min(end + 2, rest_.size());
      end += FindAny<'\\', kSeparator>(rest_.substr(end));
    }
    *part = {rest_.substr(0, end), plain_};
    done_ = end == rest_.size();
    rest_.remove_prefix(std::min(end + 1, rest_.size()));
    return true;
  }

 private:
  std::string_view rest_;
  bool plain_;
  bool done_ = false;
};

// Whether a text, unescaped, holds a line: a character other than a blank
// and a line break.
bool HoldsLine(CardText text) {
  if (text.plain) return text.text.find_first_not_of(' ') != std::string_view::npos;
  const std::string_view escaped = text.text;
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c == '\\' && i + 1 < escaped.size()) {
      if (escaped[i + 1] != 'n' && escaped[i + 1] != 'N') return true;
      ++i;
    } else if (c != ' ' && c != '\r' && c != '\n') {
      return true;
    }
  }
  return false;
}

// Whether a list (an ADR component, CATEGORIES) holds a line in one of its
// values.
bool ListHoldsLine(CardText list) {
  if (list.plain) return list.text.find_first_not_of(" ,") != std::string_view::npos;
  Parts<','> values(list);
  for (CardText value; values.Next(&value);)
    if (HoldsLine(value)) return true;
  return false;
}


// Where a text made from a card's values stands in the buffer that holds
// it.
struct Piece {
  size_t at = 0;
  size_t size = 0;
  bool plain = false;  // of a value: see CardText
};

std::string_view View(const std::string& buffer, Piece piece) {
  return std::string_view(buffer).substr(piece.at, piece.size);
}

// Makes the lines of a text (parted at CR LF, CR or LF, trailing blanks
// removed, the empty ones left out) into one line of a name, joined by
// ", ", at the end of *out; or, given *lines, puts each line after the one
// before and tells where it stands.
class LineMaker {
 public:
  explicit LineMaker(std::string* out, std::vector<Piece>* lines = nullptr)
      : out_(out), lines_(lines), start_(out->size()) {}

  // Text without escapes.
  void Add(std::string_view text) {
    for (;;) {
      const size_t end = FindLineBreak(text);
      Put(text.substr(0, end));
      if (end == text.size()) return;
      Break();
      text.remove_prefix(end + 1);
    }
  }

  void Add(CardText text) {
    if (text.plain) {
      Put(text.text);
    } else {
      AddEscaped(text.text);
    }
  }

  // Text with escapes: \n or \N a line break, \\ \, \; and \: the
  // character, a '\' before any other as it stands.
  void AddEscaped(std::string_view text) {
    for (;;) {
      const size_t end = FindAny<'\\', '\r', '\n'>(text);
      Put(text.substr(0, end));
      if (end == text.size()) return;
      const char next = end + 1 < text.size() ? text[end + 1] : '\0';
      size_t taken = 1;
      if (text[end] != '\\' || next == 'n' || next == 'N') {
        Break();
        taken = text[end] == '\\' ? 2 : 1;
      } else if (next == '\\' || next == ',' || next == ';' || next == ':') {
        Put(text.substr(end + 1, 1));
        taken = 2;
      } else {
        // What follows is read as it stands: a line break too.
        Put(text.substr(end, 1));
      }
      text.remove_prefix(end + taken);
    }
  }

  // Ends the line being made: the end of a text does.
  void Break() {
    if (!in_line_) return;
    in_line_ = false;
    size_t end = out_->size();
    while (end > text_at_ && (*out_)[end - 1] == ' ') --end;
    if (end == text_at_) {
      out_->resize(line_at_);
      return;
    }
    out_->resize(end);
    if (lines_ != nullptr) lines_->push_back({text_at_, end - text_at_});
  }

 private:
  void Put(std::string_view text) {
    if (text.empty()) return;
    Begin();
    out_->append(text);
  }

  void Begin() {
    if (in_line_) return;
    in_line_ = true;
    line_at_ = out_->size();
    if (lines_ == nullptr && line_at_ > start_) out_->append(", ");
    text_at_ = out_->size();
  }

  std::string* out_;
  std::vector<Piece>* lines_;
  size_t start_;  // where the text made begins in *out_
  bool in_line_ = false;
  size_t line_at_ = 0;  // where the line being made begins, ", " before it included
  size_t text_at_ = 0;  // where its text begins
};

// A text, unescaped, as one line of a name at the end of *out.
void AppendOneLine(CardText text, std::string* out) {
  // Most values hold no escape and no line break: their one line is them.
  if (text.plain || FindAny<'\\', '\r', '\n'>(text.text) == text.text.size()) {
    out->append(TrimTrailingBlanks(text.text));
    return;
  }
  LineMaker line(out);
  line.AddEscaped(text.text);
  line.Break();
}

// Appends `between` and what `make` appends, where *out from `start` on
// and what `make` appends are not empty; appends nothing else.
template <typename Make>
void AppendJoined(std::string* out, size_t start, std::string_view between, Make make) {
  const size_t mark = out->size();
  if (mark > start) out->append(between);
  const size_t text_at = out->size();
  make(out);
  if (out->size() == text_at) out->resize(mark);
}

template <typename S>
S TrimEnd(S text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// JoinLocality, for the bytes of a line written.
template <typename S>
S JoinParts(S locality, S region, S code) {
  S line = TrimEnd(std::move(locality));
  region = TrimEnd(std::move(region));
  code = TrimEnd(std::move(code));
  static const S kComma = {',', ' '};
  if (!region.empty()) line += (line.empty() ? S() : kComma) + region;
  if (!code.empty()) line += (line.empty() ? S() : S(1, ' ')) + code;
  return line;
}

// A property a card may hold more than once, the one most preferred used.
struct Repeated {
  Piece value;  // in the card's text, escapes still in it
  // PREF=n gives n, TYPE=pref 1; without either, after every preferred
  // one.
  int rank = kNotPreferred;
  bool home = false;
  bool work = false;
  int dropped = 0;  // control characters dropped from the value
};

// What a card says, as read: the first of each property that gives one
// line, and every one of those a card may hold several of.
struct CardValues {
  std::string text;  // the values, one after the other, in UTF-8
  std::optional<Piece> fn, n, note, categories, dear, misc2;
  std::vector<Repeated> adr, tel, email, org, title;
  int more_notes = 0;
  int more_groups = 0;  // values of CATEGORIES lines after the first

  bool plain = true;  // every value is (CardText)

  CardText Of(Piece piece) const { return {View(text, piece), piece.plain}; }
  void Clear() {
    text.clear();
    plain = true;
    for (std::optional<Piece>* slot : {&fn, &n, &note, &categories, &dear, &misc2}) slot->reset();
    for (std::vector<Repeated>* values : {&adr, &tel, &email, &org, &title}) values->clear();
    more_notes = more_groups = 0;
  }
};

std::optional<Piece>* Slot(CardValues& card, std::string_view name) {
  if (UpperIs(name, "FN")) return &card.fn;
  if (UpperIs(name, "N")) return &card.n;
  if (UpperIs(name, "NOTE")) return &card.note;
  if (UpperIs(name, "CATEGORIES")) return &card.categories;
  if (UpperIs(name, "X-ORVANEL-DEAR")) return &card.dear;
  if (UpperIs(name, "X-ORVANEL-MISC2")) return &card.misc2;
  return nullptr;
}

std::vector<Repeated>* RepeatedOf(CardValues& card, std::string_view name) {
  if (UpperIs(name, "ADR")) return &card.adr;
  if (UpperIs(name, "TEL")) return &card.tel;
  if (UpperIs(name, "EMAIL")) return &card.email;
  if (UpperIs(name, "ORG")) return &card.org;
  if (UpperIs(name, "TITLE")) return &card.title;
  return nullptr;
}

// The value of a property that may stand several times, ranked by its
// types and preference.
Repeated RepeatedValue(const ContentLine& content, Piece value, int dropped) {
  Repeated repeated{value, kNotPreferred, content.home, content.work, dropped};
  if (content.type_pref) repeated.rank = 1;
  if (content.pref > 0) repeated.rank = std::min(repeated.rank, content.pref);
  return repeated;
}

// The value of a property that gives one line, the first that stands;
// further notes and groups are counted, and their text let go. The
// control characters dropped from the value kept.
int TakeSingle(Piece value, int dropped, std::optional<Piece>* slot, CardValues* card) {
  if (!*slot) {
    *slot = value;
    return dropped;
  }
  if (slot == &card->note) {
    card->more_notes += HoldsLine(card->Of(value)) ? 1 : 0;
  } else if (slot == &card->categories) {
    Parts<','> groups(card->Of(value));
    for (CardText group; groups.Next(&group);) card->more_groups += HoldsLine(group) ? 1 : 0;
  }
  card->text.resize(value.at);
  return 0;
}

// A content line of a card: its value kept where the card's lines may
// take it. The control characters dropped from a value that gives one
// line, which are counted as it is read.
int TakeProperty(std::string_view line, bool cut, std::string* scratch, CardValues* card) {
  ContentLine content;
  if (!ParseContentLine(line, &content)) return 0;
  std::vector<Repeated>* values = RepeatedOf(*card, content.name);
  std::optional<Piece>* slot = values == nullptr ? Slot(*card, content.name) : nullptr;
  if (values == nullptr && slot == nullptr) return 0;
  const size_t at = card->text.size();
  bool plain = false;
  const int dropped = AppendValue(content, cut, scratch, &card->text, &plain);
  const Piece value{at, card->text.size() - at, plain};
  card->plain = card->plain && plain;
  if (slot != nullptr) return TakeSingle(value, dropped, slot, card);
  values->push_back(RepeatedValue(content, value, dropped));
  return 0;
}

// A value taken from a property that may stand several times: its text,
// with the control characters dropped from it counted.
struct Taken {
  Piece text;  // in the made texts
  int dropped;
  int rank;
};

struct CardAddress {
  const Repeated* adr;
  std::array<CardText, 7> parts;  // the seven components
  bool holds;                             // a line of the name, not only a country
};

// The lines 1 to 9 of a card, before they are put into code page 437, and
// what of the card they do not hold; with the texts they are made of.
struct CardLines {
  std::array<std::string, NameRecord::kVisibleLines> lines;  // UTF-8
  int dropped = 0;  // control characters dropped from the values used
  std::vector<VCardReader::PartNotKept> not_kept;
  std::string made;  // texts made of the values, which the lines take
  std::vector<Taken> orgs, phones, emails, titles;
  std::vector<CardAddress> addresses;
  std::vector<Piece> street, box, extended;  // the lines of the address chosen
  std::u32string characters;  // a line beyond ASCII on its way to code page 437

  void Clear() {
    for (std::string& line : lines) line.clear();
    dropped = 0;
    not_kept.clear();
    made.clear();
  }
};

std::string& Line(CardLines* out, int n) { return out->lines[static_cast<size_t>(n - 1)]; }

void CountNotKept(std::vector<VCardReader::PartNotKept>& not_kept, std::string_view kind, int count) {
  if (count <= 0) return;
  for (VCardReader::PartNotKept& part : not_kept) {
    if (part.kind == kind) {
      part.count += count;
      return;
    }
  }
  not_kept.push_back({kind, count});
}

// The characters of UTF-8 text as the reader makes it, well-formed.
void DecodeInto(std::string_view utf8, std::u32string* out) {
  out->clear();
  for (size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    unsigned char low = 0;
    unsigned char high = 0;
    int more = pc::Utf8Continuations(lead, &low, &high);
    char32_t c = more <= 0 ? lead : lead & (0x3Fu >> more);
    for (; more > 0 && at < utf8.size(); --more) c = c << 6 | (static_cast<unsigned char>(utf8[at++]) & 0x3Fu);
    out->push_back(c);
  }
}

// The bytes a text takes in code page 437; *characters is used on the way.
size_t Cp437Length(std::string_view utf8, std::u32string* characters) {
  if (IsAscii(utf8)) return utf8.size();
  DecodeInto(utf8, characters);
  return pc::ToCp437(*characters).bytes.size();
}

// The last word of a text (after its last blank).
std::string_view LastWord(std::string_view text) {
  const size_t blank = text.rfind(' ');
  return blank == std::string_view::npos ? text : text.substr(blank + 1);
}

// NAME with the sort mark that sorts it by N's family name where the last
// word would not, if it fits.
void MarkSortName(std::string* name, std::string_view family, std::u32string* characters) {
  if (family.empty() || name->find('*') != std::string::npos || LastWord(*name) == family) return;
  const size_t unmarked = name->size();
  size_t mark = unmarked;
  if (family.find(' ') != std::string_view::npos) {
    // Not after a '*' at the end: with a blank after the mark, the family
    // name would be printed too.
    if (!name->ends_with(family)) return;
    mark = unmarked - family.size();
    if (mark > 0 && (*name)[mark - 1] != ' ') return;
    name->insert(mark, 1, '*');
  } else {
    name->push_back('*');
    name->append(family);
  }
  if (Cp437Length(*name, characters) > kNameWidth) name->erase(mark, name->size() - unmarked);
}

// A part of N as one line: its values (a list) joined by blanks.
Piece MakeNamePart(CardText part, std::string* made) {
  const size_t at = made->size();
  LineMaker line(made);
  Parts<','> values(part);
  bool first = true;
  for (CardText value; values.Next(&value);) {
    if (value.text.empty()) continue;
    if (!first) line.Add(std::string_view(" "));
    line.Add(value);
    first = false;
  }
  line.Break();
  return {at, made->size() - at};
}

// NAME: FN as it stands, else the parts of N in the order they are said.
void PutName(const CardValues& card, CardLines* out) {
  std::string& name = Line(out, line_no::kName);
  if (card.fn) AppendOneLine(card.Of(*card.fn), &name);
  if (!card.n) return;
  // Family name, given name, additional names, prefix and suffix, as N
  // holds them; beside FN only the family name counts.
  std::array<Piece, 5> parts{};
  const size_t wanted = name.empty() ? parts.size() : 1;
  Parts<';'> components(card.Of(*card.n));
  CardText component;
  for (size_t i = 0; i < wanted && components.Next(&component); ++i)
    parts[i] = MakeNamePart(component, &out->made);
  if (name.empty()) {
    for (const size_t i : {size_t{3}, size_t{1}, size_t{2}, size_t{0}, size_t{4}}) {
      const std::string_view part = View(out->made, parts[i]);
      if (part.empty()) continue;
      if (!name.empty()) name.push_back(' ');
      name.append(part);
    }
  }
  MarkSortName(&name, View(out->made, parts[0]), &out->characters);
}

// The text made from `at` on without a "scheme:" in front (vCard 4.0
// writes a telephone number as a URI, "tel:+1-555-0101").
void DropScheme(std::string* made, size_t at, std::string_view scheme) {
  if (made->size() - at < scheme.size()) return;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (((*made)[at + i] | 0x20) != scheme[i]) return;
  made->erase(at, scheme.size());
}

// The texts of a property that may stand several times, each made into
// out->made by make_text, the most preferred first; those that are empty
// left out.
template <typename MakeText>
void Ranked(const CardValues& card, const std::vector<Repeated>& values, CardLines* out,
            std::vector<Taken>* texts, MakeText make_text) {
  texts->clear();
  for (const Repeated& value : values) {
    const size_t at = out->made.size();
    make_text(card.Of(value.value), &out->made);
    if (out->made.size() > at) texts->push_back({{at, out->made.size() - at}, value.dropped, value.rank});
  }
  // By rank, those of one rank in the card's order: a card holds few.
  for (size_t i = 1; i < texts->size(); ++i)
    for (size_t j = i; j > 0 && (*texts)[j - 1].rank > (*texts)[j].rank; --j)
      std::swap((*texts)[j - 1], (*texts)[j]);
}

void Take(const Taken& taken, std::string* line, CardLines* out) {
  line->assign(View(out->made, taken.text));
  out->dropped += taken.dropped;
}

// Every ADR of the card taken apart.
void FindAddresses(const CardValues& card, CardLines* out) {
  out->addresses.clear();
  for (const Repeated& adr : card.adr) {
    CardAddress address{&adr, {}, false};
    Parts<';'> parts(card.Of(adr.value));
    size_t i = 0;
    while (i < address.parts.size() && parts.Next(&address.parts[i])) ++i;
    address.holds = std::any_of(address.parts.begin(), address.parts.begin() + 6, ListHoldsLine);
    out->addresses.push_back(address);
  }
}

int KindOrder(const Repeated& adr) { return adr.home ? 0 : adr.work ? 2 : 1; }

// The address: the preferred one; else a home address before one of no
// kind, and a business address only where the card has no other. Those
// not chosen are counted as not kept.
const CardAddress* ChosenAddress(CardLines* out) {
  const CardAddress* chosen = nullptr;
  for (const CardAddress& address : out->addresses) {
    if (!address.holds) continue;
    if (chosen == nullptr || address.adr->rank < chosen->adr->rank ||
        (address.adr->rank == chosen->adr->rank && KindOrder(*address.adr) < KindOrder(*chosen->adr)))
      chosen = &address;
  }
  for (const CardAddress& address : out->addresses) {
    if (&address == chosen) continue;
    if (address.holds) {
      CountNotKept(out->not_kept, VCardReader::kAddressPart, 1);
    } else if (ListHoldsLine(address.parts[6])) {
      CountNotKept(out->not_kept, VCardReader::kCountryPart, 1);
    }
  }
  return chosen;
}

// The lines a component of ADR gives: each of its values (a list, parted
// at the commas not escaped) unescaped and parted at its line breaks.
void MakeLines(CardText component, std::string* made, std::vector<Piece>* lines) {
  lines->clear();
  Parts<','> values(component);
  for (CardText value; values.Next(&value);) {
    LineMaker maker(made, lines);
    maker.Add(value);
    maker.Break();
  }
}

// Appends lines made, from the `from`th on, joined by ", ", each without
// its blanks in front where asked.
void AppendLines(const CardLines& made, const std::vector<Piece>& lines, size_t from, bool trim_start,
                 std::string* out) {
  for (size_t i = from; i < lines.size(); ++i) {
    std::string_view line = View(made.made, lines[i]);
    if (trim_start) line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (line.empty()) continue;
    if (!out->empty()) out->append(", ");
    out->append(line);
  }
}

// ADD1 to ADD3 from the address chosen; a business address takes the
// first company.
void PutAddress(const CardAddress& chosen, CardLines* out) {
  const std::array<CardText, 7>& parts = chosen.parts;
  out->dropped += chosen.adr->dropped;
  // The street's lines (the values of a list, as vCard 4.0 writes the
  // lines of a street, and the lines of each), the first on ADD1 (the
  // post office box where there is no street: an empty ADD1 stays
  // empty), the others, the extended address and a post office box
  // beside a street on ADD2.
  MakeLines(parts[2], &out->made, &out->street);
  MakeLines(parts[0], &out->made, &out->box);
  MakeLines(parts[1], &out->made, &out->extended);
  const bool has_street = !out->street.empty();
  // A business address is written to the company: its name first, and
  // the first line after it.
  const bool business = chosen.adr->work && !chosen.adr->home && !out->orgs.empty();
  std::string& add2 = Line(out, line_no::kAdd2);
  std::string& first = business ? add2 : Line(out, line_no::kAdd1);
  if (has_street) {
    first.assign(View(out->made, out->street.front()));
  } else {
    AppendLines(*out, out->box, 0, false, &first);
  }
  if (business) {
    add2.erase(0, std::min(add2.find_first_not_of(' '), add2.size()));
    Take(out->orgs.front(), &Line(out, line_no::kAdd1), out);
    out->orgs.erase(out->orgs.begin());
  }
  AppendLines(*out, out->street, 1, true, &add2);
  AppendLines(*out, out->extended, 0, true, &add2);
  if (has_street) AppendLines(*out, out->box, 0, true, &add2);
  // Locality, region and postal code as JoinLocality joins them.
  std::string& add3 = Line(out, line_no::kAdd3);
  AppendOneLine(parts[3], &add3);
  AppendJoined(&add3, 0, ", ", [&](std::string* text) { AppendOneLine(parts[4], text); });
  AppendJoined(&add3, 0, " ", [&](std::string* text) { AppendOneLine(parts[5], text); });
  if (ListHoldsLine(parts[6])) CountNotKept(out->not_kept, VCardReader::kCountryPart, 1);
}

// CODE: the first of the categories; the others not kept.
void PutGroups(const CardValues& card, CardLines* out) {
  Parts<','> values(card.Of(*card.categories));
  CardText value;
  values.Next(&value);
  AppendOneLine(value, &Line(out, line_no::kCode));
  int more = card.more_groups;
  while (values.Next(&value)) more += HoldsLine(value) ? 1 : 0;
  CountNotKept(out->not_kept, VCardReader::kGroupPart, more);
}

// E-mail, the company, the title and a further phone on the MISC lines
// the card leaves free: one of each kind in that order, then the next of
// each; what is left of each kind is counted.
void PutOnFreeLines(CardLines* out) {
  struct Kind {
    std::vector<Taken>* values;
    std::string_view name;
  };
  const Kind kinds[] = {{&out->emails, VCardReader::kEmailPart},
                        {&out->orgs, VCardReader::kOrgPart},
                        {&out->titles, VCardReader::kTitlePart},
                        {&out->phones, VCardReader::kPhonePart}};
  // The kind each free line takes from, in turn: two lines take from at
  // most two rounds.
  std::array<size_t, 2 * std::size(kinds)> turns{};
  size_t turn_count = 0;
  for (size_t round = 0; round < 2; ++round)
    for (size_t k = 0; k < std::size(kinds); ++k)
      if (round < kinds[k].values->size()) turns[turn_count++] = k;
  std::array<size_t, std::size(kinds)> used{};
  size_t turn = 0;
  for (const int misc : {line_no::kMisc1, line_no::kMisc2}) {
    if (!Line(out, misc).empty() || turn == turn_count) continue;
    const size_t k = turns[turn++];
    Take((*kinds[k].values)[used[k]++], &Line(out, misc), out);
  }
  for (size_t k = 0; k < std::size(kinds); ++k)
    CountNotKept(out->not_kept, kinds[k].name, static_cast<int>(kinds[k].values->size() - used[k]));
}

// A value that gives one line, where the card holds it.
void PutSingle(const CardValues& card, const std::optional<Piece>& value, int n, CardLines* out) {
  if (value) AppendOneLine(card.Of(*value), &Line(out, n));
}

void LinesOfCard(const CardValues& card, CardLines* out) {
  namespace l = line_no;
  out->Clear();
  PutName(card, out);
  Ranked(card, card.org, out, &out->orgs, [](CardText org, std::string* made) {
    const size_t start = made->size();
    Parts<';'> parts(org);
    for (CardText part; parts.Next(&part);)
      AppendJoined(made, start, ", ", [part](std::string* text) { AppendOneLine(part, text); });
  });
  FindAddresses(card, out);
  if (const CardAddress* chosen = ChosenAddress(out)) PutAddress(*chosen, out);

  PutSingle(card, card.dear, l::kDear, out);
  Ranked(card, card.tel, out, &out->phones, [](CardText tel, std::string* made) {
    const size_t at = made->size();
    AppendOneLine(tel, made);
    DropScheme(made, at, "tel:");
  });
  if (!out->phones.empty()) {
    Take(out->phones.front(), &Line(out, l::kPhone), out);
    out->phones.erase(out->phones.begin());
  }
  PutSingle(card, card.note, l::kMisc1, out);
  PutSingle(card, card.misc2, l::kMisc2, out);

  Ranked(card, card.email, out, &out->emails, [](CardText email, std::string* made) {
    const size_t at = made->size();
    AppendOneLine(email, made);
    DropScheme(made, at, "mailto:");
  });
  Ranked(card, card.title, out, &out->titles, AppendOneLine);
  PutOnFreeLines(out);
  CountNotKept(out->not_kept, VCardReader::kNotePart, card.more_notes);

  if (card.categories) PutGroups(card, out);
}

// Whether the line is `wanted` in any case, blanks after it aside.
bool IsLine(std::string_view line, std::string_view wanted) {
  return line.size() >= wanted.size() && AsciiUpper(line[0]) == wanted[0] &&
         UpperIs(line.substr(0, wanted.size()), wanted) &&
         line.find_first_not_of(' ', wanted.size()) == std::string_view::npos;
}

// --- writing -----------------------------------------------------------------------

// Room for the card of a name as most are, made in one allocation.
constexpr size_t kCardRoom = 512;

// A byte written into vCard text as it is: not escaped, and ASCII, which is
// the same in code page 437 and in UTF-8.
bool IsPlainByte(char c) {
  return (static_cast<unsigned char>(c) & 0x80) == 0 && c != '\\' && c != ',' && c != ';' && c != '\r' &&
         c != '\n';
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The UTF-8 of a code page 437 byte from 128 up: 2 or 3 bytes.
struct Utf8Glyph {
  std::array<char, 4> bytes{};
  size_t size = 0;
};
constexpr size_t kMostUtf8Bytes = 4;

const std::array<Utf8Glyph, 128>& UpperGlyphs() {
  static const std::array<Utf8Glyph, 128> glyphs = [] {
    std::array<Utf8Glyph, 128> made{};
    for (size_t i = 0; i < made.size(); ++i) {
      std::string utf8;
      pc::AppendUtf8(pc::Cp437Glyph(static_cast<uint8_t>(0x80 + i)), &utf8);
      made[i].size = std::min(utf8.size(), kMostUtf8Bytes);
      std::copy_n(utf8.begin(), made[i].size, made[i].bytes.begin());
    }
    return made;
  }();
  return glyphs;
}

// A card's bytes, each content line made where it ends up: the property,
// then its value piece by piece, then the line end, with the line folded
// where it came out long. The bytes are written into room made beforehand
// for the most a piece can take.
class WrittenCard {
 public:
  WrittenCard() : bytes_(kCardRoom, '\0') {}

  [[gnu::always_inline]] WrittenCard& Begin(std::string_view property) {
    start_ = size_;
    Raw(property);
    return Raw(":");
  }
  // Made in place where it is called: the bytes are mostly a few known
  // ones, which then take a few instructions.
  [[gnu::always_inline]] WrittenCard& Raw(std::string_view bytes) {
    std::copy(bytes.begin(), bytes.end(), Room(bytes.size()));
    size_ += bytes.size();
    return *this;
  }
  // A line of the name as vCard text, in UTF-8: \ , ; and a line break
  // escaped.
  WrittenCard& Text(std::string_view cp437) {
    char* const first = Room(cp437.size() * kMostUtf8Bytes);
    char* out = first;
    for (size_t i = 0; i < cp437.size(); ++i) {
      const char c = cp437[i];
      if (IsPlainByte(c)) {
        *out++ = c;
      } else if (c == '\\' || c == ',' || c == ';') {
        *out++ = '\\';
        *out++ = c;
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < cp437.size() && cp437[i + 1] == '\n') ++i;
        *out++ = '\\';
        *out++ = 'n';
      } else {
        const Utf8Glyph& glyph = UpperGlyphs()[static_cast<unsigned char>(c) - 0x80];
        out = std::copy_n(glyph.bytes.begin(), glyph.size, out);
      }
    }
    size_ += static_cast<size_t>(out - first);
    return *this;
  }
  [[gnu::always_inline]] void End() {
    if (size_ - start_ > kFoldAt) Fold();
    Raw(kCrLf);
  }
  // A line whose value is the text alone, left out when that is empty.
  void Line(std::string_view property, std::string_view cp437) {
    if (!cp437.empty()) Begin(property).Text(cp437).End();
  }
  std::string Bytes() && {
    bytes_.resize(size_);
    return std::move(bytes_);
  }

 private:
  // Where the next `count` bytes go, room made for them.
  [[gnu::always_inline]] char* Room(size_t count) {
    if (bytes_.size() - size_ < count) Grow(count);
    return bytes_.data() + size_;
  }
  void Grow(size_t count) { bytes_.resize(std::max(bytes_.size() * 2, size_ + count)); }
  // The line being made goes on in the next line, after a blank, at 75
  // bytes, and no character is parted.
  void Fold() {
    const std::string whole = bytes_.substr(start_, size_ - start_);
    std::string_view line = whole;
    size_ = start_;
    size_t room = kFoldAt;
    while (line.size() > room) {
      size_t cut = room;
      while (cut > 0 && IsContinuationByte(line[cut])) --cut;
      Raw(line.substr(0, cut));
      Raw("\r\n ");
      line.remove_prefix(cut);
      room = kFoldAt - 1;  // the blank in front takes one
    }
    Raw(line);
  }

  std::string bytes_;
  size_t size_ = 0;   // bytes made
  size_t start_ = 0;  // where the line being made begins
};

// Without the blanks at either end.
std::string_view TrimmedBothEnds(std::string_view text) {
  text = TrimTrailingBlanks(text);
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Whether two texts are the same with a-z raised to A-Z.
bool SameUpper(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// The parts of N a NAME line gives, each a part of the line.
struct NameParts {
  std::string_view family, given, suffix;
};

// A NAME whose sort word follows its mark with no blank after it: where
// the print holds it as a word, the given names are the words before it and
// what follows it is a suffix ("Michael O'Connor Jr.*O'Connor"); else the
// given name is the whole print.
NameParts PartsAroundSortWord(std::string_view printed, std::string_view word) {
  printed = TrimmedBothEnds(printed);
  for (size_t start = 0; start < printed.size();) {
    const size_t end = std::min(printed.find(' ', start), printed.size());
    if (end > start && SameUpper(printed.substr(start, end - start), word))
      return {word, TrimmedBothEnds(printed.substr(0, start)), TrimmedBothEnds(printed.substr(end))};
    start = end + 1;
  }
  return {word, printed, {}};
}

NameParts PartsOfName(std::string_view name) {
  name = TrimTrailingBlanks(name);
  if (size_t mark = name.find('*'); mark != std::string_view::npos) {
    const std::string_view before = name.substr(0, mark);
    const std::string_view after = name.substr(mark + 1);
    if (after.find(' ') != std::string_view::npos)
      return {TrimmedBothEnds(after), TrimmedBothEnds(before), {}};
    return PartsAroundSortWord(before, after);
  }
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) return {TrimmedBothEnds(name), {}, {}};
  return {TrimmedBothEnds(name.substr(blank + 1)), TrimmedBothEnds(name.substr(0, blank)), {}};
}

// ADD1 and ADD2 as the street and extended address of ADR, after *out: the
// street a list of its lines, ADD1, a line for each part of it a comma
// ends, then ADD2 whole. Without ADD1, ADD2 is the extended address, so
// that it comes back on ADD2.
void PutStreet(std::string_view add1, std::string_view add2, WrittenCard* card) {
  const bool street = add1.find_first_not_of(" ,") != std::string_view::npos;
  card->Raw(";");
  if (!street) card->Text(add2);
  card->Raw(";");
  bool first = true;
  for (size_t at = 0; at <= add1.size();) {
    const size_t comma = std::min(add1.find(',', at), add1.size());
    std::string_view piece = TrimTrailingBlanks(add1.substr(at, comma - at));
    if (at > 0) piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
    if (!piece.empty()) {
      if (!first) card->Raw(",");
      card->Text(piece);
      first = false;
    }
    at = comma + 1;
  }
  if (street && !add2.empty()) card->Raw(",").Text(add2);
}

bool HasDigit(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// SplitLocality's parts, each a part of the line.
struct LocalityParts {
  std::string_view locality, region, postal_code;
};

// Whether JoinLocality gives the line back from the parts.
bool JoinsTo(const LocalityParts& parts, std::string_view line) {
  auto take = [&line](std::string_view part) {
    if (!line.starts_with(part)) return false;
    line.remove_prefix(part.size());
    return true;
  };
  const std::string_view locality = TrimTrailingBlanks(parts.locality);
  const std::string_view region = TrimTrailingBlanks(parts.region);
  const std::string_view code = TrimTrailingBlanks(parts.postal_code);
  bool empty = locality.empty();
  if (!take(locality)) return false;
  if (!region.empty()) {
    if ((!empty && !take(", ")) || !take(region)) return false;
    empty = false;
  }
  if (!code.empty() && ((!empty && !take(" ")) || !take(code))) return false;
  return line.empty();
}

LocalityParts SplitLocalityParts(std::string_view line) {
  line = TrimTrailingBlanks(line);
  std::string_view rest = line;
  std::string_view code;
  if (size_t blank = line.rfind(' '); blank != std::string_view::npos && HasDigit(line.substr(blank + 1))) {
    code = line.substr(blank + 1);
    rest = line.substr(0, blank);
    // A code in two parts: "SW1A 1AA", "K1A 0B1".
    const size_t before = rest.rfind(' ');
    if (code.size() == 3 && before != std::string_view::npos) {
      const std::string_view first = rest.substr(before + 1);
      if (first.size() >= 2 && first.size() <= 4 && HasDigit(first)) {
        code = line.substr(before + 1);
        rest = line.substr(0, before);
      }
    }
  }
  // "Paris, 75001" is not a locality "Paris," with a code.
  if (rest.ends_with(',')) return {line, {}, {}};
  LocalityParts parts;
  if (size_t comma = rest.rfind(", "); comma != std::string_view::npos) {
    parts.locality = rest.substr(0, comma);
    parts.region = rest.substr(comma + 2);
  } else {
    parts.locality = rest;
  }
  parts.postal_code = code;
  if (!JoinsTo(parts, line)) return {line, {}, {}};
  return parts;
}

}  // namespace

// --- the reader -----------------------------------------------------------------

struct VCardReader::Card {
  CardValues values;
  CardLines lines;
  std::string scratch;  // a quoted-printable value decoded
};

VCardReader::VCardReader(std::string bytes) : VCardReader(WholeBytes(std::move(bytes))) {}

VCardReader::VCardReader(ByteSource source)
    : bytes_(std::move(source), false), card_(std::make_unique<Card>()) {}

VCardReader::VCardReader(VCardReader&&) noexcept = default;
VCardReader& VCardReader::operator=(VCardReader&&) noexcept = default;
VCardReader::~VCardReader() = default;

void VCardReader::SkipByteOrderMark() {
  size_t matched = 0;
  while (matched < kByteOrderMark.size() &&
         Peek(matched) == static_cast<unsigned char>(kByteOrderMark[matched]))
    ++matched;
  if (matched == kByteOrderMark.size()) bytes_.Advance(matched);
}

bool VCardReader::AddPhysicalLine(std::string* line) {
  if (Peek() < 0) return false;
  // The bytes held up to the line end, a piece at a time.
  for (;;) {
    const std::string_view held = bytes_.Held();
    const size_t end = FindLineBreak(held);
    const size_t room = kLineRoom - std::min(line->size(), kLineRoom);
    line->append(held.substr(0, std::min(end, room)));
    cut_ = cut_ || end > room;
    bytes_.Advance(end);
    if (end < held.size()) break;
    if (Peek() < 0) return true;  // the file ends the line
  }
  const bool cr = Peek() == '\r';
  bytes_.Advance();
  if (cr && Peek() == '\n') bytes_.Advance();
  return true;
}

bool VCardReader::NextLine(std::string_view* line) {
  cut_ = false;
  // Files of cards put one after the other keep each one's byte-order
  // mark: where a line begins, it is none of the line.
  SkipByteOrderMark();
  // Most lines stand whole in the bytes held, with their line end and the
  // byte after it, which tells that no line continues them: those are
  // read where they stand.
  const std::string_view held = bytes_.Held();
  const size_t end = FindLineBreak(held);
  const size_t after = end + (end + 1 < held.size() && held[end] == '\r' && held[end + 1] == '\n' ? 2 : 1);
  if (after < held.size() && end <= kLineRoom && held[after] != ' ' && held[after] != '\t' &&
      !EndsInSoftBreak(held.substr(0, end))) {
    *line = held.substr(0, end);
    bytes_.Advance(after);
    return true;
  }
  line_.clear();
  if (!AddPhysicalLine(&line_)) return false;
  for (;;) {
    if (EndsInSoftBreak(line_)) {
      line_.pop_back();
      if (!AddPhysicalLine(&line_)) break;
      continue;
    }
    const int next = Peek();
    if (next != ' ' && next != '\t') break;
    bytes_.Advance();
    AddPhysicalLine(&line_);
  }
  *line = line_;
  return true;
}

bool VCardReader::AtEnd() {
  std::string_view line;
  while (!in_card_) {
    if (!NextLine(&line)) return bytes_.Error() == pc::err::kNone;
    in_card_ = IsLine(line, "BEGIN:VCARD");
  }
  return false;
}

int VCardReader::ReadValues() {
  CardValues& card = card_->values;
  card.Clear();
  std::string_view line;
  for (int depth = 1; depth > 0;) {
    if (!NextLine(&line)) {
      in_card_ = false;
      return bytes_.Error() != pc::err::kNone ? bytes_.Error() : pc::err::kPastEnd;
    }
    if (IsLine(line, "BEGIN:VCARD")) {
      ++depth;
    } else if (IsLine(line, "END:VCARD")) {
      --depth;
    } else if (depth == 1) {
      replaced_ += TakeProperty(line, cut_, &card_->scratch, &card);
    }
  }
  in_card_ = false;
  return pc::err::kNone;
}

int VCardReader::ReadCard(NameRecord* record) {
  for (int slot = 1; slot <= kSlotsEmptiedOnRead; ++slot) record->Line(slot).clear();
  unkept_ = replaced_ = lines_cut_ = changed_ = 0;
  not_kept_.clear();
  if (AtEnd()) return pc::err::kPastEnd;
  if (const int error = ReadValues(); error != pc::err::kNone) return error;

  CardLines& made = card_->lines;
  LinesOfCard(card_->values, &made);
  replaced_ += made.dropped;
  not_kept_ = made.not_kept;
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n) PlaceLine(n, Line(&made, n), record);
  return pc::err::kNone;
}

void VCardReader::PlaceLine(int n, std::string& text, NameRecord* record) {
  if (text.empty()) return;  // the line was emptied
  const auto width = static_cast<size_t>(NameRecord::kWidths[n - 1]);
  std::string& line = record->Line(n);
  // Lines made of plain values are plain.
  const bool plain = card_->values.plain || IsPlainAscii(text);
  // The values held none, and their line breaks were made ", ": this only
  // makes sure.
  if (!plain) replaced_ += ReplaceControlCharacters(text);
  if (plain || IsAscii(text)) {
    // ASCII is code page 437 as it stands. Blanks beyond the width are no
    // loss, as a line is padded with them.
    if (text.size() > width && text.find_first_not_of(' ', width) != std::string::npos) ++lines_cut_;
    // The text is made anew for each card: the record takes it, and gives
    // its emptied line for the next.
    line.swap(text);
    line.resize(std::min(line.size(), width));
  } else {
    std::u32string& characters = card_->lines.characters;
    DecodeInto(text, &characters);
    pc::Cp437Text cp437 = pc::ToCp437(characters, width);
    unkept_ += cp437.unkept;
    changed_ += cp437.changed;
    // The code page 437 form has no more bytes than the text characters.
    if (characters.size() > width) {
      const std::string whole = pc::ToCp437(characters).bytes;
      if (whole.find_first_not_of(' ', width) != std::string::npos) ++lines_cut_;
    }
    line = std::move(cp437.bytes);
  }
  // ADD2 has no blanks in front, even where a character the page lacks
  // came as a blank ("\u00B8" as " "): a card written carries ADD2 after
  // a comma, where blanks in front are none of it.
  if (n == line_no::kAdd2) line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
}

// --- writing -------------------------------------------------------------------------

std::string EncodeVCard(const NameRecord& record) {
  namespace l = line_no;
  auto trimmed = [&record](int n) { return TrimTrailingBlanks(record.Line(n)); };
  WrittenCard card;
  card.Begin("BEGIN").Raw("VCARD").End();
  card.Begin("VERSION").Raw("3.0").End();
  const std::string_view name = trimmed(l::kName);
  // FN prints the name: without its sort mark, and a mark stands in few.
  card.Begin("FN");
  if (name.find('*') == std::string_view::npos) {
    card.Text(name);
  } else {
    card.Text(TrimTrailingBlanks(StripSortMark(name)));
  }
  card.End();
  const NameParts n = PartsOfName(name);
  card.Begin("N").Text(n.family).Raw(";").Text(n.given).Raw(";;;").Text(n.suffix).End();
  const std::string_view add1 = trimmed(l::kAdd1);
  const std::string_view add2 = trimmed(l::kAdd2);
  const std::string_view add3 = trimmed(l::kAdd3);
  if (!add1.empty() || !add2.empty() || !add3.empty()) {
    const LocalityParts parts = SplitLocalityParts(add3);
    card.Begin("ADR");
    PutStreet(add1, add2, &card);
    card.Raw(";").Text(parts.locality).Raw(";").Text(parts.region).Raw(";").Text(parts.postal_code).Raw(";");
    card.End();
  }
  // Reading takes a "tel:" in front for a telephone URI's: a PHONE that
  // begins with one keeps it behind another.
  if (const std::string_view phone = trimmed(l::kPhone); UpperIs(phone.substr(0, 4), "TEL:")) {
    card.Begin("TEL").Raw("tel:").Text(phone).End();
  } else {
    card.Line("TEL", phone);
  }
  card.Line("NOTE", trimmed(l::kMisc1));
  card.Line("CATEGORIES", trimmed(l::kCode));
  card.Line("X-ORVANEL-DEAR", trimmed(l::kDear));
  card.Line("X-ORVANEL-MISC2", trimmed(l::kMisc2));
  card.Begin("END").Raw("VCARD").End();
  return std::move(card).Bytes();
}

std::string JoinLocality(const Locality& parts) {
  return JoinParts(parts.locality, parts.region, parts.postal_code);
}

Locality SplitLocality(std::string_view line) {
  const LocalityParts parts = SplitLocalityParts(line);
  return {std::string(parts.locality), std::string(parts.region), std::string(parts.postal_code)};
}

}  // namespace orvanel
