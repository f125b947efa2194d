#pragma once

#include <string>
#include <string_view>

#include "core/name_record.h"

namespace orvanel {

// A text as keys hold it: a-z raised, the accented letters of the page as
// their base capitals (é and É as E, Å as A, ß as SS, æ as AE), so that
// accented names sort among the others and are found by their letters;
// every other byte as it is. A text of key letters stays as it is.
std::string KeyLetters(std::string_view text);

// The alphabetical key of a name: five bytes from the start of the surname
// (the word after the last space of NAME), or from just after the first '*'
// when the user marked a word with one, as KeyLetters gives them (a
// letter that becomes two counts as two); "AAAAA" for an empty
// NAME, five spaces when NAME ends with the '*'. Never the key of a deleted
// line nor the filler (see LiveAlphaKey).
std::string MakeAlphaKey(const NameRecord& record);

// The ZIP key of a name: six bytes from the last word of ADD3, or of ADD2
// when ADD3 is empty ("000000" when both are); a postal code written as two
// three-character parts gives both parts without the space between them.
// ADD1 is never used.
std::string MakeZipKey(const NameRecord& record);

// A NAME line as it is printed: trailing blanks removed, and the sort mark
// "*" dropped. When no blank follows the mark, the word after it is a sort
// word only and is dropped with it ("Jane Doe*DOE" gives "Jane Doe");
// otherwise only the mark goes ("Mary *Van Buren" gives "Mary Van Buren").
std::string StripSortMark(std::string_view text);

}  // namespace orvanel
