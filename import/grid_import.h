#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspection/diagnostics.h"

// A grid file turned back into the layout description whose conversion gives
// it: the same rectangles under the same group numbers, or, when asked to
// renumber, under the numbers that description gives them.

struct GridImport {
  std::string text;  // the grid file as read, line ends LF: where diagnostics point
  DiagnosticList diagnostics;
  std::optional<std::string> description;  // held when it could be imported
  // The groups whose number the description changes, old then new, in the
  // description's order.
  std::vector<std::pair<long long, long long>> renumbered;
};

// Imports the bytes of a grid file; source names it in the description's
// comment. With renumber, a layout that no description numbers as the file
// does is imported under new numbers; without it, that is an error.
GridImport importGrid(std::string_view bytes, std::string_view source, bool renumber);

// "3 → 2, 2 → 3", at most the first most pairs, with how many more.
std::string renumberingText(const std::vector<std::pair<long long, long long>>& renumbered,
                            std::size_t most);
