#include "output/grid_file.h"

#include <cstdio>
#include <cstring>

#include "layout/placement_list.h"
#include "output/file_replacement.h"
#include "output/grid_writer.h"

bool writeGridFile(const std::string& path) {
  FileReplacement replacement;
  int error = replacement.begin(path);
  if (error == 0) {
    TextOutput out(replacement.fd());
    writeGridText(out, PlacementList);
    error = replacement.commit(out.finish());
  }
  if (error != 0) {
    std::fprintf(stderr, "Tessary: cannot write %s: %s\n", path.c_str(), std::strerror(error));
    return false;
  }
  return true;
}
