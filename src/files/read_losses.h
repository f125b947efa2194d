#pragma once

// What a read-in did not bring in as it stood, by kind: every reader counts
// its losses the same way, and the completion of reading in tells them all.
// A kind is either a part of the source that no line of a name holds (an
// e-mail address beyond the one kept, an organisation, a country; told
// together as "2 E-MAIL, 1 ORG NOT KEPT") or a change made to the lines that
// came in ("4 LINES CUT TO FIT", "2 CHARACTERS NOT KEPT").

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

struct LossKind {
  std::string_view one;   // the text after a count of 1
  std::string_view many;  // after any other count
  // A part of the source left out: told among those "NOT KEPT".
  bool part = false;

  friend bool operator==(const LossKind& a, const LossKind& b) { return a.one == b.one; }
};

namespace loss {
// Changes to the lines.
inline constexpr LossKind kCharactersNotKept{"CHARACTER NOT KEPT", "CHARACTERS NOT KEPT"};
inline constexpr LossKind kCharactersChanged{"CHARACTER CHANGED", "CHARACTERS CHANGED"};
inline constexpr LossKind kControlsReplaced{"CONTROL CHARACTER REPLACED", "CONTROL CHARACTERS REPLACED"};
inline constexpr LossKind kLinesCut{"LINE CUT TO FIT", "LINES CUT TO FIT"};
// Parts of the source that no line holds.
inline constexpr LossKind kEmail{"E-MAIL", "E-MAIL", true};
inline constexpr LossKind kPhone{"PHONE", "PHONE", true};
inline constexpr LossKind kOrg{"ORG", "ORG", true};
inline constexpr LossKind kTitle{"TITLE", "TITLE", true};
inline constexpr LossKind kAddress{"ADDRESS", "ADDRESS", true};
inline constexpr LossKind kCountry{"COUNTRY", "COUNTRY", true};
inline constexpr LossKind kNote{"NOTE", "NOTE", true};
inline constexpr LossKind kGroup{"GROUP", "GROUP", true};
// A cell of a column that no line takes, or beyond the columns named.
inline constexpr LossKind kCell{"CELL", "CELLS", true};
}  // namespace loss

// Counts by kind, in the order the kinds were first counted.
class ReadLosses {
 public:
  struct Entry {
    LossKind kind;
    int count = 0;
  };

  // Counts of 0 or less change nothing.
  void Add(const LossKind& kind, int count = 1);
  void Add(const ReadLosses& other);
  void Clear() { entries_.clear(); }
  int Count(const LossKind& kind) const;
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The losses as rows of at most `width` characters, at most `rows` of them:
// the parts first, joined by commas and ended by " NOT KEPT", then each
// change on the first row with room for it. What would need more rows is
// told on the last one as "AND n MORE", so that nothing goes untold.
std::vector<std::string> LossRows(const ReadLosses& losses, size_t width, size_t rows);

}  // namespace orvanel
