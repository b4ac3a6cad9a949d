// tessary: converts a layout description into a grid file.

#include <cstdio>

#include "layout/stack_division.h"
#include "output/grid_writer.h"
#include "reader/layout_tree.h"
#include "reader/parser.h"
#include "reader/scanner.h"

namespace {

// Binds the description file to the scanner; when it cannot be opened the
// scanner falls back to standard input.
void openInput(const char* path) { scannerInput = openTextInput(path); }

void closeInput() { closeTextInput(scannerInput); }

// Divides every monitor in chain order; reports the first that cannot be divided.
bool layoutDescription() {
  for (const MonitorEntry* entry = descriptionRoot; entry != nullptr; entry = entry->next) {
    switch (layoutMonitor(*entry)) {
      case LayoutStatus::Done:
        break;
      case LayoutStatus::TooFine:
        std::fprintf(stderr, "Tessary: monitor %d is divided too finely for exact 32-bit fractions\n", entry->monitor);
        return false;
      case LayoutStatus::OutOfMemory:
        std::fprintf(stderr, "Tessary: out of memory while dividing monitor %d\n", entry->monitor);
        return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Use: Tessary input.stack output.grid\n", stdout);
    return 0;
  }
  openInput(argv[1]);
  bool accepted = parseDescription() == ParseAccepted;
  // A refused description still gets its grid file, with zero groups; a layout
  // that cannot be divided exactly leaves the grid file as it was.
  bool divided = !accepted || layoutDescription();
  closeInput();
  bool written = divided && writeGridFile(argv[2]);
  freeDescription(descriptionRoot);
  return written ? 0 : 1;
}
