#include "layout/placement_list.h"

#include <new>

bool PlacementSequence::append(const WindowPlacement& placement) {
  if (count_ == blocks_.size() * blockSize) {
    std::unique_ptr<WindowPlacement[]> block(new (std::nothrow) WindowPlacement[blockSize]);
    if (!block) return false;
    blocks_.push_back(std::move(block));
  }
  blocks_[count_ / blockSize][count_ % blockSize] = placement;
  ++count_;
  return true;
}

void PlacementSequence::clear() {
  blocks_.clear();
  count_ = 0;
}
