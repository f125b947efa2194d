#include "printing/letters.h"

#include <algorithm>

#include "console/text.h"
#include "pc/error_numbers.h"
#include "printing/print_control.h"

namespace orvanel {

namespace {

constexpr std::string_view kBlankWord = "BLANK";
constexpr std::string_view kDateWord = "DATE";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFormFeed = "\f";

// The month names as two texts joined. A name is found after its two-digit
// number and runs up to and including the next blank, so it brings the blank
// before the day with it; that is why the second text begins with one.
constexpr std::string_view kMonthNames =
    "01January 02February 03March 04April 05May 06June 07July"
    " 08August 09September 10October 11November 12December ";

constexpr int kTooLongBox = 71;
constexpr int kNoBlanksBox = 72;
constexpr int kCountBox = 73;
// Over box #73: "Less" covers "More", and the counts follow the captions
// "BLANKS in Letter:" and "    LINES-TO-USE:".
constexpr int kLessPos = 2004;
constexpr int kBlankCountPos = 2226;
constexpr int kDigitCountPos = 2326;

std::string MonthName(int month) {
  if (month < 1 || month > 12) return {};
  const char number[] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '\0'};
  size_t start = kMonthNames.find(number) + 2;
  size_t blank = kMonthNames.find(' ', start);
  return std::string(kMonthNames.substr(start, blank + 1 - start));
}

// What the place for this digit of LINES TO USE takes from the record.
std::string PlaceText(const NameRecord& record, char digit) {
  if (digit < '1' || digit > '9') return {};
  const std::string& line = record.Line(digit - '0');
  return digit == '1' ? StripSortMark(line) : std::string(TrimTrailingBlanks(line));
}

// Fills the places of one line; next_digit counts on over the letter.
void FillPlaces(std::string& line, const NameRecord& record, std::string_view lines_to_use,
                size_t& next_digit) {
  for (size_t at = line.find(kBlankWord); at != std::string::npos; at = line.find(kBlankWord, at)) {
    char digit = next_digit < lines_to_use.size() ? lines_to_use[next_digit] : '0';
    ++next_digit;
    std::string text = PlaceText(record, digit);
    line.replace(at, kBlankWord.size(), text);
    at += text.size();
  }
}

}  // namespace

std::string DateText(int year, int month, int day) {
  std::string year_text = std::to_string(year);
  if (year >= 0 && year_text.size() < 4) year_text.insert(0, 4 - year_text.size(), '0');
  return MonthName(month) + std::to_string(day) + ", " + year_text;
}

std::string InsertDate(std::string_view letter, int year, int month, int day) {
  const std::string date = DateText(year, month, day);
  std::string text(letter);
  // Going on after the inserted date finds the same places as searching
  // again from the top: a date holds no "DATE" and cannot complete one with
  // the letters beside it (it ends in a digit, and no month's name begins
  // "E", "TE" or "ATE").
  for (size_t at = text.find(kDateWord); at != std::string::npos; at = text.find(kDateWord, at)) {
    text.replace(at, kDateWord.size(), date);
    at += date.size();
  }
  return text;
}

int BlankCount(std::string_view letter) {
  int count = 0;
  for (size_t at = letter.find(kBlankWord); at != std::string_view::npos;
       at = letter.find(kBlankWord, at + kBlankWord.size()))
    ++count;
  return count;
}

LetterCheck CompareBlanks(int blank_count, std::string_view lines_to_use) {
  LetterCheck check;
  check.BlankCount = blank_count;
  const auto digits = static_cast<int>(lines_to_use.size());
  if (blank_count == digits) return check;
  if (blank_count == 0) {
    check.outcome = LetterCheck::Outcome::kNoBlanks;
    check.box = kNoBlanksBox;
    check.entry = letter_entry::kLetter;
    return check;
  }
  check.outcome = LetterCheck::Outcome::kCountDiffers;
  check.box = kCountBox;
  check.entry = letter_entry::kLines;
  if (digits < blank_count)
    check.over_box = {
        {"Less", kLessPos}, {NumberText(blank_count), kBlankCountPos}, {NumberText(digits), kDigitCountPos}};
  return check;
}

LetterCheck ExamineLetter(std::string_view letter, std::string_view lines_to_use) {
  if (letter.size() > kLetterLimit) {
    LetterCheck check;
    check.outcome = LetterCheck::Outcome::kTooLong;
    check.ErrFlag = pc::err::kLetterTooLarge;
    check.box = kTooLongBox;
    check.entry = letter_entry::kLetter;
    return check;
  }
  return CompareBlanks(BlankCount(letter), lines_to_use);
}

FilledLetter FillLetter(std::string_view letter, const NameRecord& record, const LetterLayout& layout) {
  FilledLetter filled;
  const std::string margin(static_cast<size_t>(std::max(layout.margin, 0)), ' ');
  size_t next_digit = 0;
  size_t p = 0;
  // At least two bytes must be left for another line.
  while (letter.size() > p + 1) {
    size_t end = letter.find_first_of(kCrLf, p);
    std::string_view body =
        letter.substr(p, end == std::string_view::npos ? std::string_view::npos : end - p);
    std::string_view line_end;
    if (end == std::string_view::npos) {
      p = letter.size();
    } else if (letter[end] == '\r') {
      size_t after = end + 1;
      if (after < letter.size() && letter[after] == '\n') ++after;
      line_end = letter.substr(end, after - end);
      p = after;
    } else {
      // A letter written with LF alone: its lines end as every printed line does.
      line_end = kCrLf;
      p = end + 1;
    }
    std::string line = margin;
    line += body;
    FillPlaces(line, record, layout.lines, next_digit);
    line += line_end;
    filled.lines.push_back(std::move(line));
  }
  if (layout.form_feed) filled.form_feed = kFormFeed;
  return filled;
}

}  // namespace orvanel
