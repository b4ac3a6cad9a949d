#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/rational.h"
#include "layout/placeholder.h"

// Where a monitor sits on the desktop, in pixels.
struct MonitorGeometry {
  std::int64_t width = 1920;
  std::int64_t height = 1080;
  std::optional<std::int64_t> x;  // unset: placed to the right of the monitors before it
  std::optional<std::int64_t> y;
};

// The limits of what a monitor may be, so that no arithmetic on positions overflows.
inline constexpr std::int64_t largestMonitorSide = 1000000;
inline constexpr std::int64_t farthestMonitorOrigin = 1000000000;

// Reads "N=WIDTHxHEIGHT[+X+Y]" (X and Y may be given with '-' for negative).
bool parseMonitorOption(std::string_view text, std::int32_t& number, MonitorGeometry& geometry,
                        std::string& error);

// One setting of a list, as parseMonitorOption reads it.
struct MonitorSetting {
  std::string text;  // as written
  std::int32_t number = 0;
  MonitorGeometry geometry;
  std::string error;  // why it cannot be read; empty when it can
};

// The settings of a list such as "1=1920x1080;2=1080x1920+1920+0", in their
// order: each front end's one way to read several monitors from one text.
// They are separated by ';', ',' or blanks (spaces, tabs, line breaks), any
// number of them.
std::vector<MonitorSetting> readMonitorSettings(std::string_view text);

// Every monitor used or given, each with a size and an origin: in ascending
// number, one after another from left to right unless an origin was given.
std::map<std::int32_t, MonitorGeometry> arrangeMonitors(
    const std::set<std::int32_t>& used, const std::map<std::int32_t, MonitorGeometry>& given);

// The value of a placeholder of any monitor in use.
using PlaceholderValue = std::function<Rational(std::int32_t monitor, Placeholder)>;

// Placeholder values for arranged monitors, which must outlive them; each
// monitor a grid file names must be among them.
PlaceholderValue placeholderValues(const std::map<std::int32_t, MonitorGeometry>& monitors);

// The rectangle that holds every monitor; 1 by 1 at the origin when there are none.
struct DesktopArea {
  std::int64_t left = 0, top = 0, width = 1, height = 1;
};
DesktopArea desktopArea(const std::map<std::int32_t, MonitorGeometry>& monitors);
