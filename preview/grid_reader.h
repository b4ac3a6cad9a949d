#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "output/grid_format.h"
#include "preview/rational.h"

// A grid file read back: its groups, each with the eight edge expressions of
// its trigger and grid rectangles, ready to evaluate for any monitor geometry.

struct ExpressionToken {
  enum Kind { Number, Monitor, Plus, Minus, Times, Divide } kind;
  RationalInt number = 0;       // for Number
  std::int32_t monitor = 0;     // for Monitor
  Placeholder placeholder = Placeholder::Left;
};

struct EdgeExpression {
  std::vector<ExpressionToken> tokens;
  int line = 0;
};

struct GridGroup {
  long long number = 0;
  int line = 0;
  std::array<EdgeExpression, edgeKeyCount> edges;  // in the order of EdgeKey
};

struct GridFile {
  std::vector<GridGroup> groups;
  std::set<std::int32_t> monitors;  // every monitor a placeholder names
};

// Reads the text of a grid file; on failure returns false with "LINE: what is wrong".
bool readGridText(std::string_view text, GridFile& grid, std::string& error);

// The value of a placeholder for the monitor geometry in use.
using PlaceholderValue = std::function<Rational(std::int32_t monitor, Placeholder)>;

// Evaluates an expression exactly; on failure returns nothing with "LINE: what is wrong".
std::optional<Rational> evaluate(const EdgeExpression& expression, const PlaceholderValue& value, std::string& error);
