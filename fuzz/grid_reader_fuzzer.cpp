// Runs any bytes through the preview's grid file reader, the evaluation of every
// edge for a few monitors and the SVG picture: nothing may crash, overflow or
// leak, and an edge either evaluates or says on which line it cannot.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "preview/grid_reader.h"
#include "preview/monitor_geometry.h"
#include "preview/svg_picture.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GridFile grid;
  std::string error;
  if (!readGridText(std::string_view(reinterpret_cast<const char*>(data), size), grid, error)) {
    check(!error.empty() && error.find(": ") != std::string::npos);
    return 0;
  }
  // Monitors of different sizes, so that monitor numbers matter.
  std::map<std::int32_t, MonitorGeometry> sizes;
  for (std::int32_t m : grid.monitors) sizes[m] = {800 + (m & 3) * 640, 600 + (m & 1) * 480, {}, {}};
  const std::map<std::int32_t, MonitorGeometry> monitors = arrangeMonitors(grid.monitors, sizes);
  const PlaceholderValue geometry = placeholderValues(monitors);
  std::vector<PictureGroup> groups;
  for (const GridGroup& g : grid.groups) {
    std::optional<Rational> edges[8];
    for (int key = 0; key < 8; ++key) {
      error.clear();
      edges[key] = evaluate(g.edges[key], geometry, error);
      check(edges[key].has_value() == error.empty());
      if (edges[key]) check(edges[key]->den > 0);
    }
    if (!edges[GridTop] || !edges[GridRight] || !edges[GridBottom] || !edges[GridLeft]) continue;
    PixelRect area{*edges[GridLeft], *edges[GridTop], *edges[GridRight] - *edges[GridLeft],
                     *edges[GridBottom] - *edges[GridTop]};
    groups.push_back({g.number, area, area});
  }
  std::vector<PictureMonitor> pictureMonitors;
  for (const auto& [m, g] : monitors) pictureMonitors.push_back({m, *g.x, *g.y, g.width, g.height});
  std::string svg = svgPicture(pictureMonitors, groups);
  check(svg.compare(svg.size() - 7, 7, "</svg>\n") == 0);
  return 0;
}
