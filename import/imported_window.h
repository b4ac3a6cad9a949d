#pragma once

#include <cstddef>
#include <cstdint>

#include "layout/fraction.h"

// One group of a grid file as the converter would have placed it: its
// rectangle's four edges, each exactly a share of its monitor's width or
// height plus pixels, counted from the monitor's left or top edge.
struct ImportedWindow {
  long long number = 0;    // as the file numbers it
  std::size_t offset = 0;  // where its section line starts in the text read
  std::int32_t monitor = 0;
  Measure left{}, right{}, top{}, bottom{};
};

// -1, 0 or 1 as position a lies before, at or after b on monitors large
// enough for every extent to be positive: by share, then by pixels.
int comparePositions(Measure a, Measure b);

// b - a, shares and pixels apart, exactly; {0, 0} parts where it would not fit.
Measure measureBetween(Measure a, Measure b);
