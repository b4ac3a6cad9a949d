#pragma once

#include <string>

#include "layout/placement_list.h"

// Creates or replaces the file at path with the grid file of placements. On
// failure reports "Tessary: cannot write PATH: REASON" on standard error and
// returns false; an existing file is then left as it was.
bool writeGridFile(const std::string& path, const PlacementSequence& placements);
