// The key-script reader of `orvanel --keys` over any text: it gives keys or
// says what is wrong, never both; and a script written from the keys it
// gave reads back as the same keys.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "pc/cp437.h"
#include "pc/headless/key_script.h"

using orvanel::pc::Key;

namespace {

// A key as a script writes it: its name in angle brackets, or the
// character (as UTF-8), "<<" for "<".
std::string Written(const Key& key) {
  static const std::pair<Key, const char*> kNames[] = {
      {orvanel::pc::CharKey(13), "<Enter>"},
      {orvanel::pc::CharKey(27), "<Esc>"},
      {orvanel::pc::CharKey(9), "<Tab>"},
      {orvanel::pc::CharKey(8), "<BS>"},
  };
  for (const auto& [named, name] : kNames)
    if (named == key) return name;
  if (key.Extended()) {
    static const std::pair<uint8_t, const char*> kScans[] = {
        {orvanel::pc::scan::kDel, "<Del>"},   {orvanel::pc::scan::kIns, "<Ins>"},
        {orvanel::pc::scan::kHome, "<Home>"}, {orvanel::pc::scan::kEnd, "<End>"},
        {orvanel::pc::scan::kUp, "<Up>"},     {orvanel::pc::scan::kDown, "<Down>"},
        {orvanel::pc::scan::kLeft, "<Left>"}, {orvanel::pc::scan::kRight, "<Right>"},
        {orvanel::pc::scan::kPgUp, "<PgUp>"}, {orvanel::pc::scan::kPgDn, "<PgDn>"},
    };
    for (const auto& [scan, name] : kScans)
      if (scan == key.scan) return name;
    if (key.scan >= orvanel::pc::scan::kF1 && key.scan < orvanel::pc::scan::kF1 + 10)
      return "<F" + std::to_string(key.scan - orvanel::pc::scan::kF1 + 1) + ">";
    // A NUL in the text gives the key no key is: the program passes over it.
    if (key.scan == 0) return std::string(1, '\0');
    return "";
  }
  if (key.character == '<') return "<<";
  // Below 128 a byte stands for itself, control bytes too (as a terminal
  // sends them); above, the character of its code page 437 byte.
  if (key.character < 0x80) return std::string(1, static_cast<char>(key.character));
  return orvanel::pc::Cp437ToUtf8(std::string(1, static_cast<char>(key.character)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const std::vector<Key> keys = orvanel::pc::ParseKeyScript(text, &problem);
  FUZZ_CHECK(problem.empty() || keys.empty());
  if (!problem.empty()) return 0;

  // Written on one line that begins with an "x", so that it is no comment.
  std::string script = "x";
  for (const Key& key : keys) {
    const std::string written = Written(key);
    FUZZ_CHECK(!written.empty());
    script += written;
  }
  std::string again_problem;
  const std::vector<Key> again = orvanel::pc::ParseKeyScript(script, &again_problem);
  FUZZ_CHECK_NO_PROBLEM(again_problem);
  FUZZ_CHECK(again.size() == keys.size() + 1);
  FUZZ_CHECK(std::equal(keys.begin(), keys.end(), again.begin() + 1));
  return 0;
}
