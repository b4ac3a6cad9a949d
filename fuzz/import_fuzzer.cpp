// Runs any bytes through the import of a grid file, with and without
// renumbering: nothing may crash, overflow or leak or run away; a description
// is given only when converting it gives the groups back, and where there is
// none an error says why, at a place in the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/grid_import.h"
#include "layout/description_layout.h"
#include "reader/parser.h"
#include "reader/text_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool renumber : {false, true}) {
    const GridImport imported = importGrid(bytes, "f", renumber);
    for (const Diagnostic& d : imported.diagnostics.shown()) {
      check(!d.message.empty());
      check(!d.hasPosition || (d.position.line >= 1 && d.position.column >= 1 &&
                               d.position.lineStart <= imported.text.size()));
    }
    if (!imported.description) {
      check(imported.diagnostics.errors() > 0);
      continue;
    }
    check(imported.diagnostics.errors() == 0);
    check(renumber || imported.renumbered.empty());
    const ReadDescription read = readDescription(*imported.description);
    check(read.result == ParseAccepted && read.failure == nullptr);
    check(layoutDescription(read.tree.first()).status == LayoutStatus::Done);
  }
  return 0;
}
