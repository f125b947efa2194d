#include "pc/headless/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "pc/cp437.h"
#include "pc/headless_stop.h"

namespace orvanel::pc {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

constexpr std::array<NamedKey, 24> kNamedKeys = {{
    {"Enter", CharKey(13)},
    {"Esc", CharKey(27)},
    {"Tab", CharKey(9)},
    {"BS", CharKey(8)},
    {"Del", ExtKey(scan::kDel)},
    {"Ins", ExtKey(scan::kIns)},
    {"Home", ExtKey(scan::kHome)},
    {"End", ExtKey(scan::kEnd)},
    {"Up", ExtKey(scan::kUp)},
    {"Down", ExtKey(scan::kDown)},
    {"Left", ExtKey(scan::kLeft)},
    {"Right", ExtKey(scan::kRight)},
    {"PgUp", ExtKey(scan::kPgUp)},
    {"PgDn", ExtKey(scan::kPgDn)},
    {"F1", FKey(1)},
    {"F2", FKey(2)},
    {"F3", FKey(3)},
    {"F4", FKey(4)},
    {"F5", FKey(5)},
    {"F6", FKey(6)},
    {"F7", FKey(7)},
    {"F8", FKey(8)},
    {"F9", FKey(9)},
    {"F10", FKey(10)},
}};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::optional<Key> NamedKeyOf(std::string_view name) {
  for (const NamedKey& named : kNamedKeys)
    if (SameName(named.name, name)) return named.key;
  return std::nullopt;
}

// The code point of the UTF-8 sequence at text[*at], moving *at past it; or
// nothing for bytes that are no UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t* at) {
  const auto first = static_cast<uint8_t>(text[*at]);
  size_t length = first < 0x80           ? 1
                  : (first >> 5) == 0x6  ? 2
                  : (first >> 4) == 0xE  ? 3
                  : (first >> 3) == 0x1E ? 4
                                         : 0;
  if (length == 0 || *at + length > text.size()) return std::nullopt;
  char32_t code = length == 1 ? first : first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[*at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  // A character in more bytes than it needs (0xC0 0x8A is a line feed), a
  // surrogate or a code beyond Unicode is no UTF-8: taken, it would type a
  // key that its text hides.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return std::nullopt;
  *at += length;
  return code;
}

// Appends the key of the "<name>" or "<<" at line[*at], moving *at past
// it; "" or what is wrong.
std::string BracketKey(std::string_view line, size_t* at, std::vector<Key>* keys) {
  if (*at + 1 < line.size() && line[*at + 1] == '<') {
    keys->push_back(CharKey('<'));
    *at += 2;
    return {};
  }
  const size_t close = line.find('>', *at);
  if (close == std::string_view::npos) return "'<' without '>' (\"<<\" types '<')";
  const std::string_view name = line.substr(*at + 1, close - *at - 1);
  std::optional<Key> key = NamedKeyOf(name);
  if (!key) return "no key is called <" + std::string(name) + ">";
  keys->push_back(*key);
  *at = close + 1;
  return {};
}

// Appends the key that types the character at line[*at], moving *at past
// it; "" or what is wrong.
std::string TypedKey(std::string_view line, size_t* at, std::vector<Key>* keys) {
  const size_t from = *at;
  std::optional<char32_t> code = NextCodePoint(line, at);
  if (!code) return "not UTF-8";
  if (*code < 0x80) {
    keys->push_back(CharKey(static_cast<uint8_t>(*code)));
    return {};
  }
  // As on the terminal: a character is its code page 437 byte, and the
  // pictures of the control bytes are no typed characters.
  std::optional<uint8_t> byte = Cp437Byte(*code);
  if (!byte || *byte < 0x80) return "'" + std::string(line.substr(from, *at - from)) + "' cannot be typed";
  keys->push_back(CharKey(*byte));
  return {};
}

// Appends the keys of one line of a script (its line end taken off); "" or
// what is wrong.
std::string LineKeys(std::string_view line, std::vector<Key>* keys) {
  if (line.starts_with('#')) return {};
  for (size_t at = 0; at < line.size();) {
    std::string problem = line[at] == '<' ? BracketKey(line, &at, keys) : TypedKey(line, &at, keys);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace

std::vector<Key> ParseKeyScript(std::string_view text, std::string* problem) {
  problem->clear();
  std::vector<Key> keys;
  int line_no = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::string what = LineKeys(line, &keys); !what.empty()) {
      *problem = "line " + std::to_string(line_no) + ": " + what;
      return {};
    }
  }
  return keys;
}

namespace {

// Why a file of this type is no key script.
const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory, not a file";
  if (S_ISFIFO(mode)) return "a pipe (FIFO), not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a regular file";
}

constexpr const char* kTooLarge = "larger than 1 MiB, too large for a key script";

}  // namespace

std::string ReadKeyScriptFile(const std::string& path, std::string* text) {
  text->clear();
  // The type is known before the open: opening a FIFO waits for a writer
  // and opening a device may act on it.
  struct stat before = {};
  if (::stat(path.c_str(), &before) != 0) return std::strerror(errno);
  if (!S_ISREG(before.st_mode)) return NotAFile(before.st_mode);
  if (static_cast<uintmax_t>(before.st_size) > kMaxKeyScriptBytes) return kTooLarge;
  // Non-blocking all the same, in case the name was given to something
  // else in between; what was opened is what counts.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat opened = {};
  std::string problem;
  if (::fstat(fd, &opened) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISREG(opened.st_mode)) {
    problem = NotAFile(opened.st_mode);
  } else {
    // Up to one byte more than the limit, which tells a file that grew past
    // it; in pieces, so that a script of a few keys costs no more than them.
    char piece[16384];
    while (text->size() <= kMaxKeyScriptBytes) {
      const size_t want = std::min(sizeof piece, kMaxKeyScriptBytes + 1 - text->size());
      const ssize_t got = ::read(fd, piece, want);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = std::strerror(errno);
        break;
      }
      if (got == 0) break;
      text->append(piece, static_cast<size_t>(got));
    }
    if (problem.empty() && text->size() > kMaxKeyScriptBytes) problem = kTooLarge;
  }
  ::close(fd);
  if (!problem.empty()) text->clear();
  return problem;
}

Key KeyScriptKeyboard::WaitKey() {
  if (before_wait_) before_wait_();
  if (keys_.empty()) throw ScriptEnded{};
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

KeyScriptMachine::KeyScriptMachine(std::vector<Key> keys, std::unique_ptr<Printer> printer)
    : printer_(std::move(printer)),
      // What was printed is out before the next key is typed.
      keyboard_(std::move(keys), [this] { printer_->Flush(); }),
      disk_("."),
      machine_{video_, keyboard_, speaker_, clock_, *printer_, disk_, memory_} {
  const time_t now = ::time(nullptr);
  struct tm local = {};
  if (::localtime_r(&now, &local) != nullptr) {
    clock_.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    clock_.seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  }
}

std::string KeyScriptMachine::ScreenLines() const {
  std::string text;
  for (const auto& row : video_.PageText()) {
    size_t length = row.size();
    while (length > 0 && (row[length - 1] == ' ' || row[length - 1] == 0)) --length;
    text += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(row.data()), length));
    text += '\n';
  }
  return text;
}

}  // namespace orvanel::pc
