#pragma once

#include <functional>
#include <string_view>

#include "checks/layout_inspection.h"

// An SVG picture of a layout in desktop pixels: each monitor's outline with
// its number; each window a filled rectangle titled with its group number and
// its size in pixels, and labelled with them where the label fits; a dashed
// outline where a group's trigger rectangle differs from its grid rectangle;
// in red, the part of a window beyond its monitor's edge, and a window without
// room where it stands. Written piece by piece to emit, so that a layout of
// any size is drawn without holding the picture whole.
void writeSvgPicture(const LayoutInspection& layout, const std::function<void(std::string_view)>& emit);

// The desktop area the picture shows: every monitor, and what windows reach
// past them, up to the desktop's own size beyond it on each side.
DesktopArea pictureArea(const LayoutInspection& layout);
