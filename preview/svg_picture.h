#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/monitor_geometry.h"
#include "preview/rational.h"

struct PictureMonitor {
  std::int32_t number;
  std::int64_t x, y, width, height;
};

struct PictureGroup {
  long long number;
  PixelRect grid;
  PixelRect trigger;
};

// An SVG picture in screen pixels: each monitor's outline with its number, each
// group a filled rectangle with its number, and a dashed outline where a
// group's trigger rectangle differs from its grid rectangle.
std::string svgPicture(const std::vector<PictureMonitor>& monitors, const std::vector<PictureGroup>& groups);

// A coordinate with at most two decimals: "960", "213.33".
std::string svgNumber(const Rational& value);
