#pragma once

#include <ostream>

// The program's numbered states. Each value is the program's own number for
// that state, so a state shown by the diagnostics or held by a test reads as
// the program always numbered it.

namespace orvanel {

// Whether a name file is loaded and whether its stored index matches the
// index in memory.
enum class FileState { kNone = 0, kStored = 1, kChanged = 2 };

// What FetchName does with CurrentLine.
enum class FetchOp { kFind = 1, kNext = 2, kPrevious = 3, kCurrent = 4 };

// What FetchName found: a name was read (or its read failed and was
// reported), or there is no next or previous name (or none at CurrentLine).
enum class FetchResult { kRead = 0, kNothing = 9 };

// The order of the index lines: IndexOrder is the order they are in,
// WantedOrder the one SortIndex brings them into.
enum class IndexOrder { kNone = 0, kAlpha = 1, kZip = 2 };

enum class MenuLevel { kPrimary = 0, kAdvanced = 1 };

// How texts reach the screen: straight into video memory, or through the
// BIOS with the cursor.
enum class DisplayMode { kDirect = 0, kBios = 1 };

// The program's number for a state.
template <typename State>
constexpr int Number(State state) {
  return static_cast<int>(state);
}

inline std::ostream& operator<<(std::ostream& out, FileState s) { return out << "FileState " << Number(s); }
inline std::ostream& operator<<(std::ostream& out, FetchOp s) { return out << "FetchOp " << Number(s); }
inline std::ostream& operator<<(std::ostream& out, FetchResult s) { return out << "FetchResult " << Number(s); }
inline std::ostream& operator<<(std::ostream& out, IndexOrder s) { return out << "IndexOrder " << Number(s); }
inline std::ostream& operator<<(std::ostream& out, MenuLevel s) { return out << "MenuLevel " << Number(s); }
inline std::ostream& operator<<(std::ostream& out, DisplayMode s) { return out << "DisplayMode " << Number(s); }

}  // namespace orvanel
