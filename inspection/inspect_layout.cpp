#include "inspection/inspect_layout.h"

#include "inspection/description_inspection.h"
#include "inspection/grid_inspection.h"

namespace {

bool isGridFile(std::string_view bytes) {
  std::size_t start = bytes.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && bytes.substr(start, 8) == "[Groups]";
}

}  // namespace

std::unique_ptr<LayoutInspection> inspectLayout(
    std::string_view bytes, const std::map<std::int32_t, MonitorGeometry>& given) {
  if (isGridFile(bytes)) return std::make_unique<GridInspection>(bytes, given);
  return std::make_unique<DescriptionInspection>(bytes, given);
}
