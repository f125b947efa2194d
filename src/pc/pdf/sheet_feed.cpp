/*
 * Splits one stream of printed bytes into pages of paper and sheets of labels. Begin picks where
 * the bytes after it go: straight to the PaperFeed, or into a line that is cut up among the row's
 * labels at its line feed. Labels wait in labels_ while their sheet fills, and a later Begin moves
 * them to done_. Pages shows what there is so far, TakeDone hands finished pages over, and
 * FitLabel works out the type for one label.
 */
#include "pc/pdf/sheet_feed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace orvanel::pc {

namespace {

constexpr double kMostSize = 12;
constexpr double kLeastSize = 6;
constexpr double kMostPitch = kLinePitch;
constexpr int kTabStop = 8;

// A text of nothing but blanks becomes empty: npos + 1 is 0.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

LabelSheet::Corner SheetPrinting::Corner(int n) const {
  const LabelSheet::Corner at = sheet.LabelCorner(n);
  return {offset_x + at.x * scale_x, offset_y + at.y * scale_y};
}

// On a sheet of 30, first label 5 is slot 4, and 35 is clamped to slot 29.
SheetFeed::SheetFeed(int lines_per_page, int labels_per_page, int first_label)
    : lines_per_page_(lines_per_page),
      labels_per_page_(std::max(labels_per_page, 0)),
      paper_(lines_per_page),
      next_slot_(labels_per_page > 0 ? std::clamp(first_label - 1, 0, labels_per_page - 1) : 0) {}

void SheetFeed::Feed(std::string_view bytes) {
  for (char byte : bytes) Feed(byte);
}

void SheetFeed::Feed(char byte) {
  if (!row_) {
    paper_.Feed(byte);
    return;
  }
  const auto c = static_cast<uint8_t>(byte);
  switch (c) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      EndLine();
      return;
    case '\b':
      if (column_ > 0) --column_;
      return;
    case '\t':
      column_ = (column_ / kTabStop + 1) * kTabStop;
      return;
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) return;
  // After a carriage return or backspace a byte replaces what stood there; after a tab the gap is
  // filled with blanks.
  const auto at = static_cast<size_t>(column_++);
  if (line_.size() <= at) line_.resize(at + 1, ' ');
  line_[at] = byte;
}

void SheetFeed::EndLine() {
  if (row_line_ < row_->lines) {
    for (int n = 0; n < row_->labels; ++n) {
      // With margin 2 and width 30, the second label takes columns 32 to 61.
      const size_t start = static_cast<size_t>(row_->margin) + static_cast<size_t>(n * row_->width);
      SheetLabel& label = labels_[row_first_ + static_cast<size_t>(n)];
      label.lines[static_cast<size_t>(row_line_)] =
          start < line_.size() ? Trimmed(line_.substr(start, static_cast<size_t>(row_->width))) : "";
    }
  }
  ++row_line_;
  // column_ stays, so a line feed without a carriage return goes on at the same column.
  line_.clear();
}

void SheetFeed::EndSheet(bool all) {
  if (labels_.empty()) return;
  // With 30 labels a page and next_slot_ at 45, slots 0 to 29 go out and 30 to 44 wait for the
  // rest of their page.
  const int before = all ? std::numeric_limits<int>::max() : next_slot_ / labels_per_page_;
  size_t taken = 0;
  for (int page_of = -1; taken < labels_.size() && labels_[taken].slot / labels_per_page_ < before; ++taken) {
    SheetLabel& label = labels_[taken];
    if (label.slot / labels_per_page_ != page_of) {
      page_of = label.slot / labels_per_page_;
      done_.push_back({true, {}, {}});
    }
    label.slot %= labels_per_page_;
    done_.back().labels.push_back(std::move(label));
  }
  labels_.erase(labels_.begin(), labels_.begin() + static_cast<std::ptrdiff_t>(taken));
  // The next sheet begins at its first label.
  if (all) next_slot_ = 0;
}

void SheetFeed::Begin(const std::optional<Printer::LabelRowShape>& row) {
  if (!row || labels_per_page_ == 0) {
    if (row_) {
      EndSheet();
      row_.reset();
    }
    return;
  }
  // A label row begins with the rows before it whole: the sheets it does
  // not reach are done.
  if (row_) EndSheet(false);
  if (!row_) {
    // The paper's pages so far are done; the paper begins again after the
    // labels, on a page of its own.
    for (const PrintedPage& page : paper_.Pages()) done_.push_back({false, page, {}});
    paper_ = PaperFeed(lines_per_page_);
  }
  row_ = *row;
  row_->lines = std::max(row_->lines, 0);
  row_->labels = std::max(row_->labels, 0);
  row_->width = std::max(row_->width, 0);
  row_->margin = std::max(row_->margin, 0);
  // Taken after EndSheet has erased labels from the front, which would shift this index.
  row_first_ = labels_.size();
  row_line_ = 0;
  line_.clear();
  column_ = 0;
  for (int n = 0; n < row_->labels; ++n)
    labels_.push_back({next_slot_++, std::vector<std::string>(static_cast<size_t>(row_->lines))});
}

std::vector<FeedPage> SheetFeed::Pages() const {
  // Finishes a copy, so that the sheet or paper being filled can go on taking bytes.
  SheetFeed rest = *this;
  rest.EndSheet();
  for (const PrintedPage& page : rest.paper_.Pages()) rest.done_.push_back({false, page, {}});
  return rest.done_;
}

std::vector<FeedPage> SheetFeed::TakeDone() {
  std::vector<FeedPage> pages = std::exchange(done_, {});
  // Paper printed after the pages done (none while labels are printed).
  for (PrintedPage& page : paper_.TakeDone()) pages.push_back({false, std::move(page), {}});
  return pages;
}

LabelFit FitLabel(const std::vector<std::string>& lines, const LabelSheet& sheet, double advance) {
  LabelFit fit;
  const double height = sheet.label_height - 2 * sheet.margin;
  const double width = sheet.label_width - 2 * sheet.margin;
  fit.pitch = lines.empty() ? kMostPitch
                            : std::min(kMostPitch, std::max(height, 0.0) / static_cast<double>(lines.size()));
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  fit.size = std::min(kMostSize, fit.pitch);
  // With advance 0.6 and 180 points of width, 40 characters give 7.5 points; 60 give 5, raised
  // below to 6.
  if (longest > 0 && advance > 0)
    fit.size = std::min(fit.size, width / (static_cast<double>(longest) * advance));
  // In hundredths of a point, down: a line that just fits still fits.
  fit.size = std::max(std::floor(fit.size * 100) / 100, kLeastSize);
  // Text may run over the right margin up to the label's edge: at 6 points, 184 points of room
  // hold 51 characters. The 1e-9 keeps a quotient just under a whole number from losing one.
  const double room = sheet.label_width - sheet.margin;
  const auto most = advance > 0
                        ? static_cast<size_t>(std::max(std::floor(room / (fit.size * advance) + 1e-9), 0.0))
                        : longest;
  for (const std::string& line : lines) {
    if (line.size() > most) fit.cut = true;
    fit.lines.push_back(line.substr(0, most));
  }
  return fit;
}

}  // namespace orvanel::pc
