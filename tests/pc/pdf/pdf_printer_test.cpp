#include "pc/pdf/pdf_printer.h"

#include <cairo.h>
#include <gtest/gtest.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/name_record.h"
#include "pc/cp437.h"
#include "pc/pdf/cairo_calls.h"
#include "pc/pdf/label_sheets.h"
#include "printing/labels.h"

namespace orvanel::pc {
namespace {

namespace fs = std::filesystem;
namespace e = label_entry;

constexpr std::string_view kPdfToText = PDFTOTEXT;
constexpr std::string_view kPdfToPpm = PDFTOPPM;
constexpr std::string_view kPictureDir = ORVANEL_PDF_TEST_DIR;
constexpr uint8_t kReady = Printer::kSelected | Printer::kNotBusy;

constexpr double Inches(double inches) { return inches * kPointsPerInch; }
constexpr double Millimetres(double mm) { return mm * kPointsPerInch / 25.4; }

bool Missing(std::string_view tool) { return tool.empty() || tool.ends_with("NOTFOUND"); }

#define REQUIRE_POPPLER()                                                                                   \
  do {                                                                                                      \
    if (Missing(kPdfToText) || Missing(kPdfToPpm))                                                          \
      FAIL() << "pdftotext or pdftoppm was not found when the build was configured: install poppler-utils " \
                "(scripts/deps.sh does) and configure again";                                               \
  } while (false)

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The standard output of a command; nothing when it fails.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// pdftotext -layout: one text a page, its lines without trailing blanks.
std::vector<std::vector<std::string>> LayoutText(const std::string& pdf) {
  std::optional<std::string> text = Output(std::string(kPdfToText) + " -layout " + Quoted(pdf) + " -");
  std::vector<std::vector<std::string>> pages;
  if (!text) return pages;
  std::stringstream all(*text);
  std::string page_text;
  while (std::getline(all, page_text, '\f')) {
    std::vector<std::string> lines;
    std::stringstream page(page_text);
    for (std::string line; std::getline(page, line);)
      lines.push_back(line.erase(line.find_last_not_of(' ') + 1));
    pages.push_back(lines);
  }
  // The text ends with a form feed: nothing follows the last page.
  if (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// A word as pdftotext -bbox places it, in points from the page's top left.
struct Word {
  int page = 0;  // from 1
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct PageBoxes {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// The number in name="..." on the line, or 0.
double Attribute(const std::string& line, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t at = line.find(key);
  return at == std::string::npos ? 0 : std::atof(line.c_str() + at + key.size());
}

std::vector<PageBoxes> Boxes(const std::string& pdf) {
  std::optional<std::string> html = Output(std::string(kPdfToText) + " -bbox " + Quoted(pdf) + " -");
  std::vector<PageBoxes> pages;
  if (!html) return pages;
  std::stringstream lines(*html);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<page ") != std::string::npos) {
      pages.push_back({Attribute(line, "width"), Attribute(line, "height"), {}});
      continue;
    }
    const size_t open = line.find("<word ");
    const size_t text = line.find('>', open);
    const size_t close = line.find("</word>", text);
    if (open == std::string::npos || close == std::string::npos || pages.empty()) continue;
    pages.back().words.push_back({static_cast<int>(pages.size()), line.substr(text + 1, close - text - 1),
                                  Attribute(line, "xMin"), Attribute(line, "yMin"), Attribute(line, "xMax"),
                                  Attribute(line, "yMax")});
  }
  return pages;
}

// The column and line a word was printed at, and whether it stands exactly
// there.
struct Place {
  int line;
  int column;
  bool exact;
};

Place PlaceOf(const Word& word, const Paper& paper) {
  const double column = (word.x0 - paper.left) / kColumnPitch;
  // A word's box starts at the font's ascent above the base line, a little
  // above the top of its line.
  const double line = (word.y0 - paper.top) / kLinePitch;
  const int whole_column = static_cast<int>(std::lround(column));
  const int whole_line = static_cast<int>(std::lround(line));
  return {whole_line, whole_column,
          std::abs(column - whole_column) < 0.01 && std::abs(line - whole_line) < 0.2};
}

// Prints the bytes as one job of one entry.
::testing::AssertionResult PrintJob(Printer& printer, std::string_view bytes) {
  printer.BeginEntry();
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t status = printer.Status();
    if (status == kReady) status = printer.PrintByte(static_cast<uint8_t>(bytes[i]));
    if (status != kReady)
      return ::testing::AssertionFailure() << "status " << int{status} << " at byte " << i;
  }
  if (uint8_t status = printer.EndJob(); status != kReady)
    return ::testing::AssertionFailure() << "status " << int{status} << " at the end of the job";
  return ::testing::AssertionSuccess();
}

std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

NameRecord Person(const std::vector<std::string>& lines) {
  NameRecord record;
  for (size_t n = 0; n < lines.size(); ++n) record.Line(static_cast<int>(n) + 1) = lines[n];
  return record;
}

// The bytes the label printer sends for the people, rows of `across` made
// with its own row buffers, each row followed by the filler lines of its
// height.
std::string LabelBytes(const std::vector<NameRecord>& people, const std::map<int, std::string>& setup) {
  LabelSetupEntries entries;
  for (const auto& [entry, text] : setup) entries[entry] = text;
  const LabelLayout layout = LayoutOf(entries);
  std::string bytes;
  LabelRowBuffers row;
  auto send_row = [&] {
    const int lines = static_cast<int>(layout.lines.size());
    for (int position = 1; position <= lines; ++position) bytes += row.PrintLine(position, layout);
    for (int n = lines; n < layout.height; ++n) bytes += "\r\n";
    row.Clear();
  };
  for (const NameRecord& person : people) {
    row.Add(person, layout);
    if (row.count >= layout.across) send_row();
  }
  if (row.count > 0) send_row();
  return bytes;
}

std::vector<NameRecord> People(int count) {
  const std::vector<std::string> first = {"Ann Adams", "Zo\x89 \x8Fngstr\x94m", "Bob Baker",
                                          "Ren\x82 Stra\xE1\x65"};
  std::vector<NameRecord> people;
  for (int n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    people.push_back(Person({first[static_cast<size_t>(n) % first.size()] + " " + number, number + " Elm St",
                             "Apt " + number, "Springfield 402" + number}));
  }
  return people;
}

// While one lives, a file may grow to `bytes` at most: a write past that
// fails with EFBIG, as on a full disk (SIGXFSZ ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ok_ = ::getrlimit(RLIMIT_FSIZE, &old_limit_) == 0;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old_action_);
    struct rlimit small = old_limit_;
    small.rlim_cur = bytes;
    ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    ::sigaction(SIGXFSZ, &old_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  struct rlimit old_limit_ = {};
  struct sigaction old_action_ = {};
};

class PdfPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "orvanel-pdf-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir_ = name;
    std::string problem;
    cairo_ = LoadCairo(PdfPrinter::kCairoLibrary, &problem);
    ASSERT_NE(cairo_, nullptr) << problem;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
  // The names in the directory.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
  std::shared_ptr<const CairoCalls> cairo_;
};

// The printer is made only with a cairo library that has every call it
// makes; otherwise it says why, naming what is missing, and leaves the
// target alone.
TEST_F(PdfPrinterTest, OpenNeedsAWholeCairoLibrary) {
  struct Case {
    const char* library;
    bool made;
    std::vector<std::string> told;  // each in the reason
  };
  const Case cases[] = {
      {PdfPrinter::kCairoLibrary, true, {}},
      {"libcairo-orvanel-missing.so.2", false,
       {"PDF printing needs the cairo library, which cannot be loaded", "libcairo-orvanel-missing.so.2"}},
      // A library that loads but is no cairo, as a cairo too old would be.
      {"libc.so.6", false, {"needs a newer cairo library", "libc.so.6 has no cairo_create"}},
  };
  const std::string pdf = Path("out.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    std::string problem;
    std::unique_ptr<PdfPrinter> printer = PdfPrinter::Open(pdf, LetterPaper(), &problem, c.library);
    ASSERT_EQ(printer != nullptr, c.made) << problem;
    for (const std::string& part : c.told) EXPECT_NE(problem.find(part), std::string::npos) << problem;
    if (printer) {
      EXPECT_TRUE(PrintJob(*printer, "Made\r\n"));
      EXPECT_EQ(Files(), std::vector<std::string>{"out.pdf"});
      fs::remove(pdf);
    } else {
      EXPECT_EQ(Files(), std::vector<std::string>{});
    }
  }
}

// Label set-ups on common sheets of labels: every word of every label
// falls inside the label it is meant for, on the first page and on the
// next, which a full page of rows leaves in step.
TEST_F(PdfPrinterTest, LabelSetUpsFitTheirSheets) {
  REQUIRE_POPPLER();
  // A sheet's labels in points: the first one's edge, from one to the next,
  // and its size.
  struct Span {
    double first, pitch, size;
  };
  struct Sheet {
    const char* what;
    const char* paper;
    std::map<int, std::string> setup;
    Span across;
    Span down;
    int rows;     // rows on a sheet
    int longest;  // characters a line that fit on every label
  };
  // One sheet a row.
  // clang-format off
  const Sheet sheets[] = {
      {"letter, 3 across, 2 5/8 x 1 inch, 30 a sheet", "letter",
       {{e::kLines, "01234"}, {e::kHeight, "6"}, {e::kAcross, "3"}, {e::kWidth, "28"}, {e::kMargin, "1"}},
       {Inches(0.1875), Inches(2.75), Inches(2.625)}, {Inches(0.5), Inches(1), Inches(1)}, 10, 23},
      {"letter, 2 across, 4 x 1 inch, 20 a sheet", "letter",
       {{e::kLines, "01234"}, {e::kHeight, "6"}, {e::kAcross, "2"}, {e::kWidth, "42"}, {e::kMargin, "1"}},
       {Inches(0.15625), Inches(4.1875), Inches(4)}, {Inches(0.5), Inches(1), Inches(1)}, 10, 37},
      {"letter, 2 across, 4 x 2 inch, 10 a sheet", "letter",
       {{e::kLines, "0001234"}, {e::kHeight, "12"}, {e::kAcross, "2"}, {e::kWidth, "42"}, {e::kMargin, "1"}},
       {Inches(0.15625), Inches(4.1875), Inches(4)}, {Inches(0.5), Inches(2), Inches(2)}, 5, 37},
      {"A4, 3 across, 63.5 x 38.1 mm, 21 a sheet", "a4",
       {{e::kLines, "001234"}, {e::kHeight, "9"}, {e::kAcross, "3"}, {e::kWidth, "26"}, {e::kMargin, "3"}},
       {Millimetres(7.21), Millimetres(66.04), Millimetres(63.5)},
       {Millimetres(15.15), Millimetres(38.1), Millimetres(38.1)}, 7, 23},
      {"A4, 2 across, 99.1 x 38.1 mm, 14 a sheet", "a4",
       {{e::kLines, "001234"}, {e::kHeight, "9"}, {e::kAcross, "2"}, {e::kWidth, "40"}, {e::kMargin, "2"}},
       {Millimetres(4.65), Millimetres(101.6), Millimetres(99.1)},
       {Millimetres(15.15), Millimetres(38.1), Millimetres(38.1)}, 7, 37},
  };
  // clang-format on
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.what);
    const Paper paper = *PaperNamed(sheet.paper);
    const int across = std::stoi(sheet.setup.at(e::kAcross));
    const int per_page = across * sheet.rows;
    std::vector<NameRecord> people = People(per_page + across);
    // The rightmost label has the least room.
    people[static_cast<size_t>(across - 1)].Line(4) = std::string(static_cast<size_t>(sheet.longest), 'M');
    const std::string pdf = Path(std::string(sheet.paper) + ".pdf");
    {
      PdfPrinter printer(pdf, paper, cairo_);
      ASSERT_TRUE(PrintJob(printer, LabelBytes(people, sheet.setup)));
    }
    const std::vector<PageBoxes> pages = Boxes(pdf);
    ASSERT_EQ(pages.size(), 2u);
    // The words found on each label, top to bottom and left to right.
    std::vector<std::vector<const Word*>> on_label(people.size());
    for (const PageBoxes& page : pages) {
      EXPECT_NEAR(page.width, paper.width, 0.01);
      EXPECT_NEAR(page.height, paper.height, 0.01);
      for (const Word& word : page.words) {
        SCOPED_TRACE("\"" + word.text + "\" on page " + std::to_string(word.page));
        const int column = static_cast<int>(std::floor((word.x0 - sheet.across.first) / sheet.across.pitch));
        const int row = static_cast<int>(std::floor((word.y0 - sheet.down.first) / sheet.down.pitch));
        ASSERT_TRUE(column >= 0 && column < across && row >= 0 && row < sheet.rows) << "off the labels";
        const double label_x = sheet.across.first + column * sheet.across.pitch;
        const double label_y = sheet.down.first + row * sheet.down.pitch;
        EXPECT_GE(word.x0, label_x);
        EXPECT_LE(word.x1, label_x + sheet.across.size);
        EXPECT_GE(word.y0, label_y);
        EXPECT_LE(word.y1, label_y + sheet.down.size);
        const size_t person = static_cast<size_t>((word.page - 1) * per_page + row * across + column);
        ASSERT_LT(person, people.size()) << "a label too many";
        on_label[person].push_back(&word);
      }
    }
    for (size_t person = 0; person < people.size(); ++person) {
      SCOPED_TRACE("person " + std::to_string(person + 1));
      std::vector<const Word*>& words = on_label[person];
      std::sort(words.begin(), words.end(), [](const Word* a, const Word* b) {
        return std::abs(a->y0 - b->y0) > 1 ? a->y0 < b->y0 : a->x0 < b->x0;
      });
      std::string found, wanted;
      for (const Word* word : words) found += (found.empty() ? "" : " ") + word->text;
      for (int line = 1; line <= 4; ++line) wanted += (line > 1 ? " " : "") + Utf8(people[person].Line(line));
      EXPECT_EQ(found, wanted);
    }
  }
}

// The text of a two-page letter with a form feed between the pages, as
// pdftotext reads it back: every character as it is in code page 437, each
// line on its own line, blank lines kept; and where each line stands.
TEST_F(PdfPrinterTest, LetterAcrossAFormFeed) {
  REQUIRE_POPPLER();
  const std::string margin(5, ' ');
  const std::string letter =
      margin + "Zo\x89 \x8Fngstr\x94m\r\n" + margin + "Stra\xE1\x65 5\r\n\r\n" + margin +
      "Dear Zo\x89,\r\n\r\n" + margin + "\xC9\xCD\xCD\xCD\xBB Your caf\x82 order\r\n" + margin +
      "\xC8\xCD\xCD\xCD\xBC is ready.\r\n\f" + margin + "Ren\x82 Dupont\r\n" + margin + "   indented\r\n";
  const std::string pdf = Path("letter.pdf");
  const Paper paper = *PaperNamed("a4");
  {
    PdfPrinter printer(pdf, paper, cairo_);
    ASSERT_TRUE(PrintJob(printer, letter));
  }
  const std::vector<std::vector<std::string>> text = LayoutText(pdf);
  ASSERT_EQ(text.size(), 2u);
  // pdftotext puts the leftmost text of a page at its first column.
  const std::vector<std::string> page1 = {
      "Zoë Ångström", "Straße 5", "", "Dear Zoë,", "", "╔═══╗ Your café order", "╚═══╝ is ready.",
  };
  const std::vector<std::string> page2 = {"René Dupont", "   indented"};
  EXPECT_EQ(text[0], page1);
  EXPECT_EQ(text[1], page2);

  struct Expected {
    int page;
    const char* word;
    int line;
    int column;
  };
  const Expected places[] = {
      {1, "Zoë", 0, 5},  {1, "Ångström", 0, 9}, {1, "Straße", 1, 5},
      {1, "Dear", 3, 5}, {1, "╔═══╗", 5, 5},    {1, "café", 5, 16},
      {1, "is", 6, 11},  {2, "René", 0, 5},     {2, "indented", 1, 8},
  };
  const std::vector<PageBoxes> pages = Boxes(pdf);
  ASSERT_EQ(pages.size(), 2u);
  for (const Expected& want : places) {
    SCOPED_TRACE(want.word);
    const std::vector<Word>& words = pages[static_cast<size_t>(want.page - 1)].words;
    auto found = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == want.word; });
    ASSERT_NE(found, words.end());
    const Place place = PlaceOf(*found, paper);
    EXPECT_EQ(place.line, want.line);
    EXPECT_EQ(place.column, want.column);
    EXPECT_TRUE(place.exact) << "at " << found->x0 << ", " << found->y0;
  }
}

// Reads a PNG into grey levels, one a pixel; empty when it cannot.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<int> grey;
};

Picture ReadPicture(const std::string& path) {
  Picture picture;
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (format == CAIRO_FORMAT_A8) {
          picture.grey.push_back(255 - data[y * stride + x]);
          continue;
        }
        uint32_t pixel;
        std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        picture.grey.push_back((r * 30 + g * 59 + b * 11) / 100);
      }
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

// Renders the first page of pdf (into rendered.png) at 50 dots an inch and
// holds it against the picture stored at `stored`: the same size, the
// stored one inked in more than least_inked pixels, at most one pixel in a
// thousand clearly different. ORVANEL_STORE_PICTURES=1 stores the rendering
// in place of the stored picture (to look at and commit after a deliberate
// change) and skips the test. The rendering's size goes to *got_size.
void ExpectFirstPageAsStored(const std::string& pdf, const std::string& rendered, const std::string& stored,
                             int least_inked, std::pair<int, int>* got_size = nullptr) {
  ASSERT_TRUE(Output(std::string(kPdfToPpm) + " -png -r 50 -f 1 -l 1 -singlefile " + Quoted(pdf) + " " +
                     Quoted(rendered)));
  if (const char* store = std::getenv("ORVANEL_STORE_PICTURES");
      store != nullptr && std::string(store) == "1") {
    fs::copy_file(rendered + ".png", stored, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "stored " << stored;
  }
  const Picture want = ReadPicture(stored);
  const Picture got = ReadPicture(rendered + ".png");
  ASSERT_GT(want.width, 0) << "no stored picture " << stored;
  if (got_size != nullptr) *got_size = {got.width, got.height};
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  int inked = 0, differing = 0;
  for (size_t i = 0; i < got.grey.size(); ++i) {
    if (want.grey[i] < 128) ++inked;
    if (std::abs(got.grey[i] - want.grey[i]) > 64) ++differing;
  }
  EXPECT_GT(inked, least_inked);
  EXPECT_LE(differing, static_cast<int>(got.grey.size()) / 1000) << differing << " pixels differ";
}

// The first page of the three-across labels as a picture at 50 dots an
// inch, against the stored one: the same but for smoothing of the glyph
// edges.
TEST_F(PdfPrinterTest, LabelsPageLooksAsStored) {
  REQUIRE_POPPLER();
  const std::string pdf = Path("labels.pdf");
  {
    PdfPrinter printer(pdf, LetterPaper(), cairo_);
    std::vector<NameRecord> people = People(9);
    people[4].Line(2) = "\xDA\xC4\xC4\xBF \xB0\xB1\xB2\xDB";  // lines and shades
    people[4].Line(3) = "\xC0\xC4\xC4\xD9 \xE0\xE1\xE3\xE4";
    ASSERT_TRUE(PrintJob(printer, LabelBytes(people, {{e::kLines, "01234"},
                                                      {e::kHeight, "6"},
                                                      {e::kAcross, "3"},
                                                      {e::kWidth, "28"},
                                                      {e::kMargin, "1"}})));
  }
  // The stored page has text on it, and a word one column off would change
  // some hundreds of pixels.
  std::pair<int, int> size;
  ExpectFirstPageAsStored(pdf, Path("page"), std::string(kPictureDir) + "/labels_page.png", 1000, &size);
  if (!IsSkipped() && !HasFatalFailure()) {
    EXPECT_EQ(size, std::make_pair(425, 550));  // 8.5 x 11 inches at 50 dots an inch
  }
}

// Every end of a job writes the file whole, holding all that was printed
// since the printer was made, on paper that goes on where the last job
// left it; the first replaces a file from an earlier run, and a job that
// printed nothing leaves the file alone. Nothing else is left beside it.
TEST_F(PdfPrinterTest, EachJobWritesTheWholeFile) {
  REQUIRE_POPPLER();
  const std::string pdf = Path("out.pdf");
  { std::ofstream(pdf) << "from an earlier run"; }
  const Paper paper = LetterPaper();
  auto page_texts = [&] { return LayoutText(pdf); };
  {
    PdfPrinter printer(pdf, paper, cairo_);
    EXPECT_EQ(FileBytes(pdf), "from an earlier run");  // nothing printed yet
    ASSERT_TRUE(PrintJob(printer, "First job\r\n"));
    EXPECT_EQ(page_texts(), (std::vector<std::vector<std::string>>{{"First job"}}));
    EXPECT_EQ(Files(), std::vector<std::string>{"out.pdf"});

    ASSERT_TRUE(PrintJob(printer, "Second job\r\n\fThird page"));
    EXPECT_EQ(page_texts(),
              (std::vector<std::vector<std::string>>{{"First job", "Second job"}, {"Third page"}}));

    // A job that only asked for the status.
    const std::string before = FileBytes(pdf);
    EXPECT_EQ(printer.Status(), kReady);
    printer.EndJob();
    EXPECT_EQ(FileBytes(pdf), before);
    EXPECT_EQ(Files(), std::vector<std::string>{"out.pdf"});

    // Left unfinished: written when the printer goes.
    EXPECT_EQ(printer.PrintByte(' '), kReady);
    for (char c : std::string("Last words")) printer.PrintByte(static_cast<uint8_t>(c));
  }
  EXPECT_EQ(page_texts(),
            (std::vector<std::vector<std::string>>{{"First job", "Second job"}, {"Third page Last words"}}));
  EXPECT_EQ(Files(), std::vector<std::string>{"out.pdf"});

  // The next run starts afresh.
  {
    PdfPrinter printer(pdf, paper, cairo_);
    ASSERT_TRUE(PrintJob(printer, "A new run"));
  }
  EXPECT_EQ(page_texts(), (std::vector<std::vector<std::string>>{{"A new run"}}));
}

TEST_F(PdfPrinterTest, TargetsThatCannotBeWritten) {
  {
    PdfPrinter printer(Path("missing/out.pdf"), LetterPaper(), cairo_);
    EXPECT_EQ(printer.Status(), Printer::kIoError);
    EXPECT_EQ(printer.PrintByte('A'), Printer::kIoError);
    // Asked again, it tries again.
    fs::create_directory(Path("missing"));
    EXPECT_EQ(printer.Status(), kReady);
    printer.EndJob();
  }
  EXPECT_FALSE(fs::exists(Path("missing/out.pdf")));
  fs::create_directory(Path("folder.pdf"));
  PdfPrinter printer(Path("folder.pdf"), LetterPaper(), cairo_);
  EXPECT_EQ(printer.Status(), Printer::kIoError);
  EXPECT_EQ(printer.PrintByte('A'), Printer::kIoError);
}

// Writing fails at the end of a job (the file may grow no larger than a
// few bytes): the end of the job tells of it, the old file stays whole, and
// the entry of the failed job is dropped, to be sent again: the next job
// has it once.
TEST_F(PdfPrinterTest, AFailedWriteKeepsTheOldFileAndIsToldAtTheEnd) {
  REQUIRE_POPPLER();
  const std::string pdf = Path("out.pdf");
  { std::ofstream(pdf) << "old"; }
  PdfPrinter printer(pdf, LetterPaper(), cairo_);

  const ::testing::AssertionResult printed = [&] {
    FileSizeLimit limit(100);
    return limit.ok() ? PrintJob(printer, "Too much for the disk\r\n")
                      : ::testing::AssertionFailure() << "no file size limit";
  }();
  EXPECT_FALSE(printed);
  EXPECT_STREQ(printed.message(), "status 32 at the end of the job");

  EXPECT_EQ(FileBytes(pdf), "old");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.pdf"});
  EXPECT_EQ(printer.Status(), kReady);
  ASSERT_TRUE(PrintJob(printer, "Too much for the disk\r\n"));
  ASSERT_TRUE(PrintJob(printer, "Next job"));
  EXPECT_EQ(LayoutText(pdf), (std::vector<std::vector<std::string>>{{"Too much for the disk", "Next job"}}));
}

// Lines first ... first + count - 1 of a long printout, each "Line n of
// what was printed" and a line end.
std::string NumberedLines(int first, int count) {
  std::string bytes;
  for (int n = first; n < first + count; ++n)
    bytes += "Line " + std::to_string(n) + " of what was printed\r\n";
  return bytes;
}

// Whether the PDF shows lines 1 ... lines of them, as pdftotext -layout
// shows them, on full pages of letter paper; the first that differs if not.
::testing::AssertionResult ShowsNumberedLines(const std::string& pdf, int lines) {
  const std::vector<std::vector<std::string>> pages = LayoutText(pdf);
  const auto per_page = static_cast<size_t>(LetterPaper().lines);
  int n = 0;
  for (size_t page = 0; page < pages.size(); ++page) {
    for (size_t line = 0; line < pages[page].size(); ++line) {
      ++n;
      const std::string wanted = "Line " + std::to_string(n) + " of what was printed";
      if (pages[page][line] != wanted || line >= per_page)
        return ::testing::AssertionFailure()
               << "page " << page + 1 << " line " << line + 1 << ": '" << pages[page][line] << "'";
    }
    if (pages[page].size() != per_page && page + 1 < pages.size())
      return ::testing::AssertionFailure()
             << "page " << page + 1 << " has " << pages[page].size() << " lines";
  }
  if (n != lines) return ::testing::AssertionFailure() << n << " lines";
  return ::testing::AssertionSuccess();
}

// Sends the bytes as one entry, the job left open, up to a status that is
// not ready; that status, *failed_at (when given) the byte it came at.
uint8_t SendEntry(Printer& printer, std::string_view bytes, size_t* failed_at = nullptr) {
  printer.BeginEntry();
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t status = printer.Status();
    if (status == kReady) status = printer.PrintByte(static_cast<uint8_t>(bytes[i]));
    if (status != kReady) {
      if (failed_at != nullptr) *failed_at = i;
      return status;
    }
  }
  return kReady;
}

// The bytes in use on the heap, where the C library tells them.
std::optional<size_t> HeapInUse() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  return ::mallinfo2().uordblks;
#else
  return std::nullopt;
#endif
}

// What was printed is kept out of memory, in a file that no directory
// lists: jobs of hundreds of KiB come out whole, in order, and the printer
// takes no more memory for them than for a few lines.
TEST_F(PdfPrinterTest, WhatWasPrintedIsKeptOutOfMemory) {
  REQUIRE_POPPLER();
  const std::string pdf = Path("out.pdf");
  PdfPrinter printer(pdf, LetterPaper(), cairo_);
  ASSERT_EQ(kReady, SendEntry(printer, NumberedLines(1, 1200)));
  ASSERT_EQ(printer.EndJob(), kReady);
  EXPECT_TRUE(ShowsNumberedLines(pdf, 1200));

  const std::optional<size_t> before = HeapInUse();
  // About 256 KiB in entries of a page.
  for (int first = 1201; first <= 9000; first += 60)
    ASSERT_EQ(kReady, SendEntry(printer, NumberedLines(first, 60)));
  if (before) {
    EXPECT_LT(*HeapInUse() - *before, size_t{16} << 10);
  }
  ASSERT_EQ(printer.EndJob(), kReady);
  EXPECT_TRUE(ShowsNumberedLines(pdf, 9000));
  EXPECT_EQ(Files(), std::vector<std::string>{"out.pdf"});
}

// The disk fills while the bytes are kept (the file may grow no larger than
// 20000 bytes): the byte that finds it so is out of paper, and its entry
// is dropped, so that sent again it lands once.
TEST_F(PdfPrinterTest, ADiskFullWhilePrintingDropsTheEntry) {
  REQUIRE_POPPLER();
  const std::string pdf = Path("out.pdf");
  PdfPrinter printer(pdf, LetterPaper(), cairo_);
  const std::string first = NumberedLines(1, 300), second = NumberedLines(301, 1200);
  ASSERT_LT(first.size(), 16000u);
  ASSERT_GT(first.size() + second.size(), 40000u);
  ASSERT_EQ(kReady, SendEntry(printer, first));

  size_t failed_at = 0;
  uint8_t status = kReady;
  {
    FileSizeLimit limit(20000);
    ASSERT_TRUE(limit.ok());
    status = SendEntry(printer, second, &failed_at);
  }
  EXPECT_EQ(status, Printer::kOutOfPaper);
  EXPECT_GT(failed_at, 0u);

  EXPECT_EQ(printer.Status(), kReady);
  ASSERT_EQ(kReady, SendEntry(printer, second));
  ASSERT_EQ(printer.EndJob(), kReady);
  EXPECT_TRUE(ShowsNumberedLines(pdf, 1500));
}

// --- sheets of labels -------------------------------------------------------

// The label run as the label printer sends it to a printer with a sheet:
// the set-up's height, across and width from the printer, the rest from
// `setup`, each row begun with its shape; one job.
::testing::AssertionResult PrintSheetJob(PdfPrinter& printer, const std::vector<NameRecord>& people,
                                         const std::map<int, std::string>& setup) {
  LabelSetupEntries entries;
  for (const auto& [entry, text] : setup) entries[entry] = text;
  const std::optional<Printer::LabelSheetSetUp> sheet = printer.LabelSheet();
  if (!sheet) return ::testing::AssertionFailure() << "the printer has no sheet";
  entries[e::kHeight] = std::to_string(sheet->height);
  entries[e::kAcross] = std::to_string(sheet->across);
  entries[e::kWidth] = std::to_string(sheet->width);
  const LabelLayout layout = LayoutOf(entries);
  LabelRowBuffers row;
  std::string failure;
  auto send_row = [&] {
    const int lines = static_cast<int>(layout.lines.size());
    printer.BeginLabelRow(
        {lines, layout.margin, static_cast<int>(row.buffer[0].size()) / sheet->width, sheet->width});
    std::string bytes;
    for (int position = 1; position <= lines; ++position) bytes += row.PrintLine(position, layout);
    for (int n = lines; n < layout.height; ++n) bytes += "\r\n";
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const Printer::Sent sent =
        printer.SendBytes({data, bytes.size()}, [](uint8_t status) { return status != kReady; });
    if (sent.status != 0 && failure.empty()) failure = "status " + std::to_string(sent.status);
    row.Clear();
  };
  for (const NameRecord& person : people) {
    row.Add(person, layout);
    if (row.count >= layout.across) send_row();
  }
  if (row.count > 0) send_row();
  if (!failure.empty()) return ::testing::AssertionFailure() << failure;
  if (uint8_t status = printer.EndJob(); status != kReady)
    return ::testing::AssertionFailure() << "status " << int{status} << " at the end of the job";
  return ::testing::AssertionSuccess();
}

SheetPrinting OnSheet(const std::string& name) {
  std::string problem;
  std::optional<LabelSheet> sheet = FindSheet(name, BuiltInSheets(), {}, &problem);
  EXPECT_TRUE(sheet) << problem;
  SheetPrinting printing;
  if (sheet) printing.sheet = *sheet;
  return printing;
}

// The words of each label of a sheet, from page 1, in the order read (top
// to bottom, left to right): a word is on the label whose outline holds it
// whole; one on no label is reported. The words stay in `pages`.
struct OnLabel {
  int page = 0;
  int slot = 0;
  std::vector<const Word*> words;
};

std::vector<OnLabel> WordsOnLabels(const std::vector<PageBoxes>& pages, const SheetPrinting& printing) {
  std::vector<OnLabel> labels;
  const LabelSheet& sheet = printing.sheet;
  for (const PageBoxes& page : pages) {
    for (const Word& word : page.words) {
      int slot = 0;
      for (; slot < sheet.Count(); ++slot) {
        const LabelSheet::Corner at = printing.Corner(slot);
        if (word.x0 >= at.x && word.x1 <= at.x + sheet.label_width && word.y0 >= at.y &&
            word.y1 <= at.y + sheet.label_height)
          break;
      }
      if (slot == sheet.Count()) {
        ADD_FAILURE() << "\"" << word.text << "\" on page " << word.page << " at " << word.x0 << ", "
                      << word.y0 << " is on no label";
        continue;
      }
      auto found = std::find_if(labels.begin(), labels.end(),
                                [&](const OnLabel& l) { return l.page == word.page && l.slot == slot; });
      if (found == labels.end()) found = labels.insert(labels.end(), {word.page, slot, {}});
      found->words.push_back(&word);
    }
  }
  std::sort(labels.begin(), labels.end(), [](const OnLabel& a, const OnLabel& b) {
    return a.page != b.page ? a.page < b.page : a.slot < b.slot;
  });
  for (OnLabel& label : labels)
    std::sort(label.words.begin(), label.words.end(), [](const Word* a, const Word* b) {
      return std::abs(a->y0 - b->y0) > 1 ? a->y0 < b->y0 : a->x0 < b->x0;
    });
  return labels;
}

std::string Joined(const std::vector<const Word*>& words) {
  std::string text;
  for (const Word* word : words) text += (text.empty() ? "" : " ") + word->text;
  return text;
}

std::string Wanted(const NameRecord& person) {
  std::string text;
  for (int line = 1; line <= 4; ++line)
    if (!person.Line(line).empty()) text += (text.empty() ? "" : " ") + Utf8(person.Line(line));
  return text;
}

constexpr double kWithin = Millimetres(0.2);

// Every built-in sheet: a sheet's worth of labels and a row more, read
// back. Each page has the sheet's size; each label's text is inside its
// label, beginning at its inner margin corner, and the labels follow one
// another across and down; the second page begins at the first label
// again. MARGIN OFFSET moves nothing on a sheet.
TEST_F(PdfPrinterTest, SheetLabelsLandInsideTheirLabels) {
  REQUIRE_POPPLER();
  for (const LabelSheet& sheet : BuiltInSheets()) {
    SCOPED_TRACE(sheet.Name());
    SheetPrinting printing = OnSheet(sheet.part);
    const int across = sheet.layouts[0].across;
    const std::vector<NameRecord> people = People(sheet.Count() + across);
    const std::string pdf = Path("sheet.pdf");
    {
      PdfPrinter printer(pdf, LetterPaper(), cairo_, printing);
      ASSERT_TRUE(PrintSheetJob(printer, people, {{e::kLines, "1234"}, {e::kMargin, "3"}}));
    }
    const std::vector<PageBoxes> pages = Boxes(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const PageBoxes& page : pages) {
      EXPECT_NEAR(page.width, sheet.page_width, 0.01);
      EXPECT_NEAR(page.height, sheet.page_height, 0.01);
    }
    const std::vector<OnLabel> labels = WordsOnLabels(pages, printing);
    ASSERT_EQ(labels.size(), people.size());
    for (size_t n = 0; n < labels.size(); ++n) {
      SCOPED_TRACE("label " + std::to_string(n + 1));
      const OnLabel& label = labels[n];
      const int count = sheet.Count();
      EXPECT_EQ(label.page, static_cast<int>(n) / count + 1);
      EXPECT_EQ(label.slot, static_cast<int>(n) % count);
      EXPECT_EQ(Joined(label.words), Wanted(people[n]));
      const LabelSheet::Corner at = sheet.LabelCorner(label.slot);
      EXPECT_NEAR(label.words.front()->x0, at.x + sheet.margin, kWithin);
      EXPECT_NEAR(label.words.front()->y0, at.y + sheet.margin, kWithin);
    }
  }
}

// The printer's correction and a partly used sheet move the text by what
// they say: a label's text by the offset, its place on the page scaled
// about the page's top left corner, the first label where asked.
TEST_F(PdfPrinterTest, CorrectionsMoveTheTextByWhatTheySay) {
  REQUIRE_POPPLER();
  struct Case {
    const char* what;
    int first_label;
    double offset_x, offset_y;  // mm
    double scale_x, scale_y;    // per cent
  };
  const Case cases[] = {
      {"as it stands", 1, 0, 0, 100, 100},     {"from the fifth label", 5, 0, 0, 100, 100},
      {"shifted", 1, 1.5, -2, 100, 100},       {"scaled", 1, 0, 0, 101, 99},
      {"all three", 29, -0.5, 3, 99.5, 100.5},
  };
  // 5160 as the maker measures it: the first label's corner 3/16 inch
  // from the left, half an inch from the top; 2 3/4 inches across, 1 down;
  // text 1/16 inch inside.
  const double x0 = Inches(3.0 / 16), y0 = Inches(0.5), dx = Inches(2.75), dy = Inches(1),
               inside = Inches(1.0 / 16);
  const std::vector<NameRecord> people = People(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SheetPrinting printing = OnSheet("5160");
    printing.first_label = c.first_label;
    printing.offset_x = Millimetres(c.offset_x);
    printing.offset_y = Millimetres(c.offset_y);
    printing.scale_x = c.scale_x / 100;
    printing.scale_y = c.scale_y / 100;
    const std::string pdf = Path("moved.pdf");
    {
      PdfPrinter printer(pdf, LetterPaper(), cairo_, printing);
      ASSERT_TRUE(PrintSheetJob(printer, people, {{e::kLines, "1234"}, {e::kMargin, "0"}}));
    }
    const std::vector<PageBoxes> pages = Boxes(pdf);
    const std::vector<OnLabel> labels = WordsOnLabels(pages, printing);
    ASSERT_EQ(labels.size(), people.size());
    for (size_t n = 0; n < people.size(); ++n) {
      SCOPED_TRACE("label " + std::to_string(n + 1));
      const int slot = (c.first_label - 1 + static_cast<int>(n)) % 30;
      const int page = (c.first_label - 1 + static_cast<int>(n)) / 30 + 1;
      EXPECT_EQ(labels[n].page, page);
      EXPECT_EQ(labels[n].slot, slot);
      EXPECT_EQ(Joined(labels[n].words), Wanted(people[n]));
      const double x = Millimetres(c.offset_x) + (x0 + (slot % 3) * dx) * c.scale_x / 100 + inside;
      const double y = Millimetres(c.offset_y) + (y0 + (slot / 3) * dy) * c.scale_y / 100 + inside;
      EXPECT_NEAR(labels[n].words.front()->x0, x, 0.01);
      EXPECT_NEAR(labels[n].words.front()->y0, y, 0.02);
    }
  }
}

// A line too long for a label at 12 points is drawn smaller, until it fits;
// one too long at 6 points is cut at the label's edge, and the printer
// counts the labels that had a line cut.
TEST_F(PdfPrinterTest, LongLinesShrinkAndTooLongOnesAreCut) {
  REQUIRE_POPPLER();
  const std::string thirty(30, 'M');
  struct Case {
    const char* sheet;
    double size;   // points, of the label with the long line
    size_t drawn;  // characters of it drawn
    int cut_labels;
    double beside;  // points, of the label before it: its own longest line
  };
  // 5160: 2 5/8 inches less 1/16 each side is 180 points, 30 characters at
  // 0.602 of a point's advance: 9.96 points. L7651: 38.1 mm is 108 points,
  // 99 inside, too few for 30 characters at 6 points; 103.5 to the edge
  // take 28, and 14 characters beside it fit at 11.74 points.
  const Case cases[] = {{"5160", 9.96, 30, 0, 12}, {"L7651", 6, 28, 1, 11.74}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    SheetPrinting printing = OnSheet(c.sheet);
    std::vector<NameRecord> people = People(3);
    people[1].Line(2) = thirty;
    const std::string pdf = Path("fit.pdf");
    std::shared_ptr<const int> cut_labels;
    {
      PdfPrinter printer(pdf, LetterPaper(), cairo_, printing);
      cut_labels = printer.CutLabels();
      ASSERT_TRUE(PrintSheetJob(printer, people, {{e::kLines, "12"}, {e::kMargin, "0"}}));
    }
    EXPECT_EQ(*cut_labels, c.cut_labels);
    const std::vector<PageBoxes> pages = Boxes(pdf);
    const std::vector<OnLabel> labels = WordsOnLabels(pages, printing);
    ASSERT_EQ(labels.size(), 3u);
    const std::vector<const Word*>& words = labels[1].words;
    ASSERT_EQ(words.size(), 4u) << Joined(words);
    EXPECT_EQ(words.back()->text, thirty.substr(0, c.drawn));
    // A word's box is as high as the font's ascent and descent, 1.163 of
    // its size.
    EXPECT_NEAR(words.back()->y1 - words.back()->y0, c.size * 1.163, 0.02);
    EXPECT_LE(words.back()->x1, printing.Corner(1).x + printing.sheet.label_width);
    // The label beside it keeps its size.
    EXPECT_NEAR(labels[0].words.front()->y1 - labels[0].words.front()->y0, c.beside * 1.163, 0.02);
  }
}

// Labels among other printing: a letter before them and a listing after
// them keep the paper's size and its lines, each on pages of their own; the
// labels' page has the sheet's size.
TEST_F(PdfPrinterTest, SheetPagesAmongPagesOfPaper) {
  REQUIRE_POPPLER();
  const std::string pdf = Path("mixed.pdf");
  SheetPrinting printing = OnSheet("L7651");
  {
    PdfPrinter printer(pdf, LetterPaper(), cairo_, printing);
    ASSERT_TRUE(PrintJob(printer, "Dear Ann,\r\n"));
    ASSERT_TRUE(PrintSheetJob(printer, People(2), {{e::kLines, "1"}, {e::kMargin, "0"}}));
    ASSERT_TRUE(PrintJob(printer, "     A listing\r\n"));
  }
  const std::vector<PageBoxes> pages = Boxes(pdf);
  ASSERT_EQ(pages.size(), 3u);
  const double sizes[][2] = {{612, 792}, {printing.sheet.page_width, printing.sheet.page_height}, {612, 792}};
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE("page " + std::to_string(n + 1));
    EXPECT_NEAR(pages[n].width, sizes[n][0], 0.01);
    EXPECT_NEAR(pages[n].height, sizes[n][1], 0.01);
    ASSERT_FALSE(pages[n].words.empty());
  }
  EXPECT_EQ(pages[0].words.front().text, "Dear");
  EXPECT_EQ(PlaceOf(pages[0].words.front(), LetterPaper()).column, 0);
  EXPECT_EQ(pages[2].words.front().text, "A");
  const Place listing = PlaceOf(pages[2].words.front(), LetterPaper());
  EXPECT_EQ(listing.line, 0);
  EXPECT_EQ(listing.column, 5);
  EXPECT_TRUE(listing.exact);
  const std::vector<PageBoxes> sheet_page = {pages[1]};
  const std::vector<OnLabel> labels = WordsOnLabels(sheet_page, printing);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(Joined(labels[1].words), Utf8(People(2)[1].Line(1)));
}

// A row that the end of its job failed to write is sent again: it lands on
// the labels it had, once, and so does the next one that fails.
TEST_F(PdfPrinterTest, ARowSentAgainAfterAFailedWriteLandsOnce) {
  REQUIRE_POPPLER();
  const std::string pdf = Path("out.pdf");
  SheetPrinting printing = OnSheet("5160");
  PdfPrinter printer(pdf, LetterPaper(), cairo_, printing);
  const std::vector<NameRecord> people = People(4);
  const std::map<int, std::string> setup = {{e::kLines, "1"}, {e::kMargin, "0"}};
  auto print_on_a_full_disk = [&](const NameRecord& person) {
    FileSizeLimit limit(100);
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(PrintSheetJob(printer, {person}, setup));
  };
  ASSERT_TRUE(PrintSheetJob(printer, {people[0]}, setup));
  for (size_t n : {1u, 2u}) {
    print_on_a_full_disk(people[n]);
    ASSERT_TRUE(PrintSheetJob(printer, {people[n]}, setup));
  }
  ASSERT_TRUE(PrintSheetJob(printer, {people[3]}, setup));
  const std::vector<PageBoxes> pages = Boxes(pdf);
  const std::vector<OnLabel> labels = WordsOnLabels(pages, printing);
  ASSERT_EQ(labels.size(), 4u);
  for (size_t n = 0; n < 4; ++n) {
    EXPECT_EQ(labels[n].slot, static_cast<int>(n));
    EXPECT_EQ(Joined(labels[n].words), Utf8(people[n].Line(1)));
  }
}

// The alignment page: every label's outline, and its number in its top
// right corner, on a sheet begun at its fourth label; as a picture at 50
// dots an inch against the stored one (which the README shows).
// ORVANEL_STORE_PICTURES=1 stores the rendering in its place.
TEST_F(PdfPrinterTest, OutlinePageLooksAsStored) {
  REQUIRE_POPPLER();
  SheetPrinting printing = OnSheet("5160");
  printing.outline = true;
  printing.first_label = 4;
  const std::string pdf = Path("outline.pdf");
  {
    PdfPrinter printer(pdf, LetterPaper(), cairo_, printing);
    std::vector<NameRecord> people = People(8);
    people[2].Line(2) = std::string(30, 'W');
    ASSERT_TRUE(PrintSheetJob(printer, people, {{e::kLines, "1234"}, {e::kMargin, "0"}}));
  }
  // The numbers: each at its label's top right, above its text.
  const std::vector<PageBoxes> pages = Boxes(pdf);
  ASSERT_EQ(pages.size(), 1u);
  for (int slot = 0; slot < 30; ++slot) {
    SCOPED_TRACE("label " + std::to_string(slot + 1));
    const LabelSheet::Corner at = printing.Corner(slot);
    const std::string number = std::to_string(slot + 1);
    auto found = std::find_if(pages[0].words.begin(), pages[0].words.end(), [&](const Word& w) {
      return w.text == number && w.x0 > at.x + printing.sheet.label_width / 2 && w.y0 >= at.y &&
             w.y1 < at.y + 12;
    });
    ASSERT_NE(found, pages[0].words.end());
    EXPECT_LE(found->x1, at.x + printing.sheet.label_width);
    EXPECT_LT(found->y1 - found->y0, 6.5);  // small
  }

  // The outlines alone ink thousands of pixels; a label's text a millimetre
  // off changes hundreds.
  ExpectFirstPageAsStored(pdf, Path("page"), std::string(kPictureDir) + "/../../../doc/sheet_page.png", 2000);
}

}  // namespace
}  // namespace orvanel::pc
