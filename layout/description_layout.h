#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "layout/placement_list.h"
#include "layout/stack_division.h"
#include "reader/layout_tree.h"

// How dividing a whole description went: Done with every placement, or why
// it stopped and at which monitor clause.
struct DescriptionLayout {
  LayoutStatus status = LayoutStatus::Done;
  std::int32_t monitor = 0;      // the monitor that could not be divided
  std::size_t clause = 0;        // and its clause's place in the chain, from 0
  PlacementSequence placements;  // of every monitor, in chain order; empty unless Done
};

// Divides every monitor of the chain, in chain order; stops at the first that
// cannot be divided.
DescriptionLayout layoutDescription(const MonitorEntry* first);

// What went wrong, in the words both programs use after their name:
// "monitor 3 is divided too finely for exact 32-bit fractions".
std::string layoutFailureText(const DescriptionLayout& layout);
