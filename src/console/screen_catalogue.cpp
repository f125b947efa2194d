/*
 * Finds one screen in the numbered script and turns its items into text lines with screen
 * positions. ReadScreen picks a starting line from the screen number, then pulls items one at a
 * time from an ItemReader, which splits each script line only when the one before is used up.
 * Items are first passed over up to the wanted header, then gathered until the next header. The
 * reader only moves forward, so each call builds its own.
 */
#include "console/screen_catalogue.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "pc/error_numbers.h"

namespace orvanel {

namespace {

bool IsLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int EntryLineNumber(int screen_no) {
  if (screen_no < 20) return 69;
  if (screen_no < 50) return 98;
  if (screen_no < 60) return 168;
  if (screen_no < 80) return 186;
  return 252;
}

// Falls back to index 0 when the entry line is absent, which costs a longer search but lets short
// scripts work.
size_t EntryIndex(std::span<const ScriptLine> script, int screen_no) {
  const int number = EntryLineNumber(screen_no);
  const auto it = std::find_if(script.begin(), script.end(),
                               [number](const ScriptLine& line) { return line.number == number; });
  return it == script.end() ? 0 : static_cast<size_t>(it - script.begin());
}

struct Decimal {
  int whole = 0;
  int hundredths = 0;  // the fraction, rounded on the third decimal
};

// The decimal number at the start of `text`, after blanks; no digits read as
// 0. The whole part stops growing at kMaxWhole so that no input overflows.
Decimal ReadDecimal(std::string_view text) {
  constexpr int kMaxWhole = 1'000'000;
  Decimal value;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value.whole = std::min(value.whole * 10 + (text[i] - '0'), kMaxWhole);
  }
  if (i == text.size() || text[i] != '.') return value;
  ++i;
  // Digits not present stay 0, so "8.5" gives 50 hundredths, the same as "8.50", while "20.08"
  // gives 8.
  int fraction[3] = {0, 0, 0};
  for (int& digit : fraction) {
    if (i == text.size() || text[i] < '0' || text[i] > '9') break;
    digit = text[i++] - '0';
  }
  value.hundredths = fraction[0] * 10 + fraction[1] + (fraction[2] >= 5 ? 1 : 0);
  return value;
}

// Quotes are already gone here, so a quoted text that begins with "#" also counts as a header.
bool IsHeader(const std::string& item) { return !item.empty() && item[0] == '#'; }

// Call only after IsHeader: substr(1) throws on an empty item.
int HeaderNumber(const std::string& item) { return ReadDecimal(std::string_view(item).substr(1)).whole; }

// The catalogue's items in order from one line on, across line ends.
class ItemReader {
 public:
  ItemReader(std::span<const ScriptLine> script, size_t first_line) : script_(script), line_(first_line) {}

  // False when the script has no items left.
  bool Next(std::string* item) {
    // A loop, not a single test, because a blank script line splits into no items.
    while (next_ == items_.size()) {
      if (line_ >= script_.size()) return false;
      items_ = SplitItems(script_[line_++].text);
      next_ = 0;
    }
    *item = std::move(items_[next_++]);
    return true;
  }

 private:
  std::span<const ScriptLine> script_;
  size_t line_;
  std::vector<std::string> items_;
  size_t next_ = 0;
};

}  // namespace

std::vector<std::string> SplitItems(std::string_view line) {
  std::vector<std::string> items;
  // Without this test a blank line would give one empty item.
  if (std::all_of(line.begin(), line.end(), IsLeadingSpace)) return items;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && IsLeadingSpace(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        items.emplace_back(line.substr(i + 1));
        break;
      }
      items.emplace_back(line.substr(i + 1, close - i - 1));
      // Searching from the closing quote keeps commas inside the text from ending the item.
      i = line.find(',', close + 1);
    } else {
      const size_t comma = line.find(',', i);
      std::string_view item = line.substr(i, comma == std::string_view::npos ? line.size() - i : comma - i);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      items.emplace_back(item);
      i = comma;
    }
    if (i == std::string_view::npos) break;
    ++i;  // past the comma: an item follows, empty at the end of the line
  }
  return items;
}

int ReadScreen(std::span<const ScriptLine> script, int screen_no, ScreenText* out) {
  *out = ScreenText{};
  ItemReader items(script, EntryIndex(script, screen_no));
  std::string item;
  for (;;) {
    if (!items.Next(&item)) return pc::err::kCataloguePastEnd;
    if (IsHeader(item) && HeaderNumber(item) >= screen_no) break;
    ++out->items_passed;
  }
  int row = 0;
  int column = 0;
  while (items.Next(&item)) {
    if (IsHeader(item)) return pc::err::kNone;
    if (!item.empty() && item[0] == '@') {
      const Decimal position = ReadDecimal(std::string_view(item).substr(1));
      row = position.whole;
      column = position.hundredths;
      continue;
    }
    // Done after splitting, since a real quote in the script would end the item early.
    std::replace(item.begin(), item.end(), '~', '"');
    out->lines.push_back({row, column, std::move(item)});
    // After "@8.49" the texts land on rows 8, 9, 10 and so on, all in column 49; an empty item
    // uses up a row too.
    ++row;
  }
  return pc::err::kCataloguePastEnd;
}

int ReadScreen(int screen_no, ScreenText* out) { return ReadScreen(kScreenCatalogue, screen_no, out); }

}  // namespace orvanel
