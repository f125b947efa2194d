#include "files/vcard.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "console/text.h"
#include "namefile/keys.h"
#include "pc/cp437.h"
#include "pc/error_numbers.h"
#include "pc/utf8.h"

namespace orvanel {

namespace {

using Text = std::u32string;
using TextView = std::u32string_view;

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

std::string Upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
  return out;
}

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

// The position of the first `wanted` outside double quotes, or npos.
size_t FindUnquoted(std::string_view text, char wanted, size_t from = 0) {
  bool quoted = false;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == wanted && !quoted) return i;
  }
  return std::string_view::npos;
}

// A content line taken apart.
struct ContentLine {
  std::string name;  // upper case, without its group
  bool quoted_printable = false;
  std::string charset;  // upper case; empty when none is named
  std::string value;    // as it stands in the file
  // The kinds TYPE names (HOME, WORK, PREF...), in upper case; a parameter
  // without '=' (vCard 2.1: ADR;HOME;PREF) is one too.
  std::vector<std::string> types;
  // PREF=n (vCard 4.0): 1 is the most preferred; 0 where none is given.
  int pref = 0;
};

std::optional<ContentLine> ParseContentLine(std::string_view line) {
  const size_t colon = FindUnquoted(line, ':');
  if (colon == std::string_view::npos) return std::nullopt;
  ContentLine parsed;
  parsed.value = line.substr(colon + 1);
  std::string_view head = line.substr(0, colon);
  size_t end = std::min(FindUnquoted(head, ';'), head.size());
  std::string_view name = head.substr(0, end);
  if (size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  parsed.name = Upper(name);
  while (end < head.size()) {
    const size_t start = end + 1;
    end = std::min(FindUnquoted(head, ';', start), head.size());
    std::string parameter = Upper(head.substr(start, end - start));
    std::erase(parameter, '"');
    const size_t equals = parameter.find('=');
    const std::string key = equals == std::string::npos ? "" : parameter.substr(0, equals);
    const std::string value = equals == std::string::npos ? parameter : parameter.substr(equals + 1);
    if (value == "QUOTED-PRINTABLE" && (key.empty() || key == "ENCODING")) parsed.quoted_printable = true;
    if (key == "CHARSET") parsed.charset = value;
    if (key.empty() || key == "TYPE") {
      for (size_t at = 0; at <= value.size();) {
        const size_t comma = std::min(value.find(',', at), value.size());
        if (comma > at) parsed.types.push_back(value.substr(at, comma - at));
        at = comma + 1;
      }
    }
    if (key == "PREF" && !value.empty() && value.size() <= 3 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      parsed.pref = std::stoi(value);
  }
  return parsed;
}

bool IsQuotedPrintable(std::string_view line) {
  const size_t colon = FindUnquoted(line, ':');
  return colon != std::string_view::npos &&
         UpperHolds(line.substr(0, colon), "QUOTED-PRINTABLE");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiUpper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '=' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
        HexDigit(value[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2])));
      i += 2;
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

// Drops the control characters of a value but its line breaks, which part
// its lines; returns how many were dropped. Done before anything is made of
// the value, so that a NUL or a tab changes no word of it ("TEL\0:" is no
// "tel:") and no line of the name holds one.
int DropControlCharacters(Text& value) {
  int dropped = 0;
  std::erase_if(value, [&dropped](char32_t c) {
    const bool drop = IsControlCharacter(c) && c != U'\r' && c != U'\n';
    if (drop) ++dropped;
    return drop;
  });
  return dropped;
}

// The characters of a value, escapes still in it.
Text DecodeValue(const ContentLine& line, bool cut) {
  std::string bytes = line.quoted_printable ? DecodeQuotedPrintable(line.value) : line.value;
  if (line.charset.empty() || line.charset == "UTF-8" || line.charset == "UTF8") {
    std::optional<Text> text = pc::DecodeUtf8(bytes);
    // A line cut short may have lost the end of its last character.
    for (int drop = 1; !text && cut && drop <= 3 && static_cast<size_t>(drop) <= bytes.size(); ++drop)
      text = pc::DecodeUtf8(std::string_view(bytes).substr(0, bytes.size() - static_cast<size_t>(drop)));
    if (text) return *text;
  }
  Text latin1;
  for (char c : bytes) latin1.push_back(static_cast<unsigned char>(c));
  return latin1;
}

// The parts of a value between the separators that are not escaped,
// escapes still in them.
std::vector<Text> SplitUnescaped(TextView value, char32_t separator) {
  std::vector<Text> parts(1);
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == U'\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back().push_back(value[i]);
    }
  }
  return parts;
}

Text Unescape(TextView value) {
  Text out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != U'\\' || i + 1 == value.size()) {
      out.push_back(value[i]);
      continue;
    }
    const char32_t next = value[++i];
    if (next == U'n' || next == U'N') {
      out.push_back(U'\n');
    } else if (next == U'\\' || next == U',' || next == U';' || next == U':') {
      out.push_back(next);
    } else {
      out.push_back(U'\\');
      out.push_back(next);
    }
  }
  return out;
}

template <typename S>
S TrimEnd(S text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The lines of a text (parted at CR LF, CR or LF), trailing blanks removed,
// the empty ones left out.
std::vector<Text> LinesOf(TextView text) {
  std::vector<Text> lines;
  Text line;
  auto finish = [&] {
    line = TrimEnd(std::move(line));
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r' || text[i] == U'\n') {
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
      finish();
    } else {
      line.push_back(text[i]);
    }
  }
  finish();
  return lines;
}

Text Joined(const std::vector<Text>& parts, TextView between) {
  Text out;
  for (const Text& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

// A text as one line of a name.
Text OneLine(TextView text) { return Joined(LinesOf(text), U", "); }

// A list (N's parts, CATEGORIES): its values, each unescaped.
std::vector<Text> ListValues(TextView value) {
  std::vector<Text> values;
  for (const Text& part : SplitUnescaped(value, U',')) values.push_back(Unescape(part));
  return values;
}

// JoinLocality, for the bytes of a line written and for the characters of
// a card read.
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

// The last word of a text (after its last blank).
TextView LastWord(TextView text) {
  const size_t blank = text.rfind(U' ');
  return blank == TextView::npos ? text : text.substr(blank + 1);
}

size_t Cp437Length(TextView text) { return pc::ToCp437(text).bytes.size(); }

// NAME from the card's name and N's family name, with the sort mark that
// sorts it by the family name where the last word would not.
Text NameWithSortMark(Text name, const Text& family) {
  if (family.empty() || name.find(U'*') != Text::npos || LastWord(name) == family) return name;
  const bool several_words = family.find(U' ') != Text::npos;
  if (several_words) {
    if (name.ends_with(family)) {
      const size_t at = name.size() - family.size();
      if (at > 0 && name[at - 1] != U' ') return name;
      Text marked = name.substr(0, at) + U"*" + family;
      return Cp437Length(marked) <= kNameWidth ? marked : name;
    }
    // Not after a '*' at the end: with a blank after the mark, the family
    // name would be printed too.
    return name;
  }
  Text marked = name + U"*" + family;
  return Cp437Length(marked) <= kNameWidth ? marked : name;
}

// A property a card may hold more than once, the one most preferred used.
struct Repeated {
  Text value;  // escapes still in it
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
  std::optional<Text> fn, n, note, categories, dear, misc2;
  std::vector<Repeated> adr, tel, email, org, title;
  int more_notes = 0;
  int more_groups = 0;  // values of CATEGORIES lines after the first
};

std::optional<Text>* Slot(CardValues& card, std::string_view name) {
  if (name == "FN") return &card.fn;
  if (name == "N") return &card.n;
  if (name == "NOTE") return &card.note;
  if (name == "CATEGORIES") return &card.categories;
  if (name == "X-ORVANEL-DEAR") return &card.dear;
  if (name == "X-ORVANEL-MISC2") return &card.misc2;
  return nullptr;
}

std::vector<Repeated>* RepeatedOf(CardValues& card, std::string_view name) {
  if (name == "ADR") return &card.adr;
  if (name == "TEL") return &card.tel;
  if (name == "EMAIL") return &card.email;
  if (name == "ORG") return &card.org;
  if (name == "TITLE") return &card.title;
  return nullptr;
}

// The lines 1 to 9 of a card, before they are put into code page 437, and
// what of the card they do not hold.
struct CardLines {
  std::array<Text, NameRecord::kVisibleLines> lines;
  int dropped = 0;  // control characters dropped from the values used
  std::vector<VCardReader::PartNotKept> not_kept;
};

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

// The value's text without a "scheme:" in front (vCard 4.0 writes a
// telephone number as a URI, "tel:+1-555-0101").
Text WithoutScheme(Text text, std::u32string_view scheme) {
  if (text.size() < scheme.size()) return text;
  for (size_t i = 0; i < scheme.size(); ++i)
    if ((text[i] | 0x20) != scheme[i]) return text;
  text.erase(0, scheme.size());
  return text;
}

Text TrimStart(Text text) {
  text.erase(0, std::min(text.find_first_not_of(U' '), text.size()));
  return text;
}

// The lines a component of ADR gives: each of its values (a list, parted
// at the commas not escaped) unescaped and parted at its line breaks.
std::vector<Text> ComponentLines(TextView component) {
  std::vector<Text> lines;
  for (const Text& value : SplitUnescaped(component, U','))
    for (Text& line : LinesOf(Unescape(value))) lines.push_back(std::move(line));
  return lines;
}

struct CardAddress {
  const Repeated* adr;
  std::vector<Text> parts;  // the seven components, escapes still in them
  bool holds;               // a line of the name, not only a country
};

std::vector<CardAddress> AddressesOf(const CardValues& card) {
  std::vector<CardAddress> addresses;
  for (const Repeated& adr : card.adr) {
    CardAddress address{&adr, SplitUnescaped(adr.value, U';'), false};
    address.parts.resize(std::max<size_t>(address.parts.size(), 7));
    for (size_t i = 0; i < 6; ++i) address.holds = address.holds || !ComponentLines(address.parts[i]).empty();
    addresses.push_back(std::move(address));
  }
  return addresses;
}

int KindOrder(const Repeated& adr) { return adr.home ? 0 : adr.work ? 2 : 1; }

// The address: the preferred one; else a home address before one of no
// kind, and a business address only where the card has no other. Those
// not chosen are counted as not kept.
const CardAddress* ChosenAddress(const std::vector<CardAddress>& addresses, CardLines* out) {
  const CardAddress* chosen = nullptr;
  for (const CardAddress& address : addresses) {
    if (!address.holds) continue;
    if (chosen == nullptr || address.adr->rank < chosen->adr->rank ||
        (address.adr->rank == chosen->adr->rank && KindOrder(*address.adr) < KindOrder(*chosen->adr)))
      chosen = &address;
  }
  for (const CardAddress& address : addresses) {
    if (&address == chosen) continue;
    if (address.holds) {
      CountNotKept(out->not_kept, VCardReader::kAddressPart, 1);
    } else if (!ComponentLines(address.parts[6]).empty()) {
      CountNotKept(out->not_kept, VCardReader::kCountryPart, 1);
    }
  }
  return chosen;
}

// A value taken from a property that may stand several times, with the
// control characters dropped from it counted.
struct Taken {
  Text text;
  int dropped;
};
// The texts of such a property, the most preferred first, those that
// are empty left out.
template <typename TextOf>
std::vector<Taken> Ranked(const std::vector<Repeated>& values, TextOf text_of) {
  std::vector<const Repeated*> order;
  for (const Repeated& value : values) order.push_back(&value);
  std::stable_sort(order.begin(), order.end(),
                   [](const Repeated* a, const Repeated* b) { return a->rank < b->rank; });
  std::vector<Taken> texts;
  for (const Repeated* value : order) {
    Text text = text_of(*value);
    if (!text.empty()) texts.push_back({std::move(text), value->dropped});
  }
  return texts;
}

Text Take(Taken taken, CardLines* out) {
  out->dropped += taken.dropped;
  return std::move(taken.text);
}

Text& Line(CardLines* out, int n) { return out->lines[static_cast<size_t>(n - 1)]; }

// ADD1 to ADD3 from the address chosen; a business address takes the
// first company.
void PutAddress(const CardAddress& chosen, std::vector<Taken>* orgs, CardLines* out) {
  const std::vector<Text>& parts = chosen.parts;
  out->dropped += chosen.adr->dropped;
  // The street's lines (the values of a list, as vCard 4.0 writes the
  // lines of a street, and the lines of each), the first on ADD1 (the
  // post office box where there is no street: an empty ADD1 stays
  // empty), the others, the extended address and a post office box
  // beside a street on ADD2.
  std::vector<Text> street = ComponentLines(parts[2]);
  const std::vector<Text> box = ComponentLines(parts[0]);
  const bool has_street = !street.empty();
  Text first;
  if (has_street) {
    first = std::move(street.front());
    street.erase(street.begin());
  } else {
    first = Joined(box, U", ");
  }
  std::vector<Text> further = std::move(street);
  for (Text& extended : ComponentLines(parts[1])) further.push_back(std::move(extended));
  if (has_street)
    for (const Text& box_line : box) further.push_back(box_line);
  // A business address is written to the company: its name first.
  if (chosen.adr->work && !chosen.adr->home && !orgs->empty()) {
    if (!first.empty()) further.insert(further.begin(), std::move(first));
    first = Take(std::move(orgs->front()), out);
    orgs->erase(orgs->begin());
  }
  for (Text& part : further) part = TrimStart(std::move(part));
  Line(out, line_no::kAdd1) = std::move(first);
  Line(out, line_no::kAdd2) = Joined(further, U", ");
  Line(out, line_no::kAdd3) =
      JoinParts(OneLine(Unescape(parts[3])), OneLine(Unescape(parts[4])), OneLine(Unescape(parts[5])));
  if (!ComponentLines(parts[6]).empty()) CountNotKept(out->not_kept, VCardReader::kCountryPart, 1);
}

// NAME: FN as it stands, else the parts of N in the order they are said.
Text NameLineOf(const CardValues& card) {
  Text family;
  Text name = card.fn ? OneLine(Unescape(*card.fn)) : Text();
  if (card.n) {
    std::vector<Text> parts;
    for (const Text& part : SplitUnescaped(*card.n, U';'))
      parts.push_back(OneLine(Joined(ListValues(part), U" ")));
    parts.resize(std::max<size_t>(parts.size(), 5));
    family = parts[0];
    if (name.empty()) name = Joined({parts[3], parts[1], parts[2], parts[0], parts[4]}, U" ");
  }
  return NameWithSortMark(std::move(name), family);
}

// CODE: the first of the categories; the others not kept.
void PutGroups(const CardValues& card, CardLines* out) {
  std::vector<Text> values = ListValues(*card.categories);
  out->lines[static_cast<size_t>(line_no::kCode - 1)] = OneLine(values.front());
  size_t more = static_cast<size_t>(card.more_groups);
  for (size_t i = 1; i < values.size(); ++i) more += OneLine(values[i]).empty() ? 0 : 1;
  CountNotKept(out->not_kept, VCardReader::kGroupPart, static_cast<int>(more));
}

CardLines LinesOfCard(const CardValues& card) {
  namespace l = line_no;
  CardLines out;
  auto line = [&out](int n) -> Text& { return out.lines[static_cast<size_t>(n - 1)]; };
  auto single = [](const std::optional<Text>& value) { return value ? OneLine(Unescape(*value)) : Text(); };
  auto count = [&out](std::string_view kind, size_t n) {
    CountNotKept(out.not_kept, kind, static_cast<int>(n));
  };

  line(l::kName) = NameLineOf(card);

  std::vector<Taken> orgs = Ranked(card.org, [](const Repeated& org) {
    std::vector<Text> parts;
    for (const Text& part : SplitUnescaped(org.value, U';')) parts.push_back(OneLine(Unescape(part)));
    return Joined(parts, U", ");
  });
  auto take = [&out](Taken taken) { return Take(std::move(taken), &out); };

  const std::vector<CardAddress> addresses = AddressesOf(card);
  const CardAddress* chosen = ChosenAddress(addresses, &out);
  if (chosen != nullptr) PutAddress(*chosen, &orgs, &out);

  line(l::kDear) = single(card.dear);
  std::vector<Taken> phones =
      Ranked(card.tel, [&](const Repeated& tel) { return WithoutScheme(single(tel.value), U"tel:"); });
  if (!phones.empty()) {
    line(l::kPhone) = take(std::move(phones.front()));
    phones.erase(phones.begin());
  }
  line(l::kMisc1) = single(card.note);
  line(l::kMisc2) = single(card.misc2);

  // E-mail, the company, the title and a further phone on the MISC lines
  // the card leaves free: one of each kind in that order, then the next of
  // each.
  std::vector<Taken> emails = Ranked(
      card.email, [&](const Repeated& email) { return WithoutScheme(single(email.value), U"mailto:"); });
  std::vector<Taken> titles = Ranked(card.title, [&](const Repeated& title) { return single(title.value); });
  struct Kind {
    std::vector<Taken>* values;
    std::string_view name;
  };
  const Kind kinds[] = {{&emails, VCardReader::kEmailPart},
                        {&orgs, VCardReader::kOrgPart},
                        {&titles, VCardReader::kTitlePart},
                        {&phones, VCardReader::kPhonePart}};
  // The kind each free line takes from, in turn: two lines take from at
  // most two rounds.
  std::vector<size_t> turns;
  for (size_t round = 0; round < 2; ++round)
    for (size_t k = 0; k < std::size(kinds); ++k)
      if (round < kinds[k].values->size()) turns.push_back(k);
  std::array<size_t, std::size(kinds)> used{};
  size_t turn = 0;
  for (int misc : {l::kMisc1, l::kMisc2}) {
    if (!line(misc).empty() || turn == turns.size()) continue;
    const size_t k = turns[turn++];
    line(misc) = take(std::move((*kinds[k].values)[used[k]++]));
  }
  for (size_t k = 0; k < std::size(kinds); ++k) count(kinds[k].name, kinds[k].values->size() - used[k]);
  count(VCardReader::kNotePart, static_cast<size_t>(card.more_notes));

  if (card.categories) PutGroups(card, &out);
  return out;
}

bool IsLine(std::string_view line, std::string_view wanted) {
  return UpperIs(TrimTrailingBlanks(line), wanted);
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

VCardReader::VCardReader(std::string bytes) : VCardReader(WholeBytes(std::move(bytes))) {}

VCardReader::VCardReader(ByteSource source) : bytes_(std::move(source), false) {}

void VCardReader::SkipByteOrderMark() {
  size_t matched = 0;
  while (matched < kByteOrderMark.size() &&
         Peek(matched) == static_cast<unsigned char>(kByteOrderMark[matched]))
    ++matched;
  if (matched == kByteOrderMark.size()) bytes_.Advance(matched);
}

bool VCardReader::AddPhysicalLine(std::string* line) {
  if (Peek() < 0) return false;
  for (int c = Peek(); c >= 0; c = Peek()) {
    bytes_.Advance();
    if (c == '\r') {
      if (Peek() == '\n') bytes_.Advance();
      break;
    }
    if (c == '\n') break;
    if (line->size() < kLineRoom) {
      line->push_back(static_cast<char>(c));
    } else {
      cut_ = true;
    }
  }
  return true;
}

bool VCardReader::NextLine(std::string* line) {
  line->clear();
  cut_ = false;
  // Files of cards put one after the other keep each one's byte-order
  // mark: where a line begins, it is none of the line.
  SkipByteOrderMark();
  if (!AddPhysicalLine(line)) return false;
  for (;;) {
    // A quoted-printable soft line break.
    if (!line->empty() && line->back() == '=' && IsQuotedPrintable(*line)) {
      line->pop_back();
      if (!AddPhysicalLine(line)) break;
      continue;
    }
    const int next = Peek();
    if (next != ' ' && next != '\t') break;
    bytes_.Advance();
    AddPhysicalLine(line);
  }
  return true;
}

bool VCardReader::AtEnd() {
  std::string line;
  while (!in_card_) {
    if (!NextLine(&line)) return bytes_.Error() == pc::err::kNone;
    in_card_ = IsLine(line, "BEGIN:VCARD");
  }
  return false;
}

namespace {

// The value of a property that may stand several times, ranked by its
// types and preference.
Repeated RepeatedValue(const ContentLine& content, bool cut) {
  Repeated value;
  value.value = DecodeValue(content, cut);
  value.dropped = DropControlCharacters(value.value);
  for (const std::string& type : content.types) {
    if (type == "PREF") value.rank = std::min(value.rank, 1);
    value.home = value.home || type == "HOME";
    value.work = value.work || type == "WORK";
  }
  if (content.pref > 0) value.rank = std::min(value.rank, content.pref);
  return value;
}

// The value of a property that gives one line, the first that stands;
// further notes and groups are counted. The control characters dropped
// from the value kept.
int TakeSingle(Text value, std::optional<Text>* slot, CardValues* card) {
  const int dropped = DropControlCharacters(value);
  if (!*slot) {
    *slot = std::move(value);
    return dropped;
  }
  if (slot == &card->note) {
    card->more_notes += OneLine(Unescape(value)).empty() ? 0 : 1;
  } else if (slot == &card->categories) {
    for (const Text& group : ListValues(value)) card->more_groups += OneLine(group).empty() ? 0 : 1;
  }
  return 0;
}

}  // namespace

int VCardReader::ReadCard(NameRecord* record) {
  for (int slot = 1; slot <= kSlotsEmptiedOnRead; ++slot) record->Line(slot).clear();
  unkept_ = replaced_ = lines_cut_ = changed_ = 0;
  not_kept_.clear();
  if (AtEnd()) return pc::err::kPastEnd;
  CardValues card;
  std::string line;
  int depth = 1;
  while (depth > 0) {
    if (!NextLine(&line)) {
      in_card_ = false;
      return bytes_.Error() != pc::err::kNone ? bytes_.Error() : pc::err::kPastEnd;
    }
    if (IsLine(line, "BEGIN:VCARD")) {
      ++depth;
    } else if (IsLine(line, "END:VCARD")) {
      --depth;
    } else if (depth == 1) {
      std::optional<ContentLine> content = ParseContentLine(line);
      if (!content) continue;
      if (std::vector<Repeated>* values = RepeatedOf(card, content->name)) {
        values->push_back(RepeatedValue(*content, cut_));
      } else if (std::optional<Text>* slot = Slot(card, content->name); slot != nullptr) {
        replaced_ += TakeSingle(DecodeValue(*content, cut_), slot, &card);
      }
    }
  }
  in_card_ = false;

  CardLines made = LinesOfCard(card);
  replaced_ += made.dropped;
  not_kept_ = std::move(made.not_kept);
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n)
    PlaceLine(n, made.lines[static_cast<size_t>(n - 1)], record);
  return pc::err::kNone;
}

void VCardReader::PlaceLine(int n, Text& characters, NameRecord* record) {
  // The values held none, and their line breaks were made ", ": this only
  // makes sure.
  replaced_ += ReplaceControlCharacters(characters);
  const auto width = static_cast<size_t>(NameRecord::kWidths[n - 1]);
  pc::Cp437Text text = pc::ToCp437(characters, width);
  unkept_ += text.unkept;
  changed_ += text.changed;
  // The code page 437 form has no more bytes than the text characters;
  // blanks beyond the width are no loss, as a line is padded with them.
  if (characters.size() > width) {
    const std::string whole = pc::ToCp437(characters).bytes;
    if (whole.find_first_not_of(' ', width) != std::string::npos) ++lines_cut_;
  }
  // ADD2 has no blanks in front, even where a character the page lacks
  // came as a blank ("\u00B8" as " "): a card written carries ADD2 after
  // a comma, where blanks in front are none of it.
  if (n == line_no::kAdd2)
    text.bytes.erase(0, std::min(text.bytes.find_first_not_of(' '), text.bytes.size()));
  record->Line(n) = std::move(text.bytes);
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
