#include "pc/pdf/expat_calls.h"

#include "pc/pdf/library_calls.h"

namespace orvanel::pc {

namespace {

constexpr const char* kLibrary = "libexpat.so.1";

// The calls, bound, or why they are not (then not empty).
struct LoadedExpat {
  ExpatCalls calls;
  std::string problem;
};

LoadedExpat Load() {
  LoadedExpat loaded;
  void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    loaded.problem = std::string("label templates need the expat library, which cannot be loaded: ") +
                     (why != nullptr ? why : kLibrary);
    return loaded;
  }
  // The calls are bound in their order and binding stops at the first one
  // missing, which is the one named.
  const char* missing = nullptr;
#define ORVANEL_EXPAT_BIND(name) &&BindCall(handle, "XML_" #name, &loaded.calls.name, &missing)
  const bool bound = true ORVANEL_EXPAT_CALLS(ORVANEL_EXPAT_BIND);
#undef ORVANEL_EXPAT_BIND
  if (!bound)
    loaded.problem =
        std::string("label templates need a newer expat library: ") + kLibrary + " has no " + missing;
  return loaded;
}

}  // namespace

const ExpatCalls* LoadExpat(std::string* problem) {
  static const LoadedExpat loaded = Load();
  if (!loaded.problem.empty()) {
    *problem = loaded.problem;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace orvanel::pc
