// The letter examiner, the date and the letter filler over any letter, set-up
// and name: the places counted agree, every "DATE" takes the date, and every
// line sent begins with the margin.

#include <string>

#include "fuzz_input.h"
#include "printing/letters.h"

using orvanel::NameRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvanel::fuzz::FuzzInput input(data, size);
  orvanel::LetterLayout layout;
  for (size_t i = 0, count = input.Byte() % 12; i < count; ++i)
    layout.lines.push_back(static_cast<char>('0' + input.Byte() % 10));
  layout.margin = input.Byte() % 61;
  layout.form_feed = (input.Byte() & 1) != 0;
  const int year = 1900 + input.Byte() * 2;
  const int month = input.Byte() % 14;  // 0 and 13 name no month
  const int day = input.Byte() % 32;
  NameRecord record;
  for (int line = 1; line <= NameRecord::kVisibleLines; ++line) {
    record.Line(line) = input.UpTo('\n');
    record.Line(line).resize(static_cast<size_t>(NameRecord::kWidths[line - 1]), ' ');
  }
  const std::string letter = input.Rest();

  const orvanel::LetterCheck check = orvanel::ExamineLetter(letter, layout.lines);
  if (letter.size() > orvanel::kLetterLimit) {
    FUZZ_CHECK(check.outcome == orvanel::LetterCheck::Outcome::kTooLong);
  } else {
    FUZZ_CHECK(check.BlankCount == orvanel::BlankCount(letter));
    FUZZ_CHECK((check.outcome == orvanel::LetterCheck::Outcome::kAccepted) ==
               (static_cast<size_t>(check.BlankCount) == layout.lines.size()));
  }

  const std::string dated = orvanel::InsertDate(letter, year, month, day);
  if (month >= 1 && month <= 12) FUZZ_CHECK(dated.find("DATE") == std::string::npos);

  const orvanel::FilledLetter filled = orvanel::FillLetter(dated, record, layout);
  const std::string margin(static_cast<size_t>(layout.margin), ' ');
  for (const std::string& line : filled.lines)
    FUZZ_CHECK(line.empty() || line.compare(0, margin.size(), margin) == 0);
  FUZZ_CHECK(filled.form_feed == (layout.form_feed ? "\f" : ""));
  return 0;
}
