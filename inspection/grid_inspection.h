#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspection/grid_reader.h"
#include "inspection/layout_inspection.h"

// A grid file read back, hand-written ones included, with its problems and
// each complete group evaluated at the monitor geometry.
class GridInspection : public LayoutInspection {
 public:
  GridInspection(std::string_view bytes, const std::map<std::int32_t, MonitorGeometry>& given);

  void forEachWindow(const std::function<void(const WindowView&)>& visit) const override;
  std::optional<std::string> gridText() const override { return std::nullopt; }

 private:
  std::vector<WindowView> windows_;
};
