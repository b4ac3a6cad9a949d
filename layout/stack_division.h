#pragma once

#include <cstdint>
#include <functional>

#include "layout/fraction.h"
#include "layout/placement_list.h"
#include "reader/layout_tree.h"

enum class LayoutStatus {
  Done,
  TooFine,      // a value a placement must carry does not fit in 32-bit fractions
  OutOfMemory,  // the placements could not grow
};

// Divides the area (left, width, top, height) among the node's windows and
// appends one placement per window to placements, depth first. Stops at the
// first value that does not fit; the placements appended so far stay.
LayoutStatus layoutNode(PlacementSequence& placements, std::int32_t monitor, const LayoutNode* node,
                        Measure left, Measure width, Measure top, Measure height);

// Appends one placement built from its arguments, in field order.
bool addPlacement(PlacementSequence& placements, std::int32_t monitor, Measure left, Measure width,
                  Measure top, Measure height);

// The area of a whole monitor: left 0, width 1, top 0, height 1, no pixels.
LayoutStatus layoutMonitor(PlacementSequence& placements, const MonitorEntry& entry);

// A stack's area in a monitor's division: its left, width, top and height.
using StackArea = std::function<void(const LayoutNode& stack, Measure left, Measure width,
                                     Measure top, Measure height)>;

// Divides a whole monitor as layoutMonitor does, and hands on each stack's
// area instead of the windows' placements: each stack before the stacks
// inside it, as their keywords stand in the text.
LayoutStatus layoutMonitorStacks(const MonitorEntry& entry, const StackArea& each);
