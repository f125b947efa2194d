#include "files/configuration.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/text.h"

namespace orvanel {

namespace {

constexpr int kLoadCheckpoint = 2015;
constexpr int kSetupsCheckpoint = 2016;
constexpr int kSaveCheckpoint = 2046;
constexpr int kSavedCheckpoint = 2047;
constexpr int kTrapCheckpoint = 2012;

constexpr size_t kZone = 14;
constexpr char kEndOfFile = 26;

// Reads the items of the line one after another.
class SettingsScanner {
 public:
  explicit SettingsScanner(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find(kEndOfFile))) {}

  // A whole number of 16 bits; 0 or the error.
  int Number(int* value) {
    SkipBlanks(true);
    if (at_ >= bytes_.size()) return pc::err::kPastEnd;
    size_t start = at_;
    while (at_ < bytes_.size() && !IsSeparator(bytes_[at_])) ++at_;
    std::string_view token = bytes_.substr(start, at_ - start);
    SkipBlanks(false);
    if (at_ < bytes_.size() && bytes_[at_] == ',') ++at_;

    bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    if (token.empty()) return pc::err::kPastEnd;
    long number = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return pc::err::kPastEnd;
      number = number * 10 + (c - '0');
      if (number > 32768) return pc::err::kOverflow;
    }
    if (negative) number = -number;
    if (number > INT16_MAX || number < INT16_MIN) return pc::err::kOverflow;
    *value = static_cast<int>(number);
    return 0;
  }

  // A text item; 0 or the error.
  int Text(std::string* text) {
    SkipBlanks(true);
    // An item loses its leading tabs as well as its blanks.
    while (at_ < bytes_.size() && (bytes_[at_] == ' ' || bytes_[at_] == '\t')) ++at_;
    if (at_ >= bytes_.size()) return pc::err::kPastEnd;
    if (bytes_[at_] == '"') {
      size_t close = bytes_.find('"', at_ + 1);
      *text = std::string(bytes_.substr(at_ + 1, close == std::string_view::npos ? close : close - at_ - 1));
      return 0;
    }
    size_t end = bytes_.find_first_of(",\r\n", at_);
    *text =
        std::string(TrimTrailingBlanks(bytes_.substr(at_, end == std::string_view::npos ? end : end - at_)));
    return 0;
  }

 private:
  static bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n'; }

  void SkipBlanks(bool line_ends_too) {
    while (at_ < bytes_.size() &&
           (bytes_[at_] == ' ' || (line_ends_too && (bytes_[at_] == '\r' || bytes_[at_] == '\n'))))
      ++at_;
  }

  std::string_view bytes_;
  size_t at_ = 0;
};

// The drive the item begins with ("B:" of "B:NAMES.KIV"), upper-cased, or
// nothing when it begins with none.
std::string DrivePrefixOf(std::string_view item) {
  if (item.size() < 2 || item[1] != ':') return {};
  const char letter = item[0];
  if (!(letter >= 'A' && letter <= 'H') && !(letter >= 'a' && letter <= 'h')) return {};
  return UpperLetters(item.substr(0, 2));
}

// The number in its zone: " 7" or "-1", a blank, blanks up to 14 columns.
std::string Zone(int value) {
  std::string text = NumberText(value) + " ";
  if (text.size() < kZone) text.resize(kZone, ' ');
  return text;
}

}  // namespace

std::string ConfigurationLine(const Settings& settings) {
  return Zone(settings.BeepsOff) + Zone(settings.TextColour) + Zone(settings.BackColour) +
         Zone(Number(settings.DisplayMode)) + PadTo(settings.Drive, 2) + "\r\n";
}

SettingsRead ReadConfiguration(std::string_view bytes) {
  SettingsRead read;
  if (bytes.size() > kConfigurationLimit) {
    read.error = pc::err::kNoTextRoom;
    return read;
  }
  SettingsScanner scanner(bytes);
  std::array<int, 4> numbers{};
  for (int& number : numbers) {
    if ((read.error = scanner.Number(&number)) != 0) return read;
  }
  std::string drive;
  if ((read.error = scanner.Text(&drive)) != 0) return read;

  Settings& s = read.settings;
  const Settings missing;
  s.BeepsOff = numbers[0] == 0 || numbers[0] == 1 ? numbers[0] : missing.BeepsOff;
  s.TextColour = numbers[1] >= 0 && numbers[1] <= 15 ? numbers[1] : missing.TextColour;
  s.BackColour = numbers[2] >= 0 && numbers[2] <= 7 ? numbers[2] : missing.BackColour;
  // Text in its background's colour would hide the whole screen; the
  // colour dialog never makes such a pair.
  if (s.TextColour == s.BackColour) {
    s.TextColour = missing.TextColour;
    s.BackColour = missing.BackColour;
  }
  s.DisplayMode = numbers[3] == 0 ? DisplayMode::kDirect : DisplayMode::kBios;
  s.Drive = DrivePrefixOf(drive);
  if (s.Drive.empty()) s.Drive = missing.Drive;
  return read;
}

Configuration::Configuration(const Context& context) : Feature(context) {}

int Configuration::LoadConfiguration(const std::function<void()>& initial_setups) {
  errors_.Checkpoint(kLoadCheckpoint);
  Settings settings;
  const bool read = ReadSettingsFile(&settings);
  // A file that cannot be read counts as missing.
  if (!read) settings = Settings{};
  console_.BeepsOff = settings.BeepsOff;
  console_.TextColour = settings.TextColour;
  console_.BackColour = settings.BackColour;
  console_.DisplayMode = settings.DisplayMode;
  names_.FileName = settings.Drive;
  int save_error = 0;
  if (!read) {
    console_.DisplayMode = AskCompatibility() == 1 ? DisplayMode::kDirect : DisplayMode::kBios;
    save_error = SaveConfiguration();
  }
  errors_.Checkpoint(kSetupsCheckpoint);
  if (initial_setups) initial_setups();
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  return save_error;
}

bool Configuration::ReadSettingsFile(Settings* settings) {
  pc::Disk& disk = machine_.disk;
  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  pc::FileId file = 0;
  // One byte more than a file may have, so that a longer one is seen.
  std::vector<uint8_t> bytes(kConfigurationLimit + 1);
  size_t got = 0;
  bool read = errors_.Check(disk.Open(kFileName, pc::OpenMode::kInput, &file)) == 0;
  if (read) {
    read = errors_.Check(disk.ReadAt(file, 0, bytes, &got)) == 0;
    // The settings are read by now: a failing close changes nothing of them.
    (void)disk.Close(file);
  }
  if (read) {
    SettingsRead line = ReadConfiguration(std::string_view(reinterpret_cast<const char*>(bytes.data()), got));
    read = errors_.Check(line.error) == 0;
    *settings = line.settings;
  }
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  return read;
}

int Configuration::SaveConfiguration() {
  errors_.Checkpoint(kSaveCheckpoint);
  Settings settings;
  settings.BeepsOff = console_.BeepsOff;
  settings.TextColour = console_.TextColour;
  settings.BackColour = console_.BackColour;
  settings.DisplayMode = console_.DisplayMode;
  settings.Drive = names_.FileName.substr(0, 2);
  const std::string line = ConfigurationLine(settings);

  errors_.SetErrorMode("Trap", kTrapCheckpoint);
  // A temporary file left by a save cut short is the program's own; what
  // is there now (a link even) goes, and the new one is made afresh.
  (void)machine_.disk.Remove(kNewFileName);
  // Settings that are on the disk already are left there: saved at every
  // exit, they would otherwise be written and synced each time.
  if (!HoldsAlready(line)) WriteSettingsFile(line);
  errors_.Checkpoint(kSavedCheckpoint);
  errors_.SetErrorMode("Abort", kTrapCheckpoint);
  return errors_.ErrFlag;
}

bool Configuration::HoldsAlready(std::string_view line) {
  pc::Disk& disk = machine_.disk;
  pc::FileId file = 0;
  if (disk.Open(kFileName, pc::OpenMode::kInput, &file) != 0) return false;
  // One byte more than the line, so that a longer file is seen.
  std::vector<uint8_t> bytes(line.size() + 1);
  size_t got = 0;
  const bool read = disk.ReadAt(file, 0, bytes, &got) == 0;
  (void)disk.Close(file);
  return read && std::string_view(reinterpret_cast<const char*>(bytes.data()), got) == line;
}

void Configuration::WriteSettingsFile(std::string_view line) {
  pc::Disk& disk = machine_.disk;
  pc::FileId file = 0;
  if (errors_.Check(disk.Open(kNewFileName, pc::OpenMode::kCreate, &file)) == 0) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    bool written = errors_.Check(disk.WriteAt(file, 0, bytes)) == 0 && errors_.Check(disk.Sync(file)) == 0;
    int closed = disk.Close(file);
    if (written && errors_.Check(closed) == 0) errors_.Check(disk.RenameOver(kNewFileName, kFileName));
    // What did not become the settings file goes; the old file is whole.
    if (errors_.ErrFlag != 0) (void)disk.Remove(kNewFileName);
  }
}

int Configuration::AskCompatibility() {
  static constexpr std::string_view kQuestion[] = {
      "Attention ....",
      "Please indicate the level of PC Compatibility your system has:",
      " 1 - Nearly 100% (Ex. IBM, Compaq, AST, etc.)",
      " 2 - Not 100%    (Ex. Amiga, Sanyo, etc.)",
      "Note that response (1) will result in fastest display screens,",
      "if you are almost 100% compatible.  If you try (1) and the",
      "program appears not to be working, then re-boot and erase the",
      "file 'KIV.DEF', then run Kiv again and respond with (2).",
      "",
  };
  pc::Video& video = machine_.video;
  const auto attr = static_cast<uint8_t>(console_.NormalAttr);
  for (;;) {
    console_.ClearScreen();
    for (std::string_view line : kQuestion) {
      video.TtyWrite(line, attr);
      video.TtyWrite("\r\n", attr);
    }
    video.TtyWrite("Type 1 or 2, and <return>", attr);
    std::string answer = TypedLine();
    video.TtyWrite("\r\n", attr);
    // Blanks around the number do not count; anything else does.
    std::string_view number = TrimTrailingBlanks(answer);
    number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
    if (number == "1") return 1;
    if (number == "2") return 2;
    // The bell, not a tone: it sounds whatever BeepsOff says.
    machine_.speaker.Bell();
  }
}

std::string Configuration::TypedLine() {
  constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27;
  pc::Video& video = machine_.video;
  const auto attr = static_cast<uint8_t>(console_.NormalAttr);
  const int row = video.CursorRow();
  const int first = video.CursorColumn();
  // The answer stays on its line: it never wraps into the next.
  const size_t room = static_cast<size_t>(pc::Video::kColumns - first);
  std::string typed;
  auto erase = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) {
      typed.pop_back();
      video.PutCell(row, first + static_cast<int>(typed.size()), ' ', attr);
    }
    video.SetCursor(row, first + static_cast<int>(typed.size()));
  };
  video.SetCursorVisible(true);
  for (;;) {
    pc::Key key = machine_.keyboard.WaitKey();
    if (key.Extended()) continue;
    if (key.character == kEnter) break;
    if (key.character == kBackspace) {
      if (!typed.empty()) erase(1);
    } else if (key.character == kEsc) {
      erase(typed.size());
    } else if (key.character >= 32 && typed.size() < room) {
      typed.push_back(static_cast<char>(key.character));
      video.TtyWrite(std::string_view(&typed.back(), 1), attr);
    }
  }
  video.SetCursorVisible(false);
  return typed;
}

}  // namespace orvanel
