// The floor the pdf: printer is timed beside (process_bench.sh): a plain
// cairo program drawing the same text on the same pages of letter paper,
// in the same font and size, one show_text a line from its first printed
// column, then syncing the file as the printer does. It reads the bytes
// the program printed into a plain printer file; CR, LF and FF move as on
// the printer (60 lines a page), and no line overprints another.
//
// usage: orvanel_pdf_floor PRINTED-BYTES OUT.pdf

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/cp437.h"
#include "pc/paper_layout.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvanel_pdf_floor PRINTED-BYTES OUT.pdf\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const orvanel::pc::Paper& paper = orvanel::pc::LetterPaper();
  cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], paper.width, paper.height);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_set_source_rgb(cr, 0, 0, 0);
  int line = 0;
  bool page_used = false;
  std::string text;
  auto end_line = [&] {
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos) {
      text.erase(text.find_last_not_of(' ') + 1);
      cairo_move_to(cr, paper.left + static_cast<double>(first) * orvanel::pc::kColumnPitch,
                    paper.top + line * orvanel::pc::kLinePitch + 10);
      cairo_show_text(cr, orvanel::pc::Cp437ToUtf8(text.substr(first)).c_str());
      page_used = true;
    }
    text.clear();
  };
  for (char byte : bytes) {
    if (byte == '\r') continue;
    if (byte == '\n' || byte == '\f') {
      end_line();
      page_used = true;
      if (byte == '\f' || ++line >= paper.lines) {
        cairo_show_page(cr);
        line = 0;
        page_used = false;
      }
      continue;
    }
    text.push_back(byte);
  }
  end_line();
  if (page_used) cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  const int fd = ::open(argv[2], O_RDONLY);
  if (!ok || fd < 0 || ::fsync(fd) != 0) {
    std::fprintf(stderr, "orvanel_pdf_floor: cannot write %s\n", argv[2]);
    return 1;
  }
  ::close(fd);
  return 0;
}
