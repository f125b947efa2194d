#include "pc/pdf/cairo_calls.h"

#include "pc/pdf/library_calls.h"

namespace orvanel::pc {

std::shared_ptr<const CairoCalls> LoadCairo(const char* library, std::string* problem) {
  // Never closed: the font library's caches, and the leak check's view of
  // them in a sanitizer build, need it mapped until the process ends.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    *problem = std::string("PDF printing needs the cairo library, which cannot be loaded: ") +
               (why != nullptr ? why : library);
    return nullptr;
  }
  auto calls = std::make_shared<CairoCalls>();
  // The calls are bound in their order and binding stops at the first one
  // missing, which is the one named.
  const char* missing = nullptr;
#define ORVANEL_CAIRO_BIND(name) &&BindCall(handle, "cairo_" #name, &calls->name, &missing)
  const bool bound = true ORVANEL_CAIRO_CALLS(ORVANEL_CAIRO_BIND);
#undef ORVANEL_CAIRO_BIND
  if (!bound) {
    *problem = std::string("PDF printing needs a newer cairo library: ") + library + " has no " + missing;
    return nullptr;
  }
  return calls;
}

}  // namespace orvanel::pc
