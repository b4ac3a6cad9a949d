#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "preview/grid_reader.h"
#include "preview/rational.h"

// Where a monitor sits on the desktop, in pixels.
struct MonitorGeometry {
  std::int64_t width = 1920;
  std::int64_t height = 1080;
  std::optional<std::int64_t> x;  // unset: placed to the right of the monitors before it
  std::optional<std::int64_t> y;
};

// Reads "N=WIDTHxHEIGHT[+X+Y]" (X and Y may be given with '-' for negative).
bool parseMonitorOption(std::string_view text, std::int32_t& number, MonitorGeometry& geometry, std::string& error);

// Every monitor used or given, each with a size and an origin: in ascending
// number, one after another from left to right unless an origin was given.
std::map<std::int32_t, MonitorGeometry> arrangeMonitors(const std::set<std::int32_t>& used,
                                                        const std::map<std::int32_t, MonitorGeometry>& given);

// The value of a placeholder for a monitor with a size and an origin.
Rational placeholderValue(const MonitorGeometry& monitor, Placeholder placeholder);

// Placeholder values for arranged monitors, each of which a grid file may name.
PlaceholderValue placeholderValues(const std::map<std::int32_t, MonitorGeometry>& monitors);

// A rectangle in desktop pixels.
struct PixelRect {
  Rational x, y, width, height;
};

// The rectangle whose four edges start at key first (TriggerTop or GridTop) of
// a group; on failure returns nothing with "LINE: what is wrong".
std::optional<PixelRect> evaluateRect(const GridGroup& group, EdgeKey first, const PlaceholderValue& value,
                                      std::string& error);
