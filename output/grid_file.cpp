/*
 * Writes placements as grid text through a file replacement, reporting any failure on standard
 * error and by returning false.
 */
#include "output/grid_file.h"

#include <cstdio>

#include "output/file_replacement.h"
#include "output/grid_writer.h"
#include "reader/source_location.h"

bool writeGridFile(const std::string& path, const PlacementSequence& placements) {
  InterruptCleanup cleanup;
  FileReplacement replacement(cleanup);
  FileFailure failure = replacement.begin(path);
  if (!failure) {
    TextOutput out(replacement);
    writeGridText(out, placements);
    // Must precede commit, which closes the output the text goes to.
    out.finish();
    failure = replacement.commit();
  }
  if (failure) {
    std::fprintf(stderr, "Tessary: cannot write %s: %s\n", shownText(path).c_str(),
                 failure.reason.c_str());
    return false;
  }
  return true;
}
