#include "reader/text_positions.h"

#include <algorithm>

namespace {

// How many bytes the UTF-8 sequence at text[i] takes, and how many UTF-16 units it is.
std::size_t sequenceLength(std::string_view text, std::size_t i, std::size_t& units) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 1;
  if (i + length > text.size()) length = 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
  }
  units = length == 4 ? 2 : 1;
  return length;
}

// The code units of a sequence of length bytes and units UTF-16 units.
std::size_t unitsIn(PositionEncoding encoding, std::size_t length, std::size_t units) {
  switch (encoding) {
    case PositionEncoding::Utf8:
      return length;
    case PositionEncoding::Utf16:
      return units;
    case PositionEncoding::Utf32:
      return 1;
  }
  return length;
}

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
  starts_.push_back(0);
  if (text.find('\r') == std::string_view::npos) {
    // Only LF ends lines: found a run at a time.
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
      starts_.push_back(i + 1);
    }
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      starts_.push_back(i + 1);
    }
  }
}

std::size_t LineIndex::lineEnd(std::size_t line) const {
  if (line + 1 >= starts_.size()) return text_.size();
  std::size_t end = starts_[line + 1] - 1;
  if (end > starts_[line] && text_[end] == '\n' && text_[end - 1] == '\r') --end;
  return end;
}

std::size_t LineIndex::offsetOf(TextPosition position, PositionEncoding encoding) const {
  if (position.line >= starts_.size()) return text_.size();
  const std::size_t end = lineEnd(position.line);
  std::size_t offset = starts_[position.line];
  std::size_t counted = 0;
  while (offset < end && counted < position.character) {
    std::size_t units = 1;
    const std::size_t length = sequenceLength(text_, offset, units);
    counted += unitsIn(encoding, length, units);
    offset += length;
  }
  return std::min(offset, end);
}

std::size_t LineIndex::lineOf(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

TextPosition LineIndex::positionOf(std::size_t offset, PositionEncoding encoding) const {
  offset = std::min(offset, text_.size());
  TextPosition position;
  position.line = lineOf(offset);
  const std::size_t end = std::min(offset, lineEnd(position.line));
  for (std::size_t i = starts_[position.line]; i < end;) {
    std::size_t units = 1;
    const std::size_t length = sequenceLength(text_, i, units);
    position.character += unitsIn(encoding, length, units);
    i += length;
  }
  return position;
}

std::vector<TextPosition> LineIndex::positionsOf(const std::vector<std::size_t>& offsets,
                                                 PositionEncoding encoding) const {
  std::vector<std::size_t> order(offsets.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
  std::vector<TextPosition> positions(offsets.size());
  // Counted so far on the current line: up to the sequence boundary at.
  TextPosition counted{0, 0};
  std::size_t at = 0;
  for (std::size_t k : order) {
    const std::size_t offset = std::min(offsets[k], text_.size());
    const std::size_t line = lineOf(offset);
    if (line != counted.line) {
      counted = {line, 0};
      at = starts_[line];
    }
    const std::size_t end = std::min(offset, lineEnd(line));
    while (at < end) {
      std::size_t units = 1;
      const std::size_t length = sequenceLength(text_, at, units);
      counted.character += unitsIn(encoding, length, units);
      at += length;
    }
    positions[k] = counted;
  }
  return positions;
}
