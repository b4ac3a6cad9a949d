// Runs any bytes through the grid file reader, the evaluation of every edge at
// a monitor geometry, the checks and the SVG picture: nothing may crash,
// overflow or leak, every problem is said at a place in the text, and the
// picture is always complete.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "inspection/grid_inspection.h"
#include "picture/svg_picture.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Monitors of different sizes, so that monitor numbers matter.
std::map<std::int32_t, MonitorGeometry> sizes() {
  std::map<std::int32_t, MonitorGeometry> given;
  for (std::int32_t m = -2; m <= 3; ++m)
    given[m] = {800 + (m & 3) * 640, 600 + (m & 1) * 480, {}, {}};
  return given;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::map<std::int32_t, MonitorGeometry> given = sizes();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  GridInspection inspection(bytes, given);
  const DiagnosticList& diagnostics = inspection.diagnostics();
  for (const Diagnostic& d : diagnostics.shown()) {
    check(!d.message.empty());
    check(!d.hasPosition || (d.position.line >= 1 && d.position.column >= 1 &&
                             d.position.lineStart <= inspection.text().size()));
  }
  const std::string said = formatDiagnostics(diagnostics, "f", inspection.text());
  check(said.empty() == diagnostics.shown().empty());
  std::string svg;
  writeSvgPicture(inspection, [&](std::string_view piece) { svg += piece; });
  check(svg.size() >= 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0);
  // Windows without room are visited too, to be marked where they stand; a
  // trigger rectangle is always drawn between its edges.
  inspection.forEachWindow([](const WindowView& w) {
    check(w.trigger.width.sign() >= 0 && w.trigger.height.sign() >= 0);
  });
  return 0;
}
