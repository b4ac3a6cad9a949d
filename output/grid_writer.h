#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "layout/placement_list.h"
#include "output/grid_format.h"
#include "output/text_output.h"

// A short text stored in a fixed block, so that it can be copied as one block
// of paddedSize bytes, which compiles to a few moves instead of a call.
struct PaddedText {
  static constexpr std::size_t paddedSize = 24;
  char text[paddedSize];
  std::size_t size;
};

// The pieces one after the other in a padded block.
constexpr PaddedText paddedText(std::string_view first, std::string_view second) {
  PaddedText padded{};
  for (std::string_view piece : {first, second}) {
    for (char c : piece) padded.text[padded.size++] = c;
  }
  return padded;
}

// The placeholder endings of one axis, each after "[Monitor%d".
struct AxisPlaceholders {
  PaddedText start;
  PaddedText extent;
  PaddedText end;  // stands for start + extent
};

constexpr PaddedText placeholderEnding(Placeholder placeholder) {
  return paddedText(placeholderNames[static_cast<std::size_t>(placeholder)], "]");
}

inline constexpr AxisPlaceholders verticalPlaceholders{placeholderEnding(Placeholder::Top),
                                                       placeholderEnding(Placeholder::Height),
                                                       placeholderEnding(Placeholder::Bottom)};
inline constexpr AxisPlaceholders horizontalPlaceholders{placeholderEnding(Placeholder::Left),
                                                         placeholderEnding(Placeholder::Width),
                                                         placeholderEnding(Placeholder::Right)};

// "[Monitor%d" for one monitor number. Consecutive groups nearly always share
// their monitor, so the number is formatted anew only when it changes.
class MonitorPrefix {
 public:
  const PaddedText& of(std::int32_t monitor);

 private:
  PaddedText text_ = paddedText(placeholderOpening, "0");
  std::int32_t monitor_ = 0;
};

// One edge expression and its line end as the file holds them, formed once and
// written after both the trigger key and the grid key.
class EdgeText {
 public:
  // Room for the longest expression and for a padded block copied at its end.
  static constexpr std::size_t capacity = 144;

  std::string_view view() const { return {text_, size_}; }
  void clear() { size_ = 0; }
  // The whole block, padding included: what follows view() is of no meaning.
  const char* block() const { return text_; }
  void append(std::string_view piece) {
    std::memcpy(text_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }
  void append(const PaddedText& piece) {
    std::memcpy(text_ + size_, piece.text, PaddedText::paddedSize);
    size_ += piece.size;
  }
  // The values of a layout are nearly all below 10000: those are put from a
  // table of digit pairs, the rest by to_chars.
  template <typename Integer>
  void appendNumber(Integer value) {
    if (value >= 0 && value < 10000) return appendBelow10000(static_cast<unsigned>(value));
    size_ =
        static_cast<std::size_t>(std::to_chars(text_ + size_, text_ + capacity, value).ptr - text_);
  }

 private:
  static constexpr char digitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";

  void appendBelow10000(unsigned value) {
    char* out = text_ + size_;
    if (value < 10) {
      out[0] = static_cast<char>('0' + value);
      size_ += 1;
    } else if (value < 100) {
      std::memcpy(out, digitPairs + 2 * value, 2);
      size_ += 2;
    } else if (value < 1000) {
      out[0] = static_cast<char>('0' + value / 100);
      std::memcpy(out + 1, digitPairs + 2 * (value % 100), 2);
      size_ += 3;
    } else {
      std::memcpy(out, digitPairs + 2 * (value / 100), 2);
      std::memcpy(out + 2, digitPairs + 2 * (value % 100), 2);
      size_ += 4;
    }
  }

  char text_[capacity];
  std::size_t size_ = 0;
};

// Writes one edge expression for the share sn/sd and pixel term pn/pd, then
// "\n", with the placeholders of the axis after the monitor's prefix.
void writeEdgeExpression(EdgeText& stream, const PaddedText& prefix, std::int32_t sn,
                         std::int32_t sd, std::int32_t pn, std::int32_t pd,
                         const AxisPlaceholders& axis);

// Writes the section of group number group (from 1) for its placement, as
// the whole file writes it, the blank line after it included.
void writeGroupSection(TextOutput& out, std::size_t group, const WindowPlacement& placement);

// Writes the whole grid file text for the placements.
void writeGridText(TextOutput& out, const PlacementSequence& placements);
