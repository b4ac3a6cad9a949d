#include "layout/placement_list.h"

#include <new>

bool PlacementSequence::appendToNewBlock(const WindowPlacement& placement) {
  std::unique_ptr<WindowPlacement[]> block(new (std::nothrow) WindowPlacement[blockSize]);
  if (!block) return false;
  block[0] = placement;
  blocks_.push_back(std::move(block));
  ++count_;
  return true;
}

void PlacementSequence::clear() {
  blocks_.clear();
  count_ = 0;
}
