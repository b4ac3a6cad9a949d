#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checks/diagnostics.h"
#include "geometry/monitor_geometry.h"
#include "geometry/rational.h"
#include "output/grid_format.h"

// A grid file read back: its groups, each with the eight edge expressions of
// its trigger and grid rectangles, ready to evaluate for any monitor geometry.

struct ExpressionToken {
  enum Kind { Number, Monitor, Plus, Minus, Times, Divide } kind;
  std::size_t offset = 0;       // where it stands in the text
  RationalInt number = 0;       // for Number
  std::int32_t monitor = 0;     // for Monitor
  Placeholder placeholder = Placeholder::Left;
};

struct EdgeExpression {
  std::vector<ExpressionToken> tokens;
  std::size_t offset = 0;  // where the value starts in the text
  bool given = false;      // the key stands in the section
  bool readable = false;   // and its value could be read
};

struct GridGroup {
  long long number = 0;
  std::size_t offset = 0;  // where its section line starts
  std::array<EdgeExpression, edgeKeyCount> edges;  // in the order of EdgeKey

  bool complete() const;
};

struct GridFile {
  std::vector<GridGroup> groups;
  std::set<std::int32_t> monitors;  // every monitor a placeholder names
};

// Reads the text of a grid file, its line ends LF; every problem goes to
// diagnostics, and reading goes on after a line it cannot use.
GridFile readGridText(std::string_view text, DiagnosticList& diagnostics);

// Evaluates an expression exactly; on failure returns nothing, with what is
// wrong and the offset of the token where it goes wrong.
std::optional<Rational> evaluate(const EdgeExpression& expression, const PlaceholderValue& value, std::string& error,
                                 std::size_t& errorOffset);
