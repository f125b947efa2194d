#pragma once

#include <string>

#include "core/name_record.h"

namespace orvanel {

// The alphabetical key of a name: five bytes from the start of the surname
// (the word after the last space of NAME), or from just after the first '*'
// when the user marked a word with one; a-z raised; "AAAAA" for an empty
// NAME, five spaces when NAME ends with the '*'. Never the key of a deleted
// line nor the filler (see LiveAlphaKey).
std::string MakeAlphaKey(const NameRecord& record);

// The ZIP key of a name: six bytes from the last word of ADD3, or of ADD2
// when ADD3 is empty ("000000" when both are); a postal code written as two
// three-character parts gives both parts without the space between them.
// ADD1 is never used.
std::string MakeZipKey(const NameRecord& record);

}  // namespace orvanel
