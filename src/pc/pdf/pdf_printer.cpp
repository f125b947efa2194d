#include "pc/pdf/pdf_printer.h"

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "pc/cp437.h"
#include "pc/pdf/cairo_calls.h"

// The font library behind cairo keeps what it has found until the process
// ends, by design; the leak check of a sanitizer build is told so. Outside
// such a build nothing calls this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Nor does the check list the suppressions it used: a run that prints a
// PDF says on its error output only what the program says there.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace orvanel::pc {

namespace {

constexpr const char* kFont = "DejaVu Sans Mono";
// Pica, as on a typewriter: at 12 points the font's own advance is within
// a third of a percent of the 7.2-point column; the font is drawn that
// much narrower (PrinterFont), 12 points high, so that each character
// stands on its column exactly.
constexpr double kFontSize = 12;
// From the top of a line to the base line: capitals sit in the middle of
// the line, and the lines of box characters meet those of the next line.
constexpr double kBaseLine = 10;

// An outline on plain paper: thin enough not to hide where a label's text
// is, and its number small in its top right corner.
constexpr double kOutlineWidth = 0.3;
constexpr double kNumberSize = 5;
// Where nothing asks otherwise, a label row's height is what the grid gives
// it, held within what LABEL HEIGHT takes.
constexpr int kLeastRowLines = 3, kMostRowLines = 18;
// Every line of a name whole: the fit rule makes it fit its label.
constexpr int kSheetLabelWidth = 30;

int RowLines(const LabelSheet& sheet) {
  const double pitch =
      !sheet.layouts.empty() && sheet.layouts[0].dy > 0 ? sheet.layouts[0].dy : sheet.label_height;
  return std::clamp(static_cast<int>(std::lround(pitch / kLinePitch)), kLeastRowLines, kMostRowLines);
}

SheetFeed NewFeed(const Paper& paper, const std::optional<SheetPrinting>& sheet) {
  return sheet ? SheetFeed(paper.lines, sheet->sheet.Count(), sheet->first_label)
               : SheetFeed(paper.lines, 0, 1);
}

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  char* cwd = ::getcwd(nullptr, 0);
  if (cwd == nullptr) return path;
  std::string absolute = std::string(cwd) + "/" + path;
  std::free(cwd);
  return absolute;
}

uint8_t StatusFromErrno(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG ? Printer::kOutOfPaper : Printer::kIoError;
}

// The file as cairo writes it, in pieces of up to 16 KiB: cairo hands over
// a few bytes at a time.
class FileSink {
 public:
  explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kPiece); }

  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<FileSink*>(closure);
    if (sink->error_ != 0) return CAIRO_STATUS_WRITE_ERROR;
    while (length > 0) {
      const size_t take = std::min<size_t>(length, kPiece - sink->buffer_.size());
      sink->buffer_.insert(sink->buffer_.end(), data, data + take);
      data += take;
      length -= static_cast<unsigned int>(take);
      if (sink->buffer_.size() == kPiece && !sink->Flush()) return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  // Writes what is held; false, the error kept, where that fails.
  bool Flush() {
    const char* data = buffer_.data();
    size_t length = buffer_.size();
    while (length > 0 && error_ == 0) {
      ssize_t written = ::write(fd_, data, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? errno : EIO;
        break;
      }
      data += written;
      length -= static_cast<size_t>(written);
    }
    buffer_.clear();
    return error_ == 0;
  }

  int error() const { return error_; }

 private:
  static constexpr size_t kPiece = 16 * 1024;
  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

// The printer's characters in its font, each found once a file: a byte's
// UTF-8 and its glyphs, placed from the left of its column, and one text
// at a time drawn as one run of glyphs with each character on its column.
class PrinterFont {
 public:
  explicit PrinterFont(const CairoCalls& cairo) : cairo_(cairo) {}

  // Makes the printer's font the context's (a page of labels on a sheet in
  // between sets other sizes). The font is kFontSize high and as wide as
  // gives it an advance of one column: the file then holds each text as
  // one string of glyphs whose own advances put them on their columns,
  // with nothing to correct between them.
  void Select(cairo_t* cr) {
    if (!matrix_) {
      cairo_.set_font_size(cr, kFontSize);
      const double advance = Advance(cairo_.get_scaled_font(cr));
      matrix_ =
          cairo_matrix_t{advance > 0 ? kFontSize * kColumnPitch / advance : kFontSize, 0, 0, kFontSize, 0, 0};
    }
    cairo_.set_font_matrix(cr, &*matrix_);
    font_ = cairo_.get_scaled_font(cr);
  }

  void Draw(cairo_t* cr, const PrintedText& text, const Paper& paper) {
    const double x = paper.left + text.column * kColumnPitch;
    const double y = paper.top + text.line * kLinePitch + kBaseLine;
    utf8_.clear();
    glyphs_.clear();
    clusters_.clear();
    for (size_t n = 0; n < text.text.size(); ++n) {
      const Character& c = Of(static_cast<uint8_t>(text.text[n]));
      const double left = x + static_cast<double>(n) * kColumnPitch;
      for (const cairo_glyph_t& glyph : c.glyphs) glyphs_.push_back({glyph.index, left + glyph.x, y});
      utf8_ += c.utf8;
      clusters_.push_back({static_cast<int>(c.utf8.size()), static_cast<int>(c.glyphs.size())});
    }
    cairo_.show_text_glyphs(cr, utf8_.data(), static_cast<int>(utf8_.size()), glyphs_.data(),
                            static_cast<int>(glyphs_.size()), clusters_.data(),
                            static_cast<int>(clusters_.size()), cairo_text_cluster_flags_t{});
  }

 private:
  struct Character {
    bool found = false;
    std::string utf8;
    std::vector<cairo_glyph_t> glyphs;  // x from the column's left, y 0
  };

  const Character& Of(uint8_t byte) {
    Character& c = characters_[byte];
    if (c.found) return c;
    c.found = true;
    c.utf8 = Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_.scaled_font_text_to_glyphs(font_, 0, 0, c.utf8.data(), static_cast<int>(c.utf8.size()),
                                          &glyphs, &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS)
      c.glyphs.assign(glyphs, glyphs + count);
    cairo_.glyph_free(glyphs);
    return c;
  }

  // The font's advance from one character to the next; 0 where it cannot
  // be found.
  double Advance(cairo_scaled_font_t* font) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    double advance = 0;
    if (cairo_.scaled_font_text_to_glyphs(font, 0, 0, "MM", 2, &glyphs, &count, nullptr, nullptr, nullptr) ==
            CAIRO_STATUS_SUCCESS &&
        count == 2)
      advance = glyphs[1].x - glyphs[0].x;
    cairo_.glyph_free(glyphs);
    return advance;
  }

  const CairoCalls& cairo_;
  std::optional<cairo_matrix_t> matrix_;
  cairo_scaled_font_t* font_ = nullptr;
  std::array<Character, 256> characters_;
  std::string utf8_;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;
};

}  // namespace

std::unique_ptr<PdfPrinter> PdfPrinter::Open(std::string path, const Paper& paper, std::string* problem,
                                             const char* library, std::optional<SheetPrinting> sheet) {
  std::shared_ptr<const CairoCalls> cairo = LoadCairo(library, problem);
  if (!cairo) return nullptr;
  return std::make_unique<PdfPrinter>(std::move(path), paper, std::move(cairo), std::move(sheet));
}

PdfPrinter::PdfPrinter(std::string path, const Paper& paper, std::shared_ptr<const CairoCalls> cairo,
                       std::optional<SheetPrinting> sheet)
    : cairo_(std::move(cairo)),
      path_(AbsolutePath(path)),
      paper_(paper),
      sheet_(std::move(sheet)),
      printed_(path_.substr(0, path_.rfind('/') + 1)) {}

PdfPrinter::~PdfPrinter() {
  if (unwritten_ && BeginJob() == 0) EndJob();
  DropNewFile();
}

uint8_t PdfPrinter::Status() {
  int error = BeginJob();
  return error == 0 ? kReady : StatusFromErrno(error);
}

uint8_t PdfPrinter::PrintByte(uint8_t byte) {
  uint8_t status = Status();
  if (status != kReady) return status;
  if (int error = printed_.Add(byte)) {
    DropEntry();
    return StatusFromErrno(error);
  }
  unwritten_ = true;
  return kReady;
}

void PdfPrinter::BeginEntry() { Begin(std::nullopt); }

void PdfPrinter::BeginLabelRow(const LabelRowShape& row) {
  if (!sheet_) {
    Begin(std::nullopt);
    return;
  }
  Begin(row);
}

void PdfPrinter::Begin(const std::optional<LabelRowShape>& row) {
  entry_bytes_ = printed_.size();
  entry_begun_ = begun_.size();
  if (!row) {
    begun_.push_back({printed_.size(), -1});
    return;
  }
  const LabelRowShape* last = shapes_.empty() ? nullptr : &shapes_.back();
  if (last == nullptr || last->lines != row->lines || last->margin != row->margin ||
      last->labels != row->labels || last->width != row->width)
    shapes_.push_back(*row);
  begun_.push_back({printed_.size(), static_cast<int>(shapes_.size()) - 1});
}

void PdfPrinter::DropEntry() {
  printed_.Cut(entry_bytes_);
  begun_.resize(entry_begun_);
}

std::optional<Printer::LabelSheetSetUp> PdfPrinter::LabelSheet() const {
  if (!sheet_ || sheet_->sheet.layouts.empty()) return std::nullopt;
  return LabelSheetSetUp{RowLines(sheet_->sheet), sheet_->sheet.layouts[0].across, kSheetLabelWidth};
}

uint8_t PdfPrinter::EndJob() {
  if (fd_ < 0) return kReady;
  if (!unwritten_) {
    DropNewFile();
    return kReady;
  }
  int pages = 0, cut_labels = 0;
  int error = WriteAll(&pages, &cut_labels);
  // Bytes that moved nothing (a lone CR) make no page to write.
  if (error == 0 && pages == 0) {
    unwritten_ = false;
    DropNewFile();
    return kReady;
  }
  while (error == 0 && ::fsync(fd_) != 0)
    if (errno != EINTR) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(new_path_.c_str(), path_.c_str()) != 0) error = errno;
  if (error == 0) SyncDirectory();
  if (error != 0) ::unlink(new_path_.c_str());
  new_path_.clear();
  if (error != 0) {
    // What came before the entry is written with the next job.
    DropEntry();
    return StatusFromErrno(error);
  }
  *cut_labels_ = cut_labels;
  unwritten_ = false;
  return kReady;
}

uint8_t PdfPrinter::Flush() {
#ifdef __GLIBC__
  // The program is about to wait for a person. What it freed since the
  // last wait (a job's drawing above all: cairo's, and the pages laid out)
  // goes back to the system rather than stay with the process.
  ::malloc_trim(0);
#endif
  return kReady;
}

void PdfPrinter::SyncDirectory() {
  const std::string dir = path_.substr(0, path_.rfind('/') + 1);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int PdfPrinter::BeginJob() {
  if (fd_ >= 0) return 0;
  // The target keeps its permissions; a new one gets the usual ones.
  mode_t mode = 0;
  struct stat target;
  if (::stat(path_.c_str(), &target) == 0) {
    if (!S_ISREG(target.st_mode)) return S_ISDIR(target.st_mode) ? EISDIR : EINVAL;
    mode = target.st_mode & 07777;
  } else if (errno == ENOENT) {
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  } else {
    return errno;
  }

  const size_t slash = path_.rfind('/');
  std::string name = path_.substr(0, slash + 1) + "." + path_.substr(slash + 1) + ".XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  if (::fchmod(fd, mode) != 0) {
    int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return error;
  }
  fd_ = fd;
  new_path_ = std::move(name);
  return 0;
}

void PdfPrinter::DropNewFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(new_path_.c_str());
  fd_ = -1;
  new_path_.clear();
}

int PdfPrinter::WritePdf(const CairoCalls& cairo, int fd, const std::vector<PrintedPage>& pages,
                         const Paper& paper) {
  std::vector<FeedPage> all;
  for (const PrintedPage& page : pages) all.push_back({false, page, {}});
  int cut_labels = 0;
  return WritePdf(cairo, fd, all, paper, nullptr, &cut_labels);
}

namespace {

// A label's outline, its corners rounded as the sheet's are.
void Outline(const CairoCalls& cairo, cairo_t* cr, double x, double y, const LabelSheet& sheet) {
  const double w = sheet.label_width, h = sheet.label_height;
  const double r = std::clamp(sheet.corner, 0.0, std::min(w, h) / 2);
  constexpr double kQuarter = M_PI / 2;
  cairo.new_sub_path(cr);
  cairo.arc(cr, x + w - r, y + r, r, -kQuarter, 0);
  cairo.arc(cr, x + w - r, y + h - r, r, 0, kQuarter);
  cairo.arc(cr, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
  cairo.arc(cr, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
  cairo.close_path(cr);
}

// One page of a sheet: each label's text inside it; the labels that had a
// line cut are counted.
void DrawSheet(const CairoCalls& cairo, cairo_t* cr, const FeedPage& page, const SheetPrinting& printing,
               int* cut_labels) {
  const LabelSheet& sheet = printing.sheet;
  cairo.set_font_size(cr, 1);
  cairo_font_extents_t unit;
  cairo.font_extents(cr, &unit);
  for (const SheetLabel& label : page.labels) {
    const LabelFit fit = FitLabel(label.lines, sheet, unit.max_x_advance);
    if (fit.cut) ++*cut_labels;
    const LabelSheet::Corner at = printing.Corner(label.slot);
    cairo.set_font_size(cr, fit.size);
    for (size_t n = 0; n < fit.lines.size(); ++n) {
      if (fit.lines[n].empty()) continue;
      // The top of the line's glyphs (as a reader of the file sees them) at
      // the label's inner margin.
      cairo.move_to(cr, at.x + sheet.margin,
                    at.y + sheet.margin + static_cast<double>(n) * fit.pitch + unit.ascent * fit.size);
      cairo.show_text(cr, Cp437ToUtf8(fit.lines[n]).c_str());
    }
  }
  if (!printing.outline) return;
  cairo.set_line_width(cr, kOutlineWidth);
  cairo.set_font_size(cr, kNumberSize);
  for (int slot = 0; slot < sheet.Count(); ++slot) {
    const LabelSheet::Corner at = printing.Corner(slot);
    Outline(cairo, cr, at.x, at.y, sheet);
    cairo.stroke(cr);
    const std::string number = std::to_string(slot + 1);
    const double inset = std::max(sheet.corner, sheet.margin / 2);
    cairo.move_to(cr,
                  at.x + sheet.label_width - inset -
                      static_cast<double>(number.size()) * unit.max_x_advance * kNumberSize,
                  at.y + sheet.margin / 2 + unit.ascent * kNumberSize);
    cairo.show_text(cr, number.c_str());
  }
}

// Draws the pages as a PDF written to the open file descriptor, taking
// them a few at a time: `next` gives the next ones, and false when there
// are no more. 0 or an errno; *pages counts the pages drawn, *cut_labels
// the labels that had a line cut.
int DrawPdf(const CairoCalls& cairo, int fd, const Paper& paper, const SheetPrinting* sheet,
            const std::function<bool(std::vector<FeedPage>*)>& next, int* pages, int* cut_labels) {
  *pages = 0;
  *cut_labels = 0;
  FileSink sink(fd);
  cairo_surface_t* surface =
      cairo.pdf_surface_create_for_stream(FileSink::Write, &sink, paper.width, paper.height);
  cairo.pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ORVANEL");
  cairo_t* cr = cairo.create(surface);
  cairo.select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo.set_font_size(cr, kFontSize);
  cairo.set_source_rgb(cr, 0, 0, 0);
  PrinterFont font(cairo);
  std::vector<FeedPage> batch;
  while (next(&batch)) {
    for (const FeedPage& page : batch) {
      if (page.sheet && sheet != nullptr) {
        cairo.pdf_surface_set_size(surface, sheet->sheet.page_width, sheet->sheet.page_height);
        DrawSheet(cairo, cr, page, *sheet, cut_labels);
      } else {
        if (sheet != nullptr) cairo.pdf_surface_set_size(surface, paper.width, paper.height);
        font.Select(cr);
        for (const PrintedText& text : page.paper.texts) font.Draw(cr, text, paper);
      }
      cairo.show_page(cr);
      ++*pages;
    }
    batch.clear();
  }
  cairo_status_t status = cairo.status(cr);
  cairo.destroy(cr);
  cairo.surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo.surface_status(surface);
  cairo.surface_destroy(surface);
  sink.Flush();
  if (sink.error() != 0) return sink.error();
  if (status == CAIRO_STATUS_NO_MEMORY) return ENOMEM;
  return status == CAIRO_STATUS_SUCCESS ? 0 : EIO;
}

}  // namespace

int PdfPrinter::WritePdf(const CairoCalls& cairo, int fd, const std::vector<FeedPage>& pages,
                         const Paper& paper, const SheetPrinting* sheet, int* cut_labels) {
  bool given = false;
  int drawn = 0;
  return DrawPdf(
      cairo, fd, paper, sheet,
      [&](std::vector<FeedPage>* batch) {
        if (given) return false;
        given = true;
        *batch = pages;
        return true;
      },
      &drawn, cut_labels);
}

// What was printed, laid out again from the journal: a piece of it at a
// time between looks for pages done (a page is a few KiB of bytes), read
// from the journal a few pieces at a time.
class PdfPrinter::Replay {
 public:
  explicit Replay(const PdfPrinter& printer)
      : printer_(printer),
        feed_(NewFeed(printer.paper_, printer.sheet_)),
        read_(std::make_unique_for_overwrite<char[]>(Journal::kPiece)) {}

  // The pages laid out since the last call into *batch (empty); false when
  // there are no more, or the journal cannot be read (error()).
  bool Next(std::vector<FeedPage>* batch) {
    if (ended_) return false;
    while (batch->empty()) {
      if (EntryBeginsHere()) {
        BeginEntry();
      } else if (at_ < printer_.printed_.size()) {
        if (!FeedPiece()) return false;
      } else {
        *batch = feed_.Pages();
        ended_ = true;
        return true;
      }
      *batch = feed_.TakeDone();
    }
    return true;
  }

  // 0, or the errno of reading the journal.
  int error() const { return error_; }

 private:
  static constexpr size_t kFeedPiece = 4096;

  bool EntryBeginsHere() const {
    return next_begun_ < printer_.begun_.size() && printer_.begun_[next_begun_].at == at_;
  }

  void BeginEntry() {
    const int shape = printer_.begun_[next_begun_++].shape;
    feed_.Begin(shape < 0 ? std::nullopt : std::optional(printer_.shapes_[static_cast<size_t>(shape)]));
  }

  // Feeds what follows, up to the next entry; false where the journal
  // cannot be read.
  bool FeedPiece() {
    if (at_ >= read_at_ + read_size_) {
      read_at_ = at_;
      error_ = printer_.printed_.Read(at_, std::span(read_.get(), Journal::kPiece), &read_size_);
      if (error_ != 0) return false;
    }
    const size_t until =
        next_begun_ < printer_.begun_.size() ? printer_.begun_[next_begun_].at : printer_.printed_.size();
    const size_t piece = std::min({until - at_, kFeedPiece, read_at_ + read_size_ - at_});
    feed_.Feed(std::string_view(read_.get() + (at_ - read_at_), piece));
    at_ += piece;
    return true;
  }

  const PdfPrinter& printer_;
  SheetFeed feed_;
  std::unique_ptr<char[]> read_;
  size_t read_at_ = 0, read_size_ = 0;  // what read_ holds
  size_t at_ = 0, next_begun_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

int PdfPrinter::WriteAll(int* pages, int* cut_labels) {
  Replay replay(*this);
  const int error = DrawPdf(
      *cairo_, fd_, paper_, sheet_ ? &*sheet_ : nullptr,
      [&replay](std::vector<FeedPage>* batch) { return replay.Next(batch); }, pages, cut_labels);
  return replay.error() != 0 ? replay.error() : error;
}

PdfPrinter::Journal::~Journal() {
  if (fd_ >= 0) ::close(fd_);
}

int PdfPrinter::Journal::Write() {
  if (gathered_.empty()) return 0;
  if (fd_ < 0) {
    fd_ = ::open(dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A file system without such files: a named one, unlinked at once.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      std::string name = dir_ + ".orvanel-printed.XXXXXX";
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ >= 0) ::unlink(name.c_str());
    }
    if (fd_ < 0) return errno;
  }
  size_t done = 0;
  while (done < gathered_.size()) {
    const ssize_t wrote =
        ::pwrite(fd_, gathered_.data() + done, gathered_.size() - done, static_cast<off_t>(written_ + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int error = wrote < 0 ? errno : EIO;
      written_ += done;
      gathered_.erase(0, done);
      return error;
    }
    done += static_cast<size_t>(wrote);
  }
  written_ += done;
  gathered_.clear();
  return 0;
}

void PdfPrinter::Journal::Cut(size_t size) {
  if (size >= written_) {
    gathered_.resize(std::min(size - written_, gathered_.size()));
  } else {
    written_ = size;
    gathered_.clear();
  }
}

int PdfPrinter::Journal::Read(size_t at, std::span<char> bytes, size_t* got) const {
  *got = 0;
  if (at >= written_) {
    *got = std::min(bytes.size(), size() - std::min(at, size()));
    std::copy_n(gathered_.data() + (at - written_), *got, bytes.data());
    return 0;
  }
  const size_t wanted = std::min(bytes.size(), written_ - at);
  while (*got < wanted) {
    const ssize_t read = ::pread(fd_, bytes.data() + *got, wanted - *got, static_cast<off_t>(at + *got));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return read < 0 ? errno : EIO;
    *got += static_cast<size_t>(read);
  }
  return 0;
}

}  // namespace orvanel::pc
