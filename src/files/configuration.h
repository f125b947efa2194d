#pragma once

// The settings file "KIV.DEF": one line in the current directory that keeps
// five settings from one run to the next.
//
// Written, byte for byte:
//   columns  0-13  BeepsOff      (1 = every sound off, 0 = on)
//   columns 14-27  TextColour    (0-15)
//   columns 28-41  BackColour    (0-7)
//   columns 42-55  DisplayMode   (0 = straight into video memory, 1 = through the BIOS)
//   columns 56-57  the drive prefix, the first two characters of FileName ("B:")
//   then CR LF.
// Each number is a blank (a minus sign when negative), its digits and one
// blank, then blanks up to the next column that is a multiple of 14. Sounds
// on, grey on black, direct video and drive B: are the 60 bytes
//   " 0", 12 blanks, " 7", 12 blanks, " 0", 12 blanks, " 0", 12 blanks, "B:", CR, LF.
//
// Read, free in form: four whole numbers of 16 bits, each after blanks (line
// ends count as blanks) and ended by a blank, a comma, a line end or the end
// of the file; a comma after the blanks that follow a number is part of its
// ending. Then the file name item: after blanks and tabs, the text up to the
// next comma or line end, with its trailing blanks removed (in double
// quotes, the text up to the closing quote); the drive it begins with is the
// drive kept ("B:NAMES.KIV" gives "B:"). A byte 26 ends the file. So
// " 0 ... B:" above and "1,14,1,0,C:" both read. Too few items, an item that
// is no whole number, or a file longer than 64 KiB is a file that cannot be
// read. Each value outside its range is taken on its own as if the file
// were missing (sounds on, text colour 7, background 0, drive "A:"); a text
// colour equal to its background gives both colours of a missing file; a
// display mode other than 0 is 1, as every such value always printed through
// the BIOS.

#include <functional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "core/states.h"

namespace orvanel {

// The five settings as the file keeps them.
struct Settings {
  int BeepsOff = 0;
  int TextColour = 7;
  int BackColour = 0;
  orvanel::DisplayMode DisplayMode = DisplayMode::kDirect;
  std::string Drive = "A:";

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The bytes of the file for these settings, CR LF included; the drive is cut
// or padded to two characters.
std::string ConfigurationLine(const Settings& settings);

// The longest settings file that is read; a longer one is no settings file.
inline constexpr size_t kConfigurationLimit = 64 * 1024;

struct SettingsRead {
  // 0 when all five items were read; else the error that reading met: 62
  // (the file ends before the fifth item, or an item is no whole number),
  // 6 (a number that does not fit 16 bits) or 14 (the file is longer than
  // kConfigurationLimit).
  int error = 0;
  // What was read, every value outside its range replaced. Meaningless
  // when error is not 0.
  Settings settings;
};

// Reads the whole content of the file.
SettingsRead ReadConfiguration(std::string_view bytes);

// Loads the settings at start-up and saves them when they change and at the
// end. Owns no state of its own: the settings live in the console (BeepsOff,
// the colours, DisplayMode) and in FileName.
class Configuration : private Feature {
 public:
  static constexpr std::string_view kFileName = "KIV.DEF";
  // The new content is written here first and then renamed over kFileName,
  // so a save that fails part-way leaves the old file whole.
  static constexpr std::string_view kNewFileName = "KIV.$$$";

  explicit Configuration(const Context& context);

  // Reads the file into the settings. When it cannot be read, the settings
  // of a first start are taken, the compatibility question decides the
  // display mode, and the file is written. Then initial_setups gives the
  // label and letter set-ups their starting values (FileName holds the
  // drive for their file entries). Returns 0, or the error of that first
  // save, which is left in ErrFlag for the start-up to report once its
  // screen is drawn. Abort mode on return.
  int LoadConfiguration(const std::function<void()>& initial_setups);

  // Writes the file from the settings in use, unless it holds them already
  // (it is then left untouched). Returns 0 or the error (also in ErrFlag);
  // a failure leaves the file as it was. Abort mode on return.
  int SaveConfiguration();

 private:
  // Reads the file with errors trapped; false when it could not be read,
  // with the reason in ErrFlag.
  bool ReadSettingsFile(Settings* settings);
  // Whether the file holds exactly the line already; false when it cannot
  // be read. Errors are not trapped: a file that cannot be read is written.
  bool HoldsAlready(std::string_view line);
  // Writes the line to the new file and renames it over the file, with
  // errors trapped; a failure leaves the file as it was.
  void WriteSettingsFile(std::string_view line);
  // The compatibility question, asked until the answer is 1 or 2; returns it.
  int AskCompatibility();
  // A line typed after the cursor, ended by Enter.
  std::string TypedLine();
};

}  // namespace orvanel
