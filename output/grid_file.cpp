#include "output/grid_file.h"

#include <cstdio>
#include <cstring>

#include "output/file_replacement.h"
#include "output/grid_writer.h"

bool writeGridFile(const std::string& path, const PlacementSequence& placements) {
  FileReplacement replacement;
  int error = replacement.begin(path);
  if (error == 0) {
    TextOutput out(replacement.fd());
    writeGridText(out, placements);
    error = replacement.commit(out.finish());
  }
  if (error != 0) {
    std::fprintf(stderr, "Tessary: cannot write %s: %s\n", path.c_str(), std::strerror(error));
    return false;
  }
  return true;
}
