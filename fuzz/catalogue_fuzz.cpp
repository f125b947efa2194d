// The screen catalogue reader over any script and screen number: it ends,
// with the screen or past the end of the script.

#include <string>
#include <vector>

#include "console/screen_catalogue.h"
#include "fuzz_input.h"
#include "pc/error_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanel::fuzz::FuzzInput input(data, size);
  const int screen_no = input.Byte();
  std::vector<std::string> texts;
  for (std::string rest = input.Rest(); !rest.empty();) {
    const size_t end = rest.find('\n');
    texts.push_back(rest.substr(0, end));
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
  }
  // Numbered past the entry lines, whose headers a script must match.
  std::vector<orvanel::ScriptLine> script;
  for (size_t i = 0; i < texts.size(); ++i) script.push_back({1000 + static_cast<int>(i), texts[i]});

  for (const orvanel::ScriptLine& line : script) orvanel::SplitItems(line.text);
  orvanel::ScreenText screen;
  const int result = orvanel::ReadScreen(script, screen_no, &screen);
  FUZZ_CHECK(result == 0 || result == orvanel::pc::err::kCataloguePastEnd);
  return 0;
}
