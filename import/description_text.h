#pragma once

#include <string>
#include <string_view>

#include "import/layout_recovery.h"

// The text of a recovered layout, comment lines first (each given without
// its "# "), laid out as tessary-preview --format lays a description out.
std::string describeLayout(const RecoveredLayout& layout, std::string_view comment);
