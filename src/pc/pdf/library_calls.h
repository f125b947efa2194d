#pragma once

#include <dlfcn.h>

namespace orvanel::pc {

// Binds one call of a library loaded with dlopen; false, with its name in
// *missing, when the library lacks it.
template <class Call>
bool BindCall(void* handle, const char* name, Call* call, const char** missing) {
  *call = reinterpret_cast<Call>(::dlsym(handle, name));
  if (*call == nullptr) *missing = name;
  return *call != nullptr;
}

}  // namespace orvanel::pc
