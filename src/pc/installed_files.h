#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanel::pc {

// The files an installed program brings with it: the quick manual and the
// example key scripts, in its data directory (share/orvanel beside the bin
// directory that holds the program).

// The data directories to look in, first first: the one at the relative
// path from the running program's own directory (so an unpacked or moved
// install finds its files), then the one the build was configured for.
std::vector<std::string> InstalledDataDirs(std::string_view relative_to_program, std::string_view configured);

// Gives current_dir the quick manual when it has none, as the program looks
// for it there (in any case): copies KIVQUICK.MAN from the first of
// data_dirs that holds it. A file that appeared in the meantime (or a
// dangling link of that name) is never replaced, and a copy that fails is
// removed again: the program then reports the missing manual when it is
// asked to print it. Returns the directory copied from, or "".
std::string ProvideQuickManual(const std::vector<std::string>& data_dirs, const std::string& current_dir);

}  // namespace orvanel::pc
