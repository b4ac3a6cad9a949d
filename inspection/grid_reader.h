#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/monitor_geometry.h"
#include "geometry/rational.h"
#include "inspection/diagnostics.h"
#include "output/grid_format.h"

// A grid file read back: its groups, each with the eight edge expressions of
// its trigger and grid rectangles, ready to evaluate for any monitor geometry.

// An edge expression is kept as its text and read again whenever it is
// evaluated: a file of minus signs has a token in every byte, and tokens held
// for later would take many times the file's size.
struct EdgeExpression {
  std::string_view text;   // the value, inside the text that was read
  std::size_t offset = 0;  // where it starts in that text
  bool given = false;      // the key stands in the section
  bool readable = false;   // and its value could be read
};

// A group all of whose edges could be read.
struct GridGroup {
  long long number = 0;
  std::size_t offset = 0;                          // where its section line starts
  std::array<EdgeExpression, edgeKeyCount> edges;  // in the order of EdgeKey
  // The monitor its grid edges name, when they name exactly one.
  std::optional<std::int32_t> gridMonitor;
};

struct GridFile {
  std::vector<GridGroup> groups;    // the complete groups, in the order of the file
  std::set<std::int32_t> monitors;  // every monitor a placeholder names
};

// Reads the text of a grid file, its line ends LF; every problem goes to
// diagnostics, and reading goes on after a line it cannot use. What it returns
// points into text, which must outlive it.
GridFile readGridText(std::string_view text, DiagnosticList& diagnostics);

// An edge expression as a linear form: pixels plus a multiple of each
// placeholder, and the monitors its placeholders name.
struct LinearEdge {
  Rational pixels;
  std::array<Rational, placeholderCount> coefficients{};  // by Placeholder
  std::optional<std::int32_t> monitor;                    // the first one named
  bool manyMonitors = false;                              // another one is named too
};

LinearEdge operator+(LinearEdge a, const LinearEdge& b);
LinearEdge operator-(LinearEdge a, const LinearEdge& b);
LinearEdge operator-(LinearEdge a);
LinearEdge operator*(LinearEdge a, Rational factor);
// a with the monitors b names added to its own.
LinearEdge withMonitorsOf(LinearEdge a, const LinearEdge& b);

// Evaluates an expression exactly; on failure returns nothing, with what is
// wrong and the offset of the token where it goes wrong.
std::optional<Rational> evaluate(const EdgeExpression& expression, const PlaceholderValue& value,
                                 std::string& error, std::size_t& errorOffset);

// Evaluates an expression as a linear form, for every monitor geometry at
// once; nothing, with what is wrong and where, for one that is not linear in
// the placeholders.
std::optional<LinearEdge> evaluateLinear(const EdgeExpression& expression, std::string& error,
                                         std::size_t& errorOffset);
