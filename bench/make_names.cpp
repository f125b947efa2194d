// Writes a name file of the generated people the benchmarks and tests use,
// for timing the whole program on it (bench/process_bench.sh).
//
// usage: orvanel_make_names COUNT FILE [stored|unstored]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "support/name_generator.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: orvanel_make_names COUNT FILE [stored|unstored]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const bool stored = argc < 4 || std::string_view(argv[3]) != "unstored";
  if (count < 0 || count > 4538) {
    std::fprintf(stderr, "orvanel_make_names: COUNT must be 0 to 4538\n");
    return 2;
  }
  const std::string bytes =
      orvanel::testing::GeneratedNameFile(orvanel::testing::GeneratedNames(count), stored);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "orvanel_make_names: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
