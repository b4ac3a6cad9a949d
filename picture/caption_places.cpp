#include "picture/caption_places.h"

#include <algorithm>
#include <vector>

std::int64_t CaptionPlaces::place(const CaptionBox& wanted) {
  // Only captions sharing some of the wanted columns can be met: those
  // starting less than the widest caption to the left of it.
  std::vector<CaptionBox> beside;
  for (auto it = byLeft_.upper_bound(wanted.left - widest_);
       it != byLeft_.end() && it->first < wanted.right; ++it) {
    if (it->second.right > wanted.left) beside.push_back(it->second);
  }
  // From the lowest up: a caption once passed stays below, and once one lies
  // wholly above, so do all the rest.
  std::sort(beside.begin(), beside.end(),
            [](const CaptionBox& a, const CaptionBox& b) { return a.bottom > b.bottom; });
  const std::int64_t line = wanted.bottom - wanted.top;
  std::int64_t up = 0;
  for (const CaptionBox& other : beside) {
    if (other.bottom <= wanted.top - up) break;
    const std::int64_t overlap = wanted.bottom - up - other.top;
    if (overlap > 0) up += (overlap + line - 1) / line * line;
  }
  byLeft_.emplace(wanted.left,
                  CaptionBox{wanted.left, wanted.top - up, wanted.right, wanted.bottom - up});
  widest_ = std::max(widest_, wanted.right - wanted.left);
  return up;
}
