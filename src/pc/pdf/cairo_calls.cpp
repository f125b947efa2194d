#include "pc/pdf/cairo_calls.h"

#include <dlfcn.h>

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
#define ORVANEL_CAIRO_BIND(name)                                                                             \
  calls->name = reinterpret_cast<decltype(calls->name)>(::dlsym(handle, "cairo_" #name));                    \
  if (calls->name == nullptr) {                                                                              \
    *problem = std::string("PDF printing needs a newer cairo library: ") + library + " has no cairo_" #name; \
    return nullptr;                                                                                          \
  }
  ORVANEL_CAIRO_CALLS(ORVANEL_CAIRO_BIND)
#undef ORVANEL_CAIRO_BIND
  return calls;
}

}  // namespace orvanel::pc
