#pragma once

#include <vector>

#include "import/imported_window.h"
#include "inspection/diagnostics.h"
#include "inspection/grid_reader.h"

// Reads the groups of a grid file as exact rectangles of one monitor each:
// every edge a share of its monitor's width or height plus pixels, counted
// from the monitor's own left or top edge, and the trigger rectangle the grid
// rectangle. A group that is not so is said in diagnostics, and left out.
std::vector<ImportedWindow> readWindowEdges(const GridFile& grid, DiagnosticList& diagnostics);
