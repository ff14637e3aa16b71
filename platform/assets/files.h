// Whole files read in one call (a size, one allocation, one read), for everything the
// game reads at start-up: scene files, sounds, the font.
//   std::string text;  if (!gc::readWholeFile(path, text)) { /* cannot be read */ }
#pragma once

#include <string>
#include <vector>

namespace gc {

// Replaces `out` with the file's bytes; false (and `out` empty) when it cannot be read.
bool readWholeFile(const std::string& file, std::string& out);
bool readWholeFile(const std::string& file, std::vector<unsigned char>& out);

}  // namespace gc
