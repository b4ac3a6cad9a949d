#pragma once

#include <cstddef>
#include <string_view>

#include "layout/placeholder.h"

// The texts of the grid file format, shared by what writes it and what reads it back.

inline constexpr std::string_view groupsSection = "Groups";
inline constexpr std::string_view numberOfGroupsKey = "NumberOfGroups";

// The header up to its count: the section line, an empty line, and the key.
inline constexpr std::string_view headerBeforeCount = "[Groups]\n\n  NumberOfGroups = ";
static_assert(headerBeforeCount.substr(1, groupsSection.size()) == groupsSection &&
              headerBeforeCount.substr(12, numberOfGroupsKey.size()) == numberOfGroupsKey);

// The keys of a group section, in the order they are written.
enum EdgeKey { TriggerTop, TriggerRight, TriggerBottom, TriggerLeft, GridTop, GridRight, GridBottom, GridLeft };
inline constexpr std::size_t edgeKeyCount = 8;

inline constexpr std::string_view edgeKeyNames[edgeKeyCount] = {
    "TriggerTop", "TriggerRight", "TriggerBottom", "TriggerLeft",
    "GridTop",    "GridRight",    "GridBottom",    "GridLeft",
};

// Each key as written: two spaces, the name filled to 13 characters, " = ".
inline constexpr std::string_view edgeKeyTexts[edgeKeyCount] = {
    "  TriggerTop    = ", "  TriggerRight  = ", "  TriggerBottom = ", "  TriggerLeft   = ",
    "  GridTop       = ", "  GridRight     = ", "  GridBottom    = ", "  GridLeft      = ",
};
inline constexpr std::size_t edgeKeyTextSize = 18;

constexpr bool keyTextsMatchTheirNames() {
  for (std::size_t k = 0; k < edgeKeyCount; ++k) {
    std::string_view text = edgeKeyTexts[k];
    std::string_view name = edgeKeyNames[k];
    if (text.size() != edgeKeyTextSize || text.substr(0, 2) != "  " || text.substr(2, name.size()) != name) return false;
    for (std::size_t i = 2 + name.size(); i < 15; ++i) {
      if (text[i] != ' ') return false;
    }
    if (text.substr(15) != " = ") return false;
  }
  return true;
}
static_assert(keyTextsMatchTheirNames(), "every '=' stands in column 17, every expression begins in column 19");
