#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/monitor_geometry.h"
#include "inspection/diagnostics.h"
#include "reader/layout_tree.h"

// Warns of each stack whose fixed sizes do not fit the room it has at the
// monitors' geometry: less, with no relative element to take the rest, which
// is left empty; or more, which pushes its elements past its end. Figures are
// in pixels. stackOffsets holds where each stack keyword stands, in the order
// of the text.
void checkStackRoom(DiagnosticList& diagnostics, const MonitorEntry* root,
                    const std::map<std::int32_t, MonitorGeometry>& monitors,
                    const std::vector<std::size_t>& stackOffsets);
