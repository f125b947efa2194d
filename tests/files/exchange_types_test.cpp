#include "files/exchange_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/screen_catalogue.h"
#include "console/screens.h"
#include "core/text.h"
#include "namefile/keys.h"
#include "pc/utf8.h"

namespace orvanel {
namespace {

// Lines 1 to 9 of a name, in UTF-8 to read the cases by.
using Lines = std::vector<std::string>;

NameRecord RecordOf(const Lines& utf8_lines) {
  NameRecord record;
  for (size_t n = 0; n < utf8_lines.size(); ++n)
    record.Line(static_cast<int>(n) + 1) = pc::Utf8ToCp437(utf8_lines[n]).bytes;
  record.Line(kAlphaKeySlot) = MakeAlphaKey(record);
  record.Line(kZipKeySlot) = MakeZipKey(record);
  return record;
}

Lines LinesOf(const NameRecord& record) {
  Lines lines;
  for (int n = 1; n <= NameRecord::kVisibleLines; ++n)
    lines.push_back(pc::Cp437TextToUtf8(TrimTrailingBlanks(record.Line(n))));
  return lines;
}

// The file writing out makes of the names with the type's writer: its head,
// then each name after the one before it, or, in records, at the record of
// its pointer.
std::string WrittenFile(const ExchangeType& type, const std::vector<NameRecord>& names,
                        const WriteChoices& choices) {
  std::string file = type.head != nullptr ? type.head(choices) : "";
  for (size_t k = 1; k <= names.size(); ++k) {
    const RecordBytes stored = EncodeNameRecord(names[k - 1]);
    const std::string bytes = type.writer({names[k - 1], stored}, choices);
    if (type.layout == ExchangeLayout::kStream) {
      file += bytes;
      continue;
    }
    const size_t at = static_cast<size_t>(FileRecordOf(static_cast<int>(k)) - 1) * kRecordSize;
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    file.replace(at, bytes.size(), bytes);
  }
  return file;
}

// The pieces of a file in memory, as the disk gives them.
PieceAt PiecesOf(const std::string& file) {
  return [&file](uint64_t offset, std::string* piece) {
    *piece = offset < file.size() ? file.substr(static_cast<size_t>(offset), kExchangePieceSize) : "";
    return 0;
  };
}

// The names the type's reader gives, as reading in takes them.
std::vector<Lines> ReadBack(const ExchangeType& type, const std::string& file, const LinesMap& lines) {
  std::vector<Lines> names;
  const std::unique_ptr<ExchangeReader> reader = type.reader(PiecesOf(file), ReadChoices{lines});
  bool not_names = false;
  EXPECT_EQ(reader->Begin(&not_names), 0);
  EXPECT_FALSE(not_names);
  NameRecord record;
  while (!reader->AtEnd()) {
    ExchangeReader::Found found = ExchangeReader::Found::kEnd;
    EXPECT_EQ(reader->Next(&record, &found), 0);
    if (found == ExchangeReader::Found::kEnd) break;
    if (found == ExchangeReader::Found::kName) names.push_back(LinesOf(record));
  }
  return names;
}

// Every type that is both read and written gives back the names it wrote,
// line for line, in their order: with all nine lines for the plain-text
// items and the headed table, in each of their encodings, and for a name file copy long enough
// to take more than one piece of the disk.
TEST(ExchangeTypesTest, EveryTypeReadsBackTheNamesItWrites) {
  const std::vector<Lines> people = {
      {"Ann Adams", "12 Main St", "Apt 4", "Springfield, IL 62704", "Dear Ann", "555-0134", "first", "second",
       "VIP"},
      {"Zoë Ärger", "Straße 1", "", "Köln 50667", "", "", "", "", "DE"},
      {"Bo Bell"},
  };
  for (const ExchangeType& type : ExchangeTypes()) {
    if (type.reader == nullptr || type.writer == nullptr) continue;
    for (const pc::TextEncoding encoding :
         {pc::TextEncoding::kUtf8, pc::TextEncoding::kCp437, pc::TextEncoding::kWindows1252}) {
      for (const size_t count : {size_t{1}, size_t{3}, size_t{600}}) {
        SCOPED_TRACE(::testing::Message() << type.letter << " encoding " << static_cast<int>(encoding) << ", "
                                          << count << " names");
        std::vector<NameRecord> names;
        std::vector<Lines> expected;
        for (size_t n = 0; n < count; ++n) {
          Lines person = people[n % people.size()];
          person.resize(NameRecord::kVisibleLines);
          person[5] = std::to_string(n);  // PHONE tells the names apart
          names.push_back(RecordOf(person));
          expected.push_back(person);
        }
        const LinesMap lines(kAllLines);
        const std::string file = WrittenFile(type, names, {lines, encoding});
        EXPECT_EQ(ReadBack(type, file, lines), expected);
      }
    }
  }
}

// What the set-ups accept as FILE TYPE and which types choose their lines.
TEST(ExchangeTypesTest, TheLettersOfTheTypes) {
  EXPECT_EQ(ReadLetters(), "AKVH");
  EXPECT_EQ(WriteLetters(), "AKVH");
  struct Case {
    const char* answer;
    bool known;
    bool lines_chosen;
  };
  const Case cases[] = {
      {"A", true, true},   {"K", true, false}, {"V", true, false},   {"H", true, false},
      {"a", false, false}, {"", false, false}, {"AK", false, false}, {"X", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const ExchangeType* read = ReadType(c.answer);
    const ExchangeType* write = WriteType(c.answer);
    ASSERT_EQ(read != nullptr, c.known);
    ASSERT_EQ(write, read);
    if (read != nullptr) {
      EXPECT_EQ(read->lines_chosen, c.lines_chosen);
    }
  }
}

// The FILE TYPE entry of both set-ups shows every letter of the table,
// and its help box gives each type a line that begins with its letter.
TEST(ExchangeTypesTest, TheFileTypePromptAndHelpListEveryType) {
  std::string letters;
  for (const ExchangeType& type : ExchangeTypes())
    letters += std::string(letters.empty() ? "" : "/") + type.letter;
  for (const int setup : {screen::kReadNamesSetup, screen::kWriteNamesSetup}) {
    ScreenText text;
    ASSERT_EQ(ReadScreen(setup, &text), 0);
    SCOPED_TRACE(setup);
    EXPECT_TRUE(std::any_of(text.lines.begin(), text.lines.end(), [&](const ScreenLine& line) {
      return line.text.find("FILE TYPE:") != std::string::npos && line.text.ends_with("(" + letters + ")");
    }));
  }
  ScreenText help;
  ASSERT_EQ(ReadScreen(screen::kFileTypeHelp, &help), 0);
  for (const ExchangeType& type : ExchangeTypes()) {
    SCOPED_TRACE(type.letter);
    EXPECT_TRUE(std::any_of(help.lines.begin(), help.lines.end(), [&](const ScreenLine& line) {
      return line.text.starts_with(std::string(1, type.letter) + "  ");
    }));
  }
}

// A file that is none of names of the type: told before the first name,
// or by holding not one.
TEST(ExchangeTypesTest, FilesThatAreNoneOfNames) {
  struct Case {
    const char* letter;
    std::string file;
    bool not_names;     // told by Begin
    bool needs_a_name;  // an empty file is none either
  };
  const Case cases[] = {
      {"K", "Dear BLANK,\r\n" + std::string(300, '-'), true, false},
      {"K", "short", true, false},
      {"V", "hello\r\n", false, true},
      {"A", "", false, false},
      {"H", "", true, false},
      {"H", "\r\n\r\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    const std::unique_ptr<ExchangeReader> reader =
        ReadType(c.letter)->reader(PiecesOf(c.file), ReadChoices{LinesMap("12")});
    bool not_names = false;
    EXPECT_EQ(reader->Begin(&not_names), 0);
    EXPECT_EQ(not_names, c.not_names);
    EXPECT_EQ(reader->NeedsAName(), c.needs_a_name);
  }
}

}  // namespace
}  // namespace orvanel
