/*
 * Measures the two sheets of paper at compile time and cuts a printer stream into pages of placed
 * texts. Bytes pass one by one through PaperFeed, which keeps the head's line and column and at
 * most one open text; a movement of the head ends that text, and a page left behind goes to done_.
 * Pages() copies the finished pages and the current one, while TakeDone() hands the finished ones
 * over.
 */
#include "pc/paper_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace orvanel::pc {

namespace {

constexpr double kMillimetre = kPointsPerInch / 25.4;
constexpr double kHalfInch = kPointsPerInch / 2;
constexpr int kColumns = 80;
constexpr int kTabStop = 8;

constexpr Paper Sheet(std::string_view name, double width, double height) {
  // Whole half inches that leave half an inch or more above and below.
  const int half_inches = static_cast<int>((height - 2 * kHalfInch) / kHalfInch);
  // Three lines fill a half inch. A4 is 841.89 points high: (841.89 - 72) / 36 is 21.39, cut to
  // 21, so 63 lines fill 756 points and 42.94 points stay above and below.
  const double area = half_inches * kHalfInch;
  return {name, width, height, half_inches * 3, (width - kColumns * kColumnPitch) / 2, (height - area) / 2};
}

constexpr std::array<Paper, 2> kPapers = {
    Sheet("letter", 8.5 * kPointsPerInch, 11 * kPointsPerInch),
    Sheet("a4", 210 * kMillimetre, 297 * kMillimetre),
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<Paper> PaperNamed(std::string_view name) {
  for (const Paper& paper : kPapers) {
    if (std::equal(name.begin(), name.end(), paper.name.begin(), paper.name.end(),
                   [](char a, char b) { return Lower(a) == b; }))
      return paper;
  }
  return std::nullopt;
}

const Paper& LetterPaper() { return kPapers[0]; }

PaperFeed::PaperFeed(int lines_per_page) : lines_per_page_(std::max(lines_per_page, 1)) {}

void PaperFeed::Feed(std::string_view bytes) {
  for (char byte : bytes) Feed(byte);
}

void PaperFeed::Feed(char byte) {
  // Where char is signed, bytes from 0x80 up would otherwise compare below 0x20 and be dropped.
  const auto c = static_cast<uint8_t>(byte);
  switch (c) {
    case '\r':
      EndText();
      column_ = 0;
      return;
    case '\n':
      EndText();
      page_moved_ = true;
      // NextPage clears page_moved_, so a page just entered is not reported until something prints
      // or moves on it.
      if (++line_ >= lines_per_page_) NextPage();
      return;
    case '\f':
      EndText();
      NextPage();
      column_ = 0;
      return;
    case '\b':
      EndText();
      if (column_ > 0) --column_;
      return;
    case '\t':
      EndText();
      column_ = (column_ / kTabStop + 1) * kTabStop;
      return;
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) return;
  if (open_ >= 0) {
    page_.texts[static_cast<size_t>(open_)].text.push_back(byte);
  } else if (c != ' ') {
    // A text opens at its first nonblank byte; blanks before it only move the column.
    open_ = static_cast<int>(page_.texts.size());
    page_.texts.push_back({line_, column_, std::string(1, byte)});
  }
  ++column_;
}

void PaperFeed::EndText() {
  if (open_ < 0) return;
  std::string& text = page_.texts[static_cast<size_t>(open_)].text;
  text.erase(text.find_last_not_of(' ') + 1);
  open_ = -1;
}

// The open text must be ended first, as open_ indexes the texts of the page moved away here.
void PaperFeed::NextPage() {
  done_.push_back(std::move(page_));
  page_ = {};
  page_moved_ = false;
  line_ = 0;
}

std::vector<PrintedPage> PaperFeed::Pages() const {
  std::vector<PrintedPage> pages = done_;
  if (!page_.texts.empty() || page_moved_) {
    pages.push_back(page_);
    // A text still being printed has no trailing blanks either.
    if (open_ >= 0) {
      // Only the copy is trimmed: a later byte may still make these blanks inner ones.
      std::string& text = pages.back().texts[static_cast<size_t>(open_)].text;
      text.erase(text.find_last_not_of(' ') + 1);
    }
  }
  return pages;
}

std::vector<PrintedPage> PaperFeed::TakeDone() { return std::exchange(done_, {}); }

std::vector<PrintedPage> LayOutPages(std::string_view bytes, int lines_per_page) {
  PaperFeed feed(lines_per_page);
  feed.Feed(bytes);
  return feed.Pages();
}

}  // namespace orvanel::pc
