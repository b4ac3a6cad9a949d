#include "tests/support/planned_source.h"

#include <algorithm>
#include <cstring>

long PlannedSource::read(unsigned char* dest, std::size_t size) {
  if (offset_ == bytes_.size()) return failAtEnd_ ? -1 : 0;
  std::size_t n = bytes_.size() - offset_;
  if (!readSizes_.empty()) {
    n = std::min(n, std::max<std::size_t>(readSizes_[nextSize_], 1));
    nextSize_ = (nextSize_ + 1) % readSizes_.size();
  }
  n = std::min(n, size);
  std::memcpy(dest, bytes_.data() + offset_, n);
  offset_ += n;
  return static_cast<long>(n);
}
