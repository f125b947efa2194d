#pragma once

#include <expat.h>

#include <string>

namespace orvanel::pc {

// The calls of the XML library that reading label-template files makes,
// one row each. The program is not linked to it: it is loaded the first
// time a template file is read, so that every run that reads none starts
// without it. The header gives the types; the row's name is the call
// without its "XML_".
#define ORVANEL_EXPAT_CALLS(CALL) \
  CALL(ParserCreate)              \
  CALL(SetUserData)               \
  CALL(SetElementHandler)         \
  CALL(Parse)                     \
  CALL(GetErrorCode)              \
  CALL(ErrorString)               \
  CALL(GetCurrentLineNumber)      \
  CALL(ParserFree)

struct ExpatCalls {
#define ORVANEL_EXPAT_MEMBER(name) decltype(&::XML_##name) name = nullptr;
  ORVANEL_EXPAT_CALLS(ORVANEL_EXPAT_MEMBER)
#undef ORVANEL_EXPAT_MEMBER
};

// The library's calls, loaded and bound the first time it is asked for
// (it stays loaded until the process ends). Null, and why in *problem,
// when the library cannot be loaded or lacks one of the calls; every later
// call gives the same.
const ExpatCalls* LoadExpat(std::string* problem);

}  // namespace orvanel::pc
