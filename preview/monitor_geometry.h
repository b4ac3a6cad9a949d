#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
