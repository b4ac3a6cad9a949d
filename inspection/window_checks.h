#pragma once

#include <cstddef>
#include <string>

#include "geometry/monitor_geometry.h"
#include "geometry/pixel_rect.h"
#include "inspection/diagnostics.h"

// "1620x1080 at (300, 0)": a rectangle as messages give it, each figure
// exact enough to show where it is not whole.
std::string rectText(const PixelRect& rect);

// "monitor 2 (2560x1440)": a monitor as messages name it.
std::string monitorText(std::int32_t number, const MonitorGeometry& monitor);

// Warns, at offset, of a window (named by noun and number: "window 3",
// "group 3") that has no width or height, or that reaches past an edge of its
// monitor.
void checkWindowPlace(DiagnosticList& diagnostics, const char* noun, long long number,
                      const PixelRect& rect, std::int32_t monitorNumber,
                      const MonitorGeometry& monitor, std::size_t offset, bool hasColumn = true);
