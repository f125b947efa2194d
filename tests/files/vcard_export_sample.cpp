// Writes the vCard file that writing out a few names of every kind makes,
// for a vCard reader that is not this program's own to read
// (vcard_independent_reader.py).
//
// usage: vcard_export_sample FILE

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/name_record.h"
#include "files/vcard.h"
#include "pc/utf8.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vcard_export_sample FILE\n");
    return 2;
  }
  // The lines of each name, in UTF-8 here to be read; in code page 437 in
  // the program.
  const std::vector<std::vector<std::string>> names = {
      {"Ann *Van Dyke", "1 Elm St", "Apt 4", "Springfield, IL 62704", "Dear Ann", "555-0101", "likes tea",
       "back door", "VIP"},
      {"Zoë Ångström", "Straße 1; Hof \\ 2", "", "London SW1A 1AA", "Liebe Zoë", "", "a,b;c"},
      {"ACME SUPPLY*", "", "", "Köln"},
      {"Bo Park", "88 Beacon St, Unit 3R", "c/o Ann, Bob", "Boston, MA 02108"},
      {"Cy Clark", "", "Apt 4", "Salem, OR 97301"},
      {"─────────────────────────────", "", "", "╔═══════════════════════════╗"},
      {""},
  };
  std::string file;
  for (const auto& lines : names) {
    orvanel::NameRecord record;
    for (size_t n = 0; n < lines.size(); ++n)
      record.Line(static_cast<int>(n) + 1) = orvanel::pc::Utf8ToCp437(lines[n]).bytes;
    file += orvanel::EncodeVCard(record);
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << file;
  return out.good() ? 0 : 1;
}
