#include "preview/grid_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "preview/monitor_geometry.h"

namespace {

// Monitor 1 at (100, 50), 1920 by 1080; monitor -2 at (0, 0), 600 by 400.
const std::map<std::int32_t, MonitorGeometry> monitors =
    arrangeMonitors({}, {{1, {1920, 1080, 100, 50}}, {-2, {600, 400, 0, 0}}});
const PlaceholderValue geometry = placeholderValues(monitors);

std::string group(const std::string& left) {
  return "[1]\n  TriggerTop = [Monitor1Top]\n  TriggerRight = [Monitor1Right]\n  TriggerBottom = [Monitor1Bottom]\n"
         "  TriggerLeft = " + left + "\n  GridTop = [Monitor1Top]\n  GridRight = [Monitor1Right]\n"
         "  GridBottom = [Monitor1Bottom]\n  GridLeft = " + left + "\n";
}

std::string oneGroup(const std::string& left) { return "[Groups]\n  NumberOfGroups = 1\n\n" + group(left); }

struct ValueCase {
  std::string expression;
  Rational expected;
};

TEST(GridReader, EvaluatesEdgeExpressionsExactly) {
  const ValueCase cases[] = {
      {"[Monitor1Left]", {100, 1}},
      {"[Monitor1Right] - 200", {1820, 1}},
      {"[Monitor1Left] + [Monitor1Width] / 3 - 200/3", {100 * 3 + 1920 - 200, 3}},
      {"[Monitor1Left] + [Monitor1Width] / 4 * 3 + 10/3", {100 * 3 + 1440 * 3 + 10, 3}},
      {"[Monitor1Left] + [Monitor1Width] / -2 * -1", {1060, 1}},
      {"[Monitor1Left] + [Monitor1Width] / 7", {100 * 7 + 1920, 7}},
      {"[Monitor-2Bottom] - 1/2", {799, 2}},
      {"-5 + 2 * 3", {1, 1}},
  };
  for (const ValueCase& c : cases) {
    GridFile grid;
    std::string error;
    ASSERT_TRUE(readGridText(oneGroup(c.expression), grid, error)) << error;
    std::optional<Rational> value = evaluate(grid.groups[0].edges[TriggerLeft], geometry, error);
    ASSERT_TRUE(value.has_value()) << error;
    Rational expected = normalized(c.expected.num, c.expected.den);
    EXPECT_EQ(value->num, expected.num) << c.expression;
    EXPECT_EQ(value->den, expected.den) << c.expression;
  }
}

TEST(GridReader, ReadsWhatTheConverterWritesWithCrLf) {
  std::string text = "[Groups]\r\n\r\n  NumberOfGroups = 2\r\n\r\n" + group("[Monitor1Left]") + group("[Monitor-2Left]");
  GridFile grid;
  std::string error;
  ASSERT_TRUE(readGridText(text, grid, error)) << error;
  ASSERT_EQ(grid.groups.size(), 2u);
  EXPECT_EQ(grid.groups[1].line, 14);
  EXPECT_EQ(grid.monitors, (std::set<std::int32_t>{-2, 1}));
}

struct ErrorCase {
  std::string text;
  std::string error;
};

TEST(GridReader, NamesTheLineAndWhatIsWrong) {
  const ErrorCase cases[] = {
      {"", "1: a grid file starts with its [Groups] section"},
      {"[1]\n", "1: a grid file starts with its [Groups] section"},
      {"[Groups]\n", "1: no NumberOfGroups in [Groups]"},
      {"[Groups]\nNumberOfGroups = many\n", "2: NumberOfGroups must be a whole number"},
      {"[Groups]\nNumberOfGroups = 2\n\n" + group("[Monitor1Left]"), "2: NumberOfGroups is 2 but the file has 1 groups"},
      {oneGroup("[Monitor1Middle]"), "8: unknown placeholder [Monitor1Middle]"},
      {oneGroup("[Monitor1Left] +"), "8: edge expression ends too early"},
      {oneGroup("[Monitor1Left] 5"), "8: unexpected token after the expression"},
      {oneGroup("[Monitor1Left] * / 2"), "8: an operator where a number or placeholder belongs"},
      {oneGroup("[Monitor1Left] % 2"), "8: unexpected character '%' in an edge expression"},
      {oneGroup(""), "8: empty edge expression"},
      {oneGroup("1") + "  GridLeft = 2\n", "13: GridLeft given twice"},
      {oneGroup("1") + "  Colour = red\n", "13: unknown key Colour"},
      {"[Groups]\nNumberOfGroups = 1\n[1]\nTriggerTop = 1\n", "3: group 1 has no TriggerRight"},
      {"[Groups]\nNumberOfGroups = 1\n[one]\n", "3: unknown section [one]"},
      {"[Groups]\nNumberOfGroups = 1\n[1\n", "3: a section name must end with ']'"},
      {"[Groups]\nNumberOfGroups = 1\n[1]\nTriggerTop\n", "4: expected KEY = VALUE"},
      {oneGroup("1234567890123456789"), "8: number too long: 1234567890123456789"},
      {oneGroup("999999999999999999 * 999999999999999999"), "8: a value too large to evaluate exactly"},
  };
  for (const ErrorCase& c : cases) {
    GridFile grid;
    std::string error;
    EXPECT_FALSE(readGridText(c.text, grid, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(GridReader, DivisionByZeroIsFoundWhenReadingOrForTheGeometry) {
  GridFile grid;
  std::string error;
  EXPECT_FALSE(readGridText(oneGroup("[Monitor1Left] / 0"), grid, error));
  EXPECT_EQ(error, "8: division by zero");

  // Monitor -2 has its top edge at 0.
  GridFile atZero;
  error.clear();
  ASSERT_TRUE(readGridText(oneGroup("[Monitor1Left] / [Monitor-2Top]"), atZero, error)) << error;
  EXPECT_FALSE(evaluate(atZero.groups[0].edges[GridLeft], geometry, error));
  EXPECT_EQ(error, "12: division by zero");
}

}  // namespace
