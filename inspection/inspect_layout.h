#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "inspection/layout_inspection.h"

// Reads bytes at the given monitor geometry (others 1920x1080, left to
// right): as a grid file when they start with its [Groups] section, else as a
// description. The result holds its own copy of the text, and a description's
// own tree and placements, so any number may live at once, on any threads.
std::unique_ptr<LayoutInspection> inspectLayout(
    std::string_view bytes, const std::map<std::int32_t, MonitorGeometry>& given);
