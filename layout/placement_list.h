#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/fraction.h"

// One placed window: seventeen 32-bit values, in this order.
struct WindowPlacement {
  std::int32_t monitor;
  Measure left;
  Measure width;
  Measure top;
  Measure height;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// Placements in the order they were appended. It grows by whole blocks, so a placement
// never moves once appended and growing never copies what is there. A block is
// large enough to get a mapping of its own, which returns to the system without
// sweeping the heap's free lists.
class PlacementSequence {
 public:
  static constexpr std::size_t blockSize = 4096;

  // Appends at the end; false when no memory could be had for a new block.
  bool append(const WindowPlacement& placement) {
    if (count_ % blockSize == 0) return appendToNewBlock(placement);
    blocks_.back()[count_ % blockSize] = placement;  // the last block holds the end
    ++count_;
    return true;
  }

  std::size_t size() const { return count_; }
  const WindowPlacement& operator[](std::size_t i) const {
    return blocks_[i / blockSize][i % blockSize];
  }

  template <typename Visit>
  void forEach(Visit&& visit) const {
    std::size_t left = count_;
    for (const auto& block : blocks_) {
      std::size_t n = left < blockSize ? left : blockSize;
      for (std::size_t i = 0; i < n; ++i) visit(block[i]);
      left -= n;
    }
  }

  void clear();

 private:
  bool appendToNewBlock(const WindowPlacement& placement);

  std::vector<std::unique_ptr<WindowPlacement[]>> blocks_;
  std::size_t count_ = 0;
};
