// The settings file reader over any bytes: it reads the five settings or
// says why not; what it reads is in range, and written out and read back it
// comes back the same.

#include <string>

#include "files/configuration.h"
#include "fuzz_input.h"
#include "pc/error_numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const orvanel::SettingsRead read = orvanel::ReadConfiguration(bytes);
  FUZZ_CHECK(read.error == 0 || read.error == orvanel::pc::err::kPastEnd ||
             read.error == orvanel::pc::err::kOverflow || read.error == orvanel::pc::err::kNoTextRoom);
  if (read.error != 0) return 0;

  const orvanel::Settings& settings = read.settings;
  FUZZ_CHECK(settings.BeepsOff == 0 || settings.BeepsOff == 1);
  FUZZ_CHECK(settings.TextColour >= 0 && settings.TextColour <= 15);
  FUZZ_CHECK(settings.BackColour >= 0 && settings.BackColour <= 7);
  FUZZ_CHECK(settings.TextColour != settings.BackColour);
  FUZZ_CHECK(settings.Drive.size() == 2 && settings.Drive[1] == ':' && settings.Drive[0] >= 'A' &&
             settings.Drive[0] <= 'H');

  const std::string line = orvanel::ConfigurationLine(settings);
  FUZZ_CHECK(line.size() >= 60 && line.compare(line.size() - 2, 2, "\r\n") == 0);
  const orvanel::SettingsRead again = orvanel::ReadConfiguration(line);
  FUZZ_CHECK(again.error == 0);
  FUZZ_CHECK(again.settings == settings);
  return 0;
}
