// Runs any bytes through the checks of a layout description and its picture:
// nothing may crash or leak, every problem is said at a place in the text,
// the checks find an error exactly when the converter would not write the
// groups of the description, and the grid text is the converter's own.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "inspection/description_inspection.h"
#include "layout/description_layout.h"
#include "output/grid_writer.h"
#include "picture/svg_picture.h"
#include "reader/parser.h"
#include "reader/text_reader.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// What the converter writes for the bytes, or nothing where it writes no file.
std::optional<std::string> converted(std::string_view bytes) {
  const ReadDescription read = readDescription(bytes);
  if (read.result == ParseNoMemoryForRecord || read.failure != nullptr) return std::nullopt;
  DescriptionLayout layout;
  if (read.result == ParseAccepted) layout = layoutDescription(read.tree.first());
  if (layout.status != LayoutStatus::Done) return std::nullopt;
  std::string grid;
  TextOutput out(grid);
  writeGridText(out, layout.placements);
  out.finish();
  return grid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> expected = converted(bytes);
  DescriptionInspection inspection(bytes, {});
  const DiagnosticList& diagnostics = inspection.diagnostics();
  for (const Diagnostic& d : diagnostics.shown()) {
    check(!d.message.empty());
    check(!d.hasPosition || (d.position.line >= 1 && d.position.column >= 1 &&
                             d.position.lineStart <= inspection.text().size()));
  }
  const std::optional<std::string> grid = inspection.gridText();
  check(grid == expected);
  // An accepted description has a window at least, so zero groups mean a refusal.
  const bool groupsWritten =
      expected && expected->find("NumberOfGroups = 0\r\n") == std::string::npos;
  check((diagnostics.errors() == 0) == groupsWritten);
  std::string svg;
  writeSvgPicture(inspection, [&](std::string_view piece) { svg += piece; });
  check(svg.compare(svg.size() - 7, 7, "</svg>\n") == 0);
  return 0;
}
