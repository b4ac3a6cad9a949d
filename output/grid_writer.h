#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "layout/placement_list.h"
#include "output/text_output.h"

// The placeholder names of one axis: "[Monitor%d" NAME "]".
struct AxisPlaceholders {
  std::string_view start;
  std::string_view extent;
  std::string_view end;  // stands for start + extent
};

inline constexpr AxisPlaceholders verticalPlaceholders{"Top", "Height", "Bottom"};
inline constexpr AxisPlaceholders horizontalPlaceholders{"Left", "Width", "Right"};

// One edge expression and its line end as the file holds them, formed once and
// written after both the trigger key and the grid key.
class EdgeText {
 public:
  // The longest expression, every number at its widest, is 105 bytes.
  static constexpr std::size_t capacity = 128;

  std::string_view view() const { return {text_, size_}; }
  void append(std::string_view piece) {
    std::memcpy(text_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }
  void appendNumber(std::int32_t value);
  void appendNumber(std::int64_t value);

 private:
  char text_[capacity];
  std::size_t size_ = 0;
};

// Writes one edge expression for the share sn/sd and pixel term pn/pd, then "\n".
void writeEdgeExpression(EdgeText& stream, std::int32_t monitor, std::int32_t sn, std::int32_t sd, std::int32_t pn,
                         std::int32_t pd, const AxisPlaceholders& axis);

// Writes the whole grid file text for the placements.
void writeGridText(TextOutput& out, const PlacementSequence& placements);

// Creates or replaces the file at path with the grid file of PlacementList. On
// failure reports "Tessary: cannot write PATH: REASON" on standard error and
// returns false; an existing file is then left as it was.
bool writeGridFile(const std::string& path);
