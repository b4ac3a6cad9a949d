#include "inspection/layout_inspection.h"

#include <algorithm>

void LayoutInspection::includeInBounds(const PixelRect& rect) {
  const double x0 = rect.left.toDouble(), x1 = rect.right.toDouble();
  const double y0 = rect.top.toDouble(), y1 = rect.bottom.toDouble();
  const WindowBounds own{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  if (!windowBounds_) {
    windowBounds_ = own;
    return;
  }
  WindowBounds& b = *windowBounds_;
  b = {std::min(b.left, own.left), std::min(b.top, own.top), std::max(b.right, own.right),
       std::max(b.bottom, own.bottom)};
}
