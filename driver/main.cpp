// tessary: converts a layout description into a grid file.

#include <cstdio>
#include <string>
#include <vector>

#include "driver/process_stages.h"
#include "driver/program_start.h"
#include "driver/terminal_hint.h"
#include "output/grid_file.h"
#include "reader/layout_tree.h"
#include "reader/parser.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = startProgram(argc, argv);
  if (arguments.size() != 3) {
    std::fputs("Use: Tessary input.stack output.grid\n", stdout);
    return 0;
  }
  openInput(arguments[1].c_str());
  hintWhenReadingTheTerminal(arguments[1].c_str(), scannerInput);
  const std::int32_t parsed = parseDescription();
  if (parsed == ParseNoMemoryForRecord) {
    // Unlike a full parse stack, this says nothing about the description:
    // the grid file the user has is kept.
    std::fputs("Tessary: out of memory while reading the description\n", stderr);
    return 1;
  }
  // A refused description still gets its grid file, with zero groups; a layout
  // that cannot be divided exactly leaves the grid file as it was.
  DescriptionLayout layout;
  if (parsed == ParseAccepted) layout = layoutMonitors();
  if (layout.status != LayoutStatus::Done) {
    std::fprintf(stderr, "Tessary: %s\n", layoutFailureText(layout).c_str());
  }
  closeInput();
  bool written = layout.status == LayoutStatus::Done && writeGridFile(arguments[2], PlacementList);
  freeDescription(descriptionRoot);
  return written ? 0 : 1;
}
