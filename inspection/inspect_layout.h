#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "inspection/layout_inspection.h"

// Reads bytes, which must outlive the result, at the given monitor geometry
// (others 1920x1080, left to right): as a grid file when they start with its
// [Groups] section, else as a description. A description uses the converter's
// process-wide tree and placements while the result lives: one at a time.
std::unique_ptr<LayoutInspection> inspectLayout(
    std::string_view bytes, const std::map<std::int32_t, MonitorGeometry>& given);
