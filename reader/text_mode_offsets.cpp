#include "reader/text_mode_offsets.h"

#include <algorithm>

TextModeOffsets::TextModeOffsets(std::string_view bytes) {
  readEnd_ = std::min(bytes.find('\x1a'), bytes.size());
  bool firstLineEnd = true;
  const std::string_view read = bytes.substr(0, readEnd_);
  for (std::size_t i = read.find('\n'); i != std::string_view::npos; i = read.find('\n', i + 1)) {
    const bool crlf = i > 0 && bytes[i - 1] == '\r';
    if (firstLineEnd) crlfLines_ = crlf;
    firstLineEnd = false;
    if (crlf) {
      droppedBefore_.push_back(i - 1 - droppedBefore_.size());
      droppedAt_.push_back(i - 1);
    }
  }
}

std::size_t TextModeOffsets::byteOffset(std::size_t textOffset) const {
  const auto dropped = std::lower_bound(droppedBefore_.begin(), droppedBefore_.end(), textOffset);
  return textOffset + static_cast<std::size_t>(dropped - droppedBefore_.begin());
}

std::size_t TextModeOffsets::textOffset(std::size_t byteOffset) const {
  const auto dropped = std::lower_bound(droppedAt_.begin(), droppedAt_.end(), byteOffset);
  return byteOffset - static_cast<std::size_t>(dropped - droppedAt_.begin());
}
