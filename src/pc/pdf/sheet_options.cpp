/*
 * Turns the texts of the label sheet options into checked values in the units that SheetPrinting
 * holds: points, factors and a label number. The offset and scale options share Pair and Number,
 * which refuse a text they cannot read whole, and their callers then word the problem. A sheet is
 * looked up by name among the built-in ones and the template files. CheckSheetPrinting comes last,
 * as it needs both the sheet and the first label.
 */
#include "pc/pdf/sheet_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace orvanel::pc {

namespace {

constexpr double kPointsPerMm = 72 / 25.4;
// A printer's feed may be off by millimetres, not by a page: a correction
// beyond these is a mistyped one.
constexpr double kMostOffsetMm = 100;
constexpr double kLeastScale = 50, kMostScale = 200;

// The whole text as one decimal number.
std::optional<double> Number(std::string_view text) {
  const std::string copy(text);
  // strtod would skip leading blanks and read an empty text as 0 with nothing left over, so both
  // are refused first.
  if (copy.empty() || copy.find_first_of(" \t\n") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it; a typed "inf" or "nan" sets none and
  // is caught by isfinite.
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (*end != '\0' || errno != 0 || !std::isfinite(value)) return std::nullopt;
  // Hexadecimal and the like are not what the user meant.
  if (copy.find_first_of("xXpP") != std::string::npos) return std::nullopt;
  return value;
}

std::optional<std::pair<double, double>> Pair(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::optional<double> first = Number(text.substr(0, comma));
  // In "1,2,3" this is "2,3", which goes to Number as one text.
  std::optional<double> second = Number(text.substr(comma + 1));
  if (!first || !second) return std::nullopt;
  return std::pair(*first, *second);
}

}  // namespace

std::optional<LabelSheet> SheetOption(std::string_view text, const std::string& template_dir,
                                      std::string* problem) {
  std::vector<std::string> unread;
  std::optional<LabelSheet> sheet = FindSheet(text, BuiltInSheets(), {}, problem);
  if (sheet) return sheet;
  // The built-in sheets were tried alone, so that their names need no directory read; the message
  // of that try gives way to that of the full search.
  problem->clear();
  const std::vector<LabelSheet> package = ReadTemplateDir(template_dir, &unread);
  sheet = FindSheet(text, BuiltInSheets(), package, problem);
  if (!sheet && !unread.empty()) *problem += " (" + unread.front() + ")";
  return sheet;
}

std::string SheetListOption(const std::string& template_dir) {
  std::vector<std::string> unread;
  const std::vector<LabelSheet> package = ReadTemplateDir(template_dir, &unread);
  return SheetList(BuiltInSheets(), package);
}

std::optional<std::pair<double, double>> SheetOffsetOption(std::string_view text, std::string* problem) {
  std::optional<std::pair<double, double>> mm = Pair(text);
  if (!mm || std::abs(mm->first) > kMostOffsetMm || std::abs(mm->second) > kMostOffsetMm) {
    *problem = "bad sheet offset '" + std::string(text) + "', not X,Y in millimetres from -100 to 100";
    return std::nullopt;
  }
  // "2,-1.5" becomes about 5.67 and -4.25 points.
  return std::pair(mm->first * kPointsPerMm, mm->second * kPointsPerMm);
}

std::optional<std::pair<double, double>> SheetScaleOption(std::string_view text, std::string* problem) {
  std::optional<std::pair<double, double>> percent = Pair(text);
  // The lower bound also keeps out zero and negative scales, which would collapse or mirror the
  // label positions.
  auto fits = [](double value) { return value >= kLeastScale && value <= kMostScale; };
  if (!percent || !fits(percent->first) || !fits(percent->second)) {
    *problem = "bad sheet scale '" + std::string(text) + "', not SX,SY in per cent from 50 to 200";
    return std::nullopt;
  }
  return std::pair(percent->first / 100, percent->second / 100);
}

std::optional<int> FirstLabelOption(std::string_view text, std::string* problem) {
  // Digits alone rule out signs and blanks, and six of them cannot overflow an int; "0" and bad
  // text both end as 0 and are refused below.
  const bool digits =
      !text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string_view::npos;
  const int value = digits ? std::atoi(std::string(text).c_str()) : 0;
  if (value < 1) {
    *problem = "bad first label '" + std::string(text) + "', not a label number from 1";
    return std::nullopt;
  }
  return value;
}

std::optional<std::string_view> SheetPaper(const LabelSheet& sheet) {
  // Less than a point of difference is rounding: A4 is about 595.28 by 841.89 points, so a 595 by
  // 842 page matches. A page on its side does not.
  auto near = [](double a, double b) { return std::abs(a - b) < 1; };
  if (near(sheet.page_width, 612) && near(sheet.page_height, 792)) return "letter";
  if (near(sheet.page_width, 210 * kPointsPerMm) && near(sheet.page_height, 297 * kPointsPerMm)) return "a4";
  return std::nullopt;
}

// SheetFeed would quietly clamp such a number to the last label; here the user is told.
std::string CheckSheetPrinting(const SheetPrinting& printing) {
  const int count = printing.sheet.Count();
  if (printing.first_label > count)
    return "--first-label " + std::to_string(printing.first_label) + " is past the last label of sheet " +
           printing.sheet.Name() + ", which has " + std::to_string(count);
  return "";
}

}  // namespace orvanel::pc
