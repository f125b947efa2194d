#include "pc/pdf/pdf_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "pc/cp437.h"
#include "pc/pdf/cairo_calls.h"

// The font library behind cairo keeps what it has found until the process
// ends, by design; the leak check of a sanitizer build is told so. Outside
// such a build nothing calls this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace orvanel::pc {

namespace {

constexpr const char* kFont = "DejaVu Sans Mono";
// Pica, as on a typewriter: at 12 points the font's own advance is within
// a third of a percent of the 7.2-point column, and each character is put
// on its column exactly all the same.
constexpr double kFontSize = 12;
// From the top of a line to the base line: capitals sit in the middle of
// the line, and the lines of box characters meet those of the next line.
constexpr double kBaseLine = 10;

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

struct FileSink {
  int fd;
  int error = 0;
};

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<FileSink*>(closure);
  while (length > 0) {
    ssize_t written = ::write(sink->fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      sink->error = written < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Draws one text on its line, each character on its own column.
void DrawText(const CairoCalls& cairo, cairo_t* cr, cairo_scaled_font_t* font, const PrintedText& text,
              const Paper& paper) {
  const std::string utf8 = Cp437ToUtf8(text.text);
  const double x = paper.left + text.column * kColumnPitch;
  const double y = paper.top + text.line * kLinePitch + kBaseLine;
  cairo_glyph_t* glyphs = nullptr;
  int glyph_count = 0;
  cairo_text_cluster_t* clusters = nullptr;
  int cluster_count = 0;
  cairo_text_cluster_flags_t flags = {};
  if (cairo.scaled_font_text_to_glyphs(font, x, y, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                       &glyph_count, &clusters, &cluster_count,
                                       &flags) != CAIRO_STATUS_SUCCESS)
    return;
  // A cluster is one character (its bytes and its glyphs); the glyphs go to
  // the character's column, keeping their places within it.
  int glyph = 0;
  for (int cluster = 0; cluster < cluster_count; ++cluster) {
    const int first = glyph;
    const double shift = x + cluster * kColumnPitch - (first < glyph_count ? glyphs[first].x : x);
    for (int n = 0; n < clusters[cluster].num_glyphs && glyph < glyph_count; ++n, ++glyph)
      glyphs[glyph].x += shift;
  }
  cairo.show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyph_count, clusters,
                         cluster_count, flags);
  cairo.glyph_free(glyphs);
  cairo.text_cluster_free(clusters);
}

}  // namespace

std::unique_ptr<PdfPrinter> PdfPrinter::Open(std::string path, const Paper& paper, std::string* problem,
                                             const char* library) {
  std::shared_ptr<const CairoCalls> cairo = LoadCairo(library, problem);
  if (!cairo) return nullptr;
  return std::make_unique<PdfPrinter>(std::move(path), paper, std::move(cairo));
}

PdfPrinter::PdfPrinter(std::string path, const Paper& paper, std::shared_ptr<const CairoCalls> cairo)
    : cairo_(std::move(cairo)),
      path_(AbsolutePath(path)),
      paper_(paper),
      feed_(paper.lines),
      at_entry_(paper.lines) {}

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
  feed_.Feed(static_cast<char>(byte));
  since_entry_.push_back(static_cast<char>(byte));
  unwritten_ = true;
  return kReady;
}

void PdfPrinter::BeginEntry() {
  at_entry_.Feed(since_entry_);
  since_entry_.clear();
}

uint8_t PdfPrinter::EndJob() {
  if (fd_ < 0) return kReady;
  const std::vector<PrintedPage> pages = feed_.Pages();
  // Bytes that moved nothing (a lone CR) make no page to write.
  if (!unwritten_ || pages.empty()) {
    unwritten_ = false;
    DropNewFile();
    return kReady;
  }
  int error = WritePdf(*cairo_, fd_, pages, paper_);
  while (error == 0 && ::fsync(fd_) != 0)
    if (errno != EINTR) error = errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(new_path_.c_str(), path_.c_str()) != 0) error = errno;
  if (error == 0) SyncDirectory();
  if (error != 0) ::unlink(new_path_.c_str());
  new_path_.clear();
  if (error != 0) {
    // The entry being printed is dropped, to be sent again; what came
    // before it stays to be written with the next job.
    feed_ = at_entry_;
    since_entry_.clear();
    return StatusFromErrno(error);
  }
  unwritten_ = false;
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
  FileSink sink{fd};
  cairo_surface_t* surface =
      cairo.pdf_surface_create_for_stream(WriteToFile, &sink, paper.width, paper.height);
  cairo.pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ORVANEL");
  cairo_t* cr = cairo.create(surface);
  cairo.select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo.set_font_size(cr, kFontSize);
  cairo.set_source_rgb(cr, 0, 0, 0);
  cairo_scaled_font_t* font = cairo.get_scaled_font(cr);
  for (const PrintedPage& page : pages) {
    for (const PrintedText& text : page.texts) DrawText(cairo, cr, font, text, paper);
    cairo.show_page(cr);
  }
  cairo_status_t status = cairo.status(cr);
  cairo.destroy(cr);
  cairo.surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo.surface_status(surface);
  cairo.surface_destroy(surface);
  if (sink.error != 0) return sink.error;
  if (status == CAIRO_STATUS_NO_MEMORY) return ENOMEM;
  return status == CAIRO_STATUS_SUCCESS ? 0 : EIO;
}

}  // namespace orvanel::pc
