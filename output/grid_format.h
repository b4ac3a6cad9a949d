#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "layout/placeholder.h"

// The texts of the grid file format, shared by what writes it and what reads it back.

inline constexpr std::string_view groupsSection = "Groups";
inline constexpr std::string_view numberOfGroupsKey = "NumberOfGroups";

// The keys of a group section, in the order they are written.
enum EdgeKey {
  TriggerTop,
  TriggerRight,
  TriggerBottom,
  TriggerLeft,
  GridTop,
  GridRight,
  GridBottom,
  GridLeft
};
inline constexpr std::size_t edgeKeyCount = 8;

inline constexpr std::string_view edgeKeyNames[edgeKeyCount] = {
    "TriggerTop", "TriggerRight", "TriggerBottom", "TriggerLeft",
    "GridTop",    "GridRight",    "GridBottom",    "GridLeft",
};

// Each key as written: two spaces, the name filled with spaces to 13
// characters, " = ". So every '=' stands in column 17 and every expression
// begins in column 19.
inline constexpr std::size_t edgeKeyNameWidth = 13;
inline constexpr std::size_t edgeKeyTextSize = 2 + edgeKeyNameWidth + 3;
using EdgeKeyText = std::array<char, edgeKeyTextSize>;

constexpr std::array<EdgeKeyText, edgeKeyCount> edgeKeyTextsOfNames() {
  std::array<EdgeKeyText, edgeKeyCount> texts{};
  for (std::size_t k = 0; k < edgeKeyCount; ++k) {
    texts[k].fill(' ');
    for (std::size_t i = 0; i < edgeKeyNames[k].size(); ++i) texts[k][2 + i] = edgeKeyNames[k][i];
    texts[k][2 + edgeKeyNameWidth + 1] = '=';
  }
  return texts;
}
inline constexpr std::array<EdgeKeyText, edgeKeyCount> edgeKeyTexts = edgeKeyTextsOfNames();

constexpr bool edgeKeyNamesFit() {
  for (std::string_view name : edgeKeyNames) {
    if (name.size() > edgeKeyNameWidth) return false;
  }
  return true;
}
static_assert(edgeKeyNamesFit(), "a longer key name would move the '=' out of column 17");
