#include "files/header_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "files/ascii_name_file.h"
#include "pc/error_numbers.h"

namespace orvanel {

namespace {

constexpr char kQuote = '"';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Reading a name empties the nine lines and the first reserved slot.
constexpr int kSlotsEmptiedOnRead = 10;
// Address books write several values of one cell parted by this.
constexpr std::string_view kValueParting = " ::: ";

// The program's own column names, line 1 to 9.
constexpr std::array<std::string_view, NameRecord::kVisibleLines> kOwnColumns = {
    "NAME", "ADD1", "ADD2", "ADD3", "DEAR", "PHONE", "MISC 1", "MISC 2", "CODE"};

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The values of a cell that holds several.
std::vector<std::string> ValuesOf(std::string_view cell) {
  std::vector<std::string> values;
  for (;;) {
    const size_t at = cell.find(kValueParting);
    std::string_view value = Trimmed(cell.substr(0, at));
    if (!value.empty()) values.emplace_back(value);
    if (at == std::string_view::npos) return values;
    cell.remove_prefix(at + kValueParting.size());
  }
}

// Words joined by one blank, empty ones left out.
std::string Joined(std::initializer_list<std::string_view> words, std::string_view between = " ") {
  std::string out;
  for (std::string_view word : words) {
    if (word.empty()) continue;
    if (!out.empty()) out += between;
    out += word;
  }
  return out;
}

// Where an address stands in the order of use.
enum class AddressKind { kHome, kOther, kBusiness };

enum class Part {
  kStreet,
  kStreet2,
  kStreet3,
  kPoBox,
  kExtended,
  kCity,
  kState,
  kPostal,
  kCountry,
  kFormatted,
  kType,
  kCount
};

struct AddressColumns {
  AddressKind kind = AddressKind::kHome;
  std::array<int, static_cast<size_t>(Part::kCount)> column{};
  AddressColumns() { column.fill(-1); }
  int& operator[](Part part) { return column[static_cast<size_t>(part)]; }
  int operator[](Part part) const { return column[static_cast<size_t>(part)]; }
};

// The rank of a phone column: the lowest is used first.
constexpr int kHomePhone = 0, kMobilePhone = 1, kAnyPhone = 2, kBusinessPhone = 3, kFax = 9;

struct NamedPart {
  std::string_view key;
  Part part;
};
// The parts of an address after its kind ("home" + "city").
constexpr NamedPart kKindParts[] = {
    {"street", Part::kStreet},
    {"street2", Part::kStreet2},
    {"street3", Part::kStreet3},
    {"address", Part::kStreet},
    {"address1", Part::kStreet},
    {"address2", Part::kStreet2},
    {"address3", Part::kStreet3},
    {"city", Part::kCity},
    {"state", Part::kState},
    {"region", Part::kState},
    {"province", Part::kState},
    {"postalcode", Part::kPostal},
    {"zipcode", Part::kPostal},
    {"zip", Part::kPostal},
    {"postcode", Part::kPostal},
    {"country", Part::kCountry},
    {"country/region", Part::kCountry},
    {"pobox", Part::kPoBox},
};
// The parts of a numbered address ("address1" + "city").
constexpr NamedPart kNumberedParts[] = {
    {"type", Part::kType},
    {"label", Part::kType},
    {"formatted", Part::kFormatted},
    {"street", Part::kStreet},
    {"city", Part::kCity},
    {"pobox", Part::kPoBox},
    {"region", Part::kState},
    {"state", Part::kState},
    {"postalcode", Part::kPostal},
    {"country", Part::kCountry},
    {"extendedaddress", Part::kExtended},
};
// The parts of the one address of a plain sheet.
constexpr NamedPart kPlainParts[] = {
    {"address", Part::kStreet},
    {"address1", Part::kStreet},
    {"street", Part::kStreet},
    {"streetaddress", Part::kStreet},
    {"addressline1", Part::kStreet},
    {"address2", Part::kStreet2},
    {"addressline2", Part::kStreet2},
    {"address3", Part::kStreet3},
    {"addressline3", Part::kStreet3},
    {"city", Part::kCity},
    {"town", Part::kCity},
    {"state", Part::kState},
    {"province", Part::kState},
    {"region", Part::kState},
    {"zip", Part::kPostal},
    {"zipcode", Part::kPostal},
    {"postcode", Part::kPostal},
    {"postalcode", Part::kPostal},
    {"country", Part::kCountry},
    {"pobox", Part::kPoBox},
};

struct NamedKind {
  std::string_view key;
  AddressKind kind;
};
constexpr NamedKind kKinds[] = {
    {"home", AddressKind::kHome},
    {"business", AddressKind::kBusiness},
    {"work", AddressKind::kBusiness},
    {"other", AddressKind::kOther},
};

struct NamedPhone {
  std::string_view key;
  int rank;
};
constexpr NamedPhone kPhones[] = {
    {"homephone", kHomePhone},
    {"homephone2", kHomePhone},
    {"mobilephone", kMobilePhone},
    {"mobile", kMobilePhone},
    {"mobilenumber", kMobilePhone},
    {"cellphone", kMobilePhone},
    {"cell", kMobilePhone},
    {"phone", kAnyPhone},
    {"telephone", kAnyPhone},
    {"primaryphone", kAnyPhone},
    {"otherphone", kAnyPhone},
    {"phonenumber", kAnyPhone},
    {"businessphone", kBusinessPhone},
    {"businessphone2", kBusinessPhone},
    {"workphone", kBusinessPhone},
    {"companymainphone", kBusinessPhone},
    {"businessfax", kFax},
    {"homefax", kFax},
    {"otherfax", kFax},
    {"faxnumber", kFax},
    {"fax", kFax},
    {"pagernumber", kFax},
    {"pager", kFax},
};

// A column known by its one name alone.
enum class Role {
  kFullName,
  kPrefix,
  kGiven,
  kMiddle,
  kFamily,
  kSuffix,
  kCompany,
  kJobTitle,
  kEmail,
  kNotes,
  kGroup
};
struct NamedRole {
  std::string_view key;
  Role role;
};
constexpr NamedRole kRoles[] = {
    {"name", Role::kFullName},
    {"fullname", Role::kFullName},
    {"displayname", Role::kFullName},
    {"title", Role::kPrefix},
    {"nameprefix", Role::kPrefix},
    {"prefix", Role::kPrefix},
    {"firstname", Role::kGiven},
    {"givenname", Role::kGiven},
    {"first", Role::kGiven},
    {"forename", Role::kGiven},
    {"middlename", Role::kMiddle},
    {"additionalname", Role::kMiddle},
    {"lastname", Role::kFamily},
    {"familyname", Role::kFamily},
    {"surname", Role::kFamily},
    {"last", Role::kFamily},
    {"suffix", Role::kSuffix},
    {"namesuffix", Role::kSuffix},
    {"company", Role::kCompany},
    {"companyname", Role::kCompany},
    {"organization", Role::kCompany},
    {"organisation", Role::kCompany},
    {"organizationname", Role::kCompany},
    {"org", Role::kCompany},
    {"jobtitle", Role::kJobTitle},
    {"organizationtitle", Role::kJobTitle},
    {"email", Role::kEmail},
    {"emailaddress", Role::kEmail},
    {"email2address", Role::kEmail},
    {"email3address", Role::kEmail},
    {"primaryemail", Role::kEmail},
    {"secondaryemail", Role::kEmail},
    {"notes", Role::kNotes},
    {"note", Role::kNotes},
    {"groupmembership", Role::kGroup},
    {"labels", Role::kGroup},
    {"categories", Role::kGroup},
    {"group", Role::kGroup},
    {"groups", Role::kGroup},
};

template <typename Named, size_t N>
const Named* Find(const Named (&table)[N], std::string_view key) {
  for (const Named& row : table)
    if (row.key == key) return &row;
  return nullptr;
}

// A key of the form prefix, digits, rest ("address1city"): the number and
// the rest; nothing for any other.
std::optional<std::pair<int, std::string_view>> Numbered(std::string_view key, std::string_view prefix) {
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  size_t digits = 0;
  while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
  if (digits == 0 || digits > 3) return std::nullopt;
  return std::pair{std::stoi(std::string(key.substr(0, digits))), key.substr(digits)};
}

}  // namespace

// How the columns give a row's lines: the column of each thing, -1 for
// none.
struct HeaderTableReader::Plan {
  size_t columns = 0;
  std::array<int, NameRecord::kVisibleLines + 1> own{};  // own[line]
  std::array<std::vector<int>, 11> roles;                // by Role
  std::vector<std::pair<int, int>> phones;               // (rank, column)
  std::vector<AddressColumns> addresses;                 // in the order first named

  Plan() { own.fill(-1); }
  std::vector<int>& Of(Role role) { return roles[static_cast<size_t>(role)]; }

  AddressColumns& AddressOf(AddressKind kind, int number) {
    // Numbered addresses are kept apart by their number; others by kind.
    const int id = number > 0 ? 100 + number : static_cast<int>(kind);
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return addresses[i];
    ids.push_back(id);
    addresses.emplace_back();
    addresses.back().kind = kind;
    return addresses.back();
  }
  std::vector<int> ids;

  // Takes the column as its key says; false for a name not known. The
  // kinds of key are tried in this order, the first that knows it wins.
  bool Take(std::string_view key, int column) {
    return TakeOwn(key, column) || TakeNamed(key, column) || TakeAddress(key, column) ||
           TakeNumbered(key, column);
  }

  // The program's own line names; the first column named so is kept.
  bool TakeOwn(std::string_view key, int column) {
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      // NAME is known as the full name too.
      if (line == 1) continue;
      if (key == ColumnKey(kOwnColumns[static_cast<size_t>(line - 1)])) {
        if (own[static_cast<size_t>(line)] < 0) own[static_cast<size_t>(line)] = column;
        return true;
      }
    }
    return false;
  }

  // A name from the tables of roles and of phones.
  bool TakeNamed(std::string_view key, int column) {
    if (const NamedRole* named = Find(kRoles, key)) {
      Of(named->role).push_back(column);
      return true;
    }
    if (const NamedPhone* named = Find(kPhones, key)) {
      phones.emplace_back(named->rank, column);
      return true;
    }
    return false;
  }

  // A part of an address of a kind ("homecity"), of no kind (a home
  // address, whose first column named so is kept) or numbered.
  bool TakeAddress(std::string_view key, int column) {
    for (const NamedKind& kind : kKinds) {
      if (!key.starts_with(kind.key)) continue;
      if (const NamedPart* part = Find(kKindParts, key.substr(kind.key.size()))) {
        AddressOf(kind.kind, 0)[part->part] = column;
        return true;
      }
    }
    if (const NamedPart* part = Find(kPlainParts, key)) {
      AddressColumns& address = AddressOf(AddressKind::kHome, 0);
      if (address[part->part] < 0) address[part->part] = column;
      return true;
    }
    if (auto numbered = Numbered(key, "address")) {
      if (const NamedPart* part = Find(kNumberedParts, numbered->second)) {
        AddressOf(AddressKind::kOther, numbered->first)[part->part] = column;
        return true;
      }
    }
    return false;
  }

  // The numbered forms of an e-mail, a phone and an organization.
  bool TakeNumbered(std::string_view key, int column) {
    if (auto numbered = Numbered(key, "email"); numbered && numbered->second == "value") {
      Of(Role::kEmail).push_back(column);
      return true;
    }
    if (auto numbered = Numbered(key, "phone"); numbered && numbered->second == "value") {
      phones.emplace_back(kAnyPhone, column);
      return true;
    }
    if (auto numbered = Numbered(key, "organization")) {
      if (numbered->second == "name") {
        Of(Role::kCompany).push_back(column);
        return true;
      }
      if (numbered->second == "title") {
        Of(Role::kJobTitle).push_back(column);
        return true;
      }
    }
    return false;
  }
};

std::string ColumnKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t') continue;
    key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return key;
}

HeaderTableReader::HeaderTableReader(ByteSource source, pc::TextEncoding encoding)
    : bytes_(std::move(source), true), encoding_(encoding) {}

HeaderTableReader::~HeaderTableReader() = default;

void HeaderTableReader::Begin() {
  if (begun_) return;
  begun_ = true;
  for (size_t i = 0; i < kByteOrderMark.size(); ++i)
    if (bytes_.Peek(i) != static_cast<unsigned char>(kByteOrderMark[i])) return;
  bytes_.Advance(kByteOrderMark.size());
}

bool HeaderTableReader::AtEnd() {
  Begin();
  return bytes_.Peek() < 0 && bytes_.Error() == pc::err::kNone;
}

char HeaderTableReader::FindSeparator() {
  // Counted outside quotes, up to the end of the first row.
  int commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (size_t ahead = 0;; ++ahead) {
    const int c = bytes_.Peek(ahead);
    if (c < 0) break;
    if (c == kQuote) quoted = !quoted;
    if (quoted) continue;
    if (IsLineEnd(c)) break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

void HeaderTableReader::SkipLineEnd() {
  const int first = bytes_.Peek();
  bytes_.Advance();
  if (first == '\r' && bytes_.Peek() == '\r' && bytes_.Peek(1) == '\n') {
    bytes_.Advance(2);
    return;
  }
  if (first == '\r' && bytes_.Peek() == '\n') bytes_.Advance();
}

// A quoted cell up to its closing quote, a doubled quote taken as one.
void HeaderTableReader::ReadQuoted(std::string* cell) {
  bytes_.Advance();
  for (;;) {
    const std::string_view held = bytes_.Held();
    if (held.empty()) {
      if (bytes_.Peek() < 0) break;  // no closing quote: the cell runs to the end
      continue;
    }
    const void* quote = std::memchr(held.data(), kQuote, held.size());
    const size_t run =
        quote == nullptr ? held.size() : static_cast<size_t>(static_cast<const char*>(quote) - held.data());
    cell->append(held.data(), run);
    bytes_.Advance(run);
    if (quote == nullptr) continue;
    bytes_.Advance();
    if (bytes_.Peek() != kQuote) break;
    cell->push_back(kQuote);
    bytes_.Advance();
  }
}

// Up to the separator or the line end; true where the row ended.
bool HeaderTableReader::ReadToCellEnd(std::string* cell) {
  for (;;) {
    const int c = bytes_.Peek();
    if (c < 0) return true;
    if (c == separator_) {
      bytes_.Advance();
      return false;
    }
    if (IsLineEnd(c)) {
      SkipLineEnd();
      return true;
    }
    const std::string_view held = bytes_.Held();
    size_t run = 0;
    while (run < held.size() && held[run] != separator_ && !IsLineEnd(held[run])) ++run;
    cell->append(held.data(), run);
    bytes_.Advance(run);
  }
}

void HeaderTableReader::ReadCell(std::string* cell, bool* row_ended) {
  cell->clear();
  const bool quoted = bytes_.Peek() == kQuote;
  if (quoted) ReadQuoted(cell);
  // Up to the separator or the line end; bytes after a closing quote
  // belong to the cell.
  const size_t quoted_size = cell->size();
  *row_ended = ReadToCellEnd(cell);
  if (!quoted) {
    const std::string_view trimmed = Trimmed(*cell);
    if (trimmed.size() != cell->size()) *cell = std::string(trimmed);
  } else if (cell->size() > quoted_size) {
    // What follows the closing quote up to the separator belongs to the
    // cell, but for the blanks before the separator.
    while (cell->size() > quoted_size && IsBlank(cell->back())) cell->pop_back();
  }
}

bool HeaderTableReader::ReadRow(std::vector<std::string>* cells) {
  cells->clear();
  if (AtEnd() || bytes_.Error() != pc::err::kNone) return false;
  for (bool ended = false; !ended;) {
    cells->emplace_back();
    ReadCell(&cells->back(), &ended);
  }
  return true;
}

int HeaderTableReader::ReadHeader(bool* empty) {
  Begin();
  *empty = false;
  separator_ = FindSeparator();
  std::vector<std::string> names;
  bool got = false;
  while ((got = ReadRow(&names))) {
    if (std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); })) break;
  }
  if (bytes_.Error() != pc::err::kNone) return bytes_.Error();
  if (!got) {
    *empty = true;
    return 0;
  }
  plan_ = std::make_unique<Plan>();
  plan_->columns = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    std::string shown = names[i];
    const bool used = plan_->Take(ColumnKey(shown), static_cast<int>(i));
    std::string line;
    PlaceItem(&shown, std::string::npos, encoding_, &line);
    if (line.empty()) continue;
    (used ? used_ : left_out_).push_back(std::move(line));
  }
  std::stable_sort(plan_->phones.begin(), plan_->phones.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return 0;
}

void HeaderTableReader::Place(int line, std::string text, NameRecord* record) {
  const auto width = static_cast<size_t>(NameRecord::kWidths[line - 1]);
  const PlacedCounts counts = PlaceItem(&text, width, encoding_, &record->Line(line));
  losses_.Add(loss::kCharactersNotKept, counts.unkept);
  losses_.Add(loss::kCharactersChanged, counts.changed);
  losses_.Add(loss::kControlsReplaced, counts.replaced);
  losses_.Add(loss::kLinesCut, counts.cut ? 1 : 0);
}

namespace {

using Plan = HeaderTableReader::Plan;
using Lines = std::array<std::optional<std::string>, NameRecord::kVisibleLines + 1>;

// One row being made into the nine lines: its cells, what it gives each line
// and what it loses.
class RowLines {
 public:
  RowLines(Plan& plan, const std::vector<std::string>& cells, ReadLosses& losses)
      : plan_(plan), cells_(cells), losses_(losses), companies_(Values(plan.Of(Role::kCompany))) {}

  Lines Make() {
    for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
      const int column = plan_.own[static_cast<size_t>(line)];
      if (column >= 0 && !Cell(column).empty()) lines_[static_cast<size_t>(line)] = std::string(Cell(column));
    }
    Name();
    if (!lines_[2] && !lines_[3] && !lines_[4]) Address();
    Phone();
    Email();
    Misc();
    Groups();
    return std::move(lines_);
  }

 private:
  std::string_view Cell(int column) const {
    // A quoted cell keeps its blanks, as the program writes a line's.
    return column >= 0 && static_cast<size_t>(column) < cells_.size()
               ? std::string_view(cells_[static_cast<size_t>(column)])
               : std::string_view{};
  }
  // The values of every column of a role, in column order.
  std::vector<std::string> Values(const std::vector<int>& columns) const {
    std::vector<std::string> all;
    for (int column : columns)
      for (std::string& value : ValuesOf(Cell(column))) all.push_back(std::move(value));
    return all;
  }
  std::string_view First(Role role) const {
    for (int column : plan_.Of(role))
      if (!Cell(column).empty()) return Cell(column);
    return {};
  }
  // The first of `values` to `line` where it is still empty; the rest lost
  // as `what`.
  void FirstTo(int line, std::vector<std::string> values, const LossKind& what) {
    if (!lines_[static_cast<size_t>(line)] && !values.empty()) {
      lines_[static_cast<size_t>(line)] = values.front();
      values.erase(values.begin());
    }
    losses_.Add(what, static_cast<int>(values.size()));
  }

  // NAME, and DEAR from the given name.
  void Name() {
    const std::string_view given = First(Role::kGiven);
    if (!lines_[5]) lines_[5] = std::string(given);
    if (lines_[1]) return;
    const std::string_view family = First(Role::kFamily);
    const std::string_view suffix = First(Role::kSuffix);
    if (!family.empty()) {
      const bool marked = !suffix.empty() || family.find(' ') != std::string_view::npos;
      const std::string family_part = marked ? "*" + std::string(family) : std::string(family);
      lines_[1] = Joined({First(Role::kPrefix), given, First(Role::kMiddle), family_part, suffix});
    } else if (std::string_view full = First(Role::kFullName); !full.empty()) {
      lines_[1] = std::string(full);
    } else if (!given.empty()) {
      lines_[1] = Joined({First(Role::kPrefix), given, First(Role::kMiddle), suffix});
    } else if (!companies_.empty()) {
      const std::string& company = companies_.front();
      lines_[1] = company.find(' ') == std::string::npos ? company : "*" + company;
      company_used_ = true;
    }
  }

  AddressKind KindOf(const AddressColumns& address) const {
    if (address[Part::kType] < 0) return address.kind;
    const std::string type = ColumnKey(Cell(address[Part::kType]));
    if (type.find("home") != std::string::npos) return AddressKind::kHome;
    if (type.find("work") != std::string::npos || type.find("business") != std::string::npos)
      return AddressKind::kBusiness;
    return AddressKind::kOther;
  }
  bool Holds(const AddressColumns& address) const {
    for (Part part : {Part::kStreet, Part::kStreet2, Part::kStreet3, Part::kPoBox, Part::kExtended,
                      Part::kCity, Part::kState, Part::kPostal, Part::kFormatted})
      if (!Cell(address[part]).empty()) return true;
    return false;
  }
  // The home address before any other, a business one last.
  const AddressColumns* Chosen() const {
    for (AddressKind kind : {AddressKind::kHome, AddressKind::kOther, AddressKind::kBusiness})
      for (const AddressColumns& address : plan_.addresses)
        if (KindOf(address) == kind && Holds(address)) return &address;
    return nullptr;
  }
  // Only the address as a whole, a line a line.
  static void FormattedLines(std::string_view formatted, std::vector<std::string>* streets) {
    for (size_t at = 0; at <= formatted.size();) {
      size_t end = formatted.find_first_of("\r\n", at);
      if (end == std::string_view::npos) end = formatted.size();
      if (std::string_view line = Trimmed(formatted.substr(at, end - at)); !line.empty())
        streets->emplace_back(line);
      at = end + 1;
    }
  }

  void Address() {
    const AddressColumns* chosen = Chosen();
    for (const AddressColumns& address : plan_.addresses)
      if (&address != chosen && Holds(address)) losses_.Add(loss::kAddress);
    if (chosen == nullptr) return;
    const AddressColumns& address = *chosen;
    std::vector<std::string> streets;
    const std::string place = Joined({Joined({Cell(address[Part::kCity]), Cell(address[Part::kState])}, ", "),
                                      Cell(address[Part::kPostal])});
    for (Part part : {Part::kStreet, Part::kStreet2, Part::kStreet3, Part::kExtended, Part::kPoBox})
      if (!Cell(address[part]).empty()) streets.emplace_back(Cell(address[part]));
    if (streets.empty() && place.empty()) FormattedLines(Cell(address[Part::kFormatted]), &streets);
    if (!Cell(address[Part::kCountry]).empty()) losses_.Add(loss::kCountry);
    std::vector<std::string> parts;
    if (KindOf(address) == AddressKind::kBusiness && !companies_.empty() && !company_used_) {
      parts.push_back(companies_.front());
      company_used_ = true;
    }
    // Street lines joined from the last where the address would need
    // more than three lines.
    const size_t others = parts.size() + (place.empty() ? 0 : 1);
    while (streets.size() >= 2 && others + streets.size() > 3) {
      streets[streets.size() - 2] += ", " + streets.back();
      streets.pop_back();
    }
    parts.insert(parts.end(), streets.begin(), streets.end());
    if (!place.empty()) parts.push_back(place);
    for (size_t i = 0; i < parts.size() && i < 3; ++i) lines_[2 + i] = parts[i];
  }

  // PHONE, the phones in the order of their rank.
  void Phone() {
    std::vector<std::string> phones;
    for (const auto& [rank, column] : plan_.phones)
      for (std::string& value : ValuesOf(Cell(column))) phones.push_back(std::move(value));
    FirstTo(6, std::move(phones), loss::kPhone);
  }
  void Email() { FirstTo(7, Values(plan_.Of(Role::kEmail)), loss::kEmail); }

  // The note, else the company not used yet, else the job title.
  void Misc() {
    std::vector<std::string> notes = Values(plan_.Of(Role::kNotes));
    std::vector<std::string> titles = Values(plan_.Of(Role::kJobTitle));
    if (company_used_ && !companies_.empty()) companies_.erase(companies_.begin());
    for (auto* kind : {&notes, &companies_, &titles}) {
      if (!lines_[8] && !kind->empty()) {
        lines_[8] = kind->front();
        kind->erase(kind->begin());
      }
    }
    losses_.Add(loss::kNote, static_cast<int>(notes.size()));
    losses_.Add(loss::kOrg, static_cast<int>(companies_.size()));
    losses_.Add(loss::kTitle, static_cast<int>(titles.size()));
  }

  // Groups, but not the one every contact of an address book is in.
  void Groups() {
    std::vector<std::string> groups;
    for (std::string& group : Values(plan_.Of(Role::kGroup)))
      if (!group.starts_with("* ")) groups.push_back(std::move(group));
    FirstTo(9, std::move(groups), loss::kGroup);
  }

  Plan& plan_;
  const std::vector<std::string>& cells_;
  ReadLosses& losses_;
  Lines lines_;
  // The company, used once wherever it goes first.
  std::vector<std::string> companies_;
  bool company_used_ = false;
};

bool HoldsACell(const std::vector<std::string>& cells) {
  return std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return !Trimmed(c).empty(); });
}

}  // namespace

int HeaderTableReader::ReadName(NameRecord* record, bool* got) {
  *got = false;
  losses_.Clear();
  // No header row, no columns: no name.
  if (plan_ == nullptr) return 0;
  for (int slot = 1; slot <= kSlotsEmptiedOnRead; ++slot) record->Line(slot).clear();
  do {
    if (!ReadRow(&cells_)) return bytes_.Error();
    if (bytes_.Error() != pc::err::kNone) return bytes_.Error();
  } while (!HoldsACell(cells_));
  *got = true;
  // Cells beyond the named columns have no name to be known by.
  for (size_t i = plan_->columns; i < cells_.size(); ++i)
    if (!Trimmed(cells_[i]).empty()) losses_.Add(loss::kCell);

  Lines lines = RowLines(*plan_, cells_, losses_).Make();
  for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
    if (lines[static_cast<size_t>(line)]) Place(line, std::move(*lines[static_cast<size_t>(line)]), record);
  }
  return 0;
}

namespace {

// A cell as a spreadsheet reads it back: quoted where it holds a comma, a
// quote, a line end or blanks at an end.
void AppendCell(std::string_view text, std::string* out) {
  const bool quoted = text.find_first_of(",\"\r\n;\t") != std::string_view::npos ||
                      (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
  if (!quoted) {
    out->append(text);
    return;
  }
  out->push_back(kQuote);
  for (char c : text) {
    if (c == kQuote) out->push_back(kQuote);
    out->push_back(c);
  }
  out->push_back(kQuote);
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string EncodeHeaderTableHead(bool byte_order_mark) {
  std::string out = byte_order_mark ? std::string(kByteOrderMark) : std::string();
  for (size_t i = 0; i < kOwnColumns.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += kOwnColumns[i];
  }
  out += "\r\n";
  return out;
}

std::string EncodeHeaderTableName(const NameRecord& record) {
  std::string out;
  for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
    if (line > 1) out.push_back(',');
    AppendCell(WithoutTrailingBlanks(record.Line(line)), &out);
  }
  out += "\r\n";
  return out;
}

}  // namespace orvanel
