#include "picture/window_label.h"

#include <algorithm>

LabelContent labelContent(double roomWide, double roomHigh, double numberFont, double sizeFont,
                          std::size_t numberLength, std::size_t sizeLength) {
  const double margin = numberFont / 2;
  const double numberWide = 0.6 * numberFont * static_cast<double>(numberLength);
  const double sizeWide = 0.6 * sizeFont * static_cast<double>(sizeLength);
  // Digits reach 0.72 of their font size above the baseline: a line its font
  // size high keeps it clear of the window's edges, and the size's line below
  // the number's takes 1.4 of its own font size, room for the font's full
  // cells, not only the digits, to stay apart.
  const double numberHigh = numberFont + margin / 2;
  const double bothHigh = numberFont + 1.4 * sizeFont + margin;
  if (roomWide >= std::max(numberWide, sizeWide) + margin && roomHigh >= bothHigh)
    return LabelContent::numberAndSize;
  if (roomWide >= numberWide + margin && roomHigh >= numberHigh) return LabelContent::number;
  return LabelContent::none;
}
