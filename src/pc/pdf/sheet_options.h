#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pc/pdf/sheet_feed.h"

namespace orvanel::pc {

// The command-line options of label sheets, each read from the option's
// text: the value, or nothing and one line saying why in *problem.

// --sheet NAME: a built-in sheet, or one of the label-template files in
// `template_dir` (kTemplateDir but in a test).
std::optional<LabelSheet> SheetOption(std::string_view text, const std::string& template_dir,
                                      std::string* problem);
// --sheet list: the list of every sheet known.
std::string SheetListOption(const std::string& template_dir);
// --sheet-offset X,Y: millimetres, either may be negative; as points.
std::optional<std::pair<double, double>> SheetOffsetOption(std::string_view text, std::string* problem);
// --sheet-scale SX,SY: per cent; as factors.
std::optional<std::pair<double, double>> SheetScaleOption(std::string_view text, std::string* problem);
// --first-label N: from 1; whether the sheet has a label N is for
// CheckSheetPrinting.
std::optional<int> FirstLabelOption(std::string_view text, std::string* problem);

// The paper (PaperNamed) of the sheet's page, for what is printed beside
// its labels when no --page is given: "letter" or "a4"; nothing for a page
// of another size.
std::optional<std::string_view> SheetPaper(const LabelSheet& sheet);

// What is wrong with the sheet options taken together (a first label past
// the sheet's last); empty when nothing is.
std::string CheckSheetPrinting(const SheetPrinting& printing);

}  // namespace orvanel::pc
