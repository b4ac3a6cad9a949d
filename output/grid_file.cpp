#include "output/grid_file.h"

#include <cstdio>

#include "layout/placement_list.h"
#include "output/file_replacement.h"
#include "output/grid_writer.h"
#include "reader/source_location.h"

bool writeGridFile(const std::string& path) {
  FileReplacement replacement;
  FileFailure failure = replacement.begin(path);
  if (!failure) {
    TextOutput out(replacement);
    writeGridText(out, PlacementList);
    out.finish();
    failure = replacement.commit();
  }
  if (failure) {
    std::fprintf(stderr, "Tessary: cannot write %s: %s\n", shownName(path).c_str(), failure.reason.c_str());
    return false;
  }
  return true;
}
