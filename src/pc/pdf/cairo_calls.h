#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>
#include <string>

namespace orvanel::pc {

// The calls of the cairo library that the PDF printer makes, one row each.
// The program is not linked to cairo: cairo and what it needs (pixman,
// fontconfig, freetype, png, X11 ...) are loaded only when a PDF printer is
// made, so that every other run starts without them. The headers give the
// types; the row's name is the call without its "cairo_".
#define ORVANEL_CAIRO_CALLS(CALL)     \
  CALL(create)                        \
  CALL(destroy)                       \
  CALL(status)                        \
  CALL(show_page)                     \
  CALL(select_font_face)              \
  CALL(set_font_size)                 \
  CALL(set_font_matrix)               \
  CALL(set_source_rgb)                \
  CALL(get_scaled_font)               \
  CALL(scaled_font_text_to_glyphs)    \
  CALL(show_text_glyphs)              \
  CALL(glyph_free)                    \
  CALL(pdf_surface_create_for_stream) \
  CALL(pdf_surface_set_metadata)      \
  CALL(surface_finish)                \
  CALL(surface_status)                \
  CALL(surface_destroy)               \
  CALL(pdf_surface_set_size)          \
  CALL(font_extents)                  \
  CALL(move_to)                       \
  CALL(show_text)                     \
  CALL(new_sub_path)                  \
  CALL(arc)                           \
  CALL(close_path)                    \
  CALL(set_line_width)                \
  CALL(stroke)

struct CairoCalls {
#define ORVANEL_CAIRO_MEMBER(name) decltype(&::cairo_##name) name = nullptr;
  ORVANEL_CAIRO_CALLS(ORVANEL_CAIRO_MEMBER)
#undef ORVANEL_CAIRO_MEMBER
};

// Loads the library (once for the process: it stays loaded until the
// process ends, as cairo and its font library keep what they found) and
// binds every call. Null, and why in *problem, when the library cannot be
// loaded or lacks one of the calls.
std::shared_ptr<const CairoCalls> LoadCairo(const char* library, std::string* problem);

}  // namespace orvanel::pc
