#include "inspection/grid_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/monitor_geometry.h"

namespace {

// Monitor 1 at (100, 50), 1920 by 1080; monitor -2 at (0, 0), 600 by 400.
const std::map<std::int32_t, MonitorGeometry> monitors =
    arrangeMonitors({}, {{1, {1920, 1080, 100, 50}}, {-2, {600, 400, 0, 0}}});
const PlaceholderValue geometry = placeholderValues(monitors);

std::string group(const std::string& left) {
  return "[1]\n  TriggerTop = [Monitor1Top]\n  TriggerRight = [Monitor1Right]\n  TriggerBottom = "
         "[Monitor1Bottom]\n"
         "  TriggerLeft = " +
         left +
         "\n  GridTop = [Monitor1Top]\n  GridRight = [Monitor1Right]\n"
         "  GridBottom = [Monitor1Bottom]\n  GridLeft = " +
         left + "\n";
}

std::string oneGroup(const std::string& left) {
  return "[Groups]\n  NumberOfGroups = 1\n\n" + group(left);
}

// What the reader says of text, as the check mode shows it.
std::string diagnosticsOf(const std::string& text, GridFile* grid = nullptr) {
  DiagnosticList diagnostics;
  GridFile read = readGridText(text, diagnostics);
  diagnostics.locate(text);
  if (grid != nullptr) *grid = std::move(read);
  return formatDiagnostics(diagnostics, "g", text);
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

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
      {"- - -5", {-5, 1}},
  };
  for (const ValueCase& c : cases) {
    const std::string text = oneGroup(c.expression);
    GridFile grid;
    ASSERT_EQ(diagnosticsOf(text, &grid), "") << c.expression;
    std::string error;
    std::size_t at = 0;
    std::optional<Rational> value =
        evaluate(grid.groups[0].edges[TriggerLeft], geometry, error, at);
    ASSERT_TRUE(value.has_value()) << error;
    Rational expected = normalized(c.expected.num, c.expected.den);
    EXPECT_EQ(value->num, expected.num) << c.expression;
    EXPECT_EQ(value->den, expected.den) << c.expression;
  }
}

TEST(GridReader, ReadsWhatTheConverterWritesWithCrLf) {
  std::string text = "[Groups]\r\n\r\n  NumberOfGroups = 2\r\n\r\n" + group("[Monitor1Left]") +
                     group("[Monitor-2Left]");
  GridFile grid;
  ASSERT_EQ(diagnosticsOf(text, &grid), "");
  ASSERT_EQ(grid.groups.size(), 2u);
  EXPECT_EQ(text.compare(grid.groups[1].offset, 4, "[1]\n"), 0);
  EXPECT_EQ(grid.monitors, (std::set<std::int32_t>{-2, 1}));
  EXPECT_EQ(grid.groups[0].gridMonitor, 1);
  EXPECT_EQ(grid.groups[1].gridMonitor, std::nullopt);  // it names monitors 1 and -2
  // Monitor -2 between two of monitor 1 in one edge, read afresh and read again.
  const std::string between = "[Monitor1Left] + [Monitor-2Width] * 0 + [Monitor1Width] * 0";
  ASSERT_EQ(
      diagnosticsOf("[Groups]\nNumberOfGroups = 2\n" + group(between) + group(between), &grid), "");
  ASSERT_EQ(grid.groups.size(), 2u);
  EXPECT_EQ(grid.groups[0].gridMonitor, std::nullopt);
  EXPECT_EQ(grid.groups[1].gridMonitor, std::nullopt);
}

TEST(GridReader, KeepsOnlyTheGroupsItCanDraw) {
  const std::string text = "[Groups]\nNumberOfGroups = 3\n" + group("[Monitor1Left]") +
                           "[2]\nGridTop = 1\n" + group("[Monitor1Left] % 2") +
                           group("[Monitor1Left] + 1");
  GridFile grid;
  diagnosticsOf(text, &grid);
  ASSERT_EQ(grid.groups.size(), 2u);
  EXPECT_EQ(grid.groups[1].edges[GridLeft].text, "[Monitor1Left] + 1");
}

struct ProblemCase {
  std::string text;
  std::string problem;  // the first line of what the reader says
};

TEST(GridReader, NamesTheLineColumnAndWhatIsWrong) {
  const ProblemCase cases[] = {
      {"", "g:1:1: error: a grid file starts with its [Groups] section"},
      {"[1]\n", "g:1:1: error: a grid file starts with its [Groups] section"},
      {"[Groups]\n", "g:1:1: error: no NumberOfGroups in [Groups]"},
      {"[Groups]\nNumberOfGroups = many\n", "g:2:18: error: NumberOfGroups must be a whole number"},
      {"[Groups]\nNumberOfGroups = 0\n Colour = red\n",
       "g:3:2: error: unknown key Colour in [Groups]"},
      {"[Groups]\nNumberOfGroups = 2\n\n" + group("[Monitor1Left]"),
       "g:2: warning: NumberOfGroups is 2 but the file has 1 groups"},
      {oneGroup("[Monitor1Middle]"), "g:8:17: error: unknown placeholder [Monitor1Middle]"},
      {oneGroup("[Monitor1Left] +"), "g:8:33: error: edge expression ends too early"},
      {oneGroup("[Monitor1Left] 5"), "g:8:32: error: unexpected token after the expression"},
      {oneGroup("[Monitor1Left] * / 2"),
       "g:8:34: error: an operator where a number or placeholder belongs"},
      {oneGroup("[Monitor1Left] % 2"),
       "g:8:32: error: unexpected character '%' in an edge expression"},
      {oneGroup(""), "g:8:16: error: empty edge expression"},
      {oneGroup("1") + "  GridLeft = 2\n",
       "g:13:3: warning: GridLeft given twice; the first is used"},
      {oneGroup("1") + "  Colour = red\n", "g:13:3: error: unknown key Colour"},
      {"[Groups]\nNumberOfGroups = 1\n[1]\nTriggerTop = 1\n",
       "g:3: warning: group 1 has no TriggerRight, TriggerBottom, TriggerLeft, GridTop, GridRight, "
       "GridBottom and "
       "GridLeft; it is not drawn"},
      {"[Groups]\nNumberOfGroups = 1\n[one]\n", "g:3:1: error: unknown section [one]"},
      {"[Groups]\nNumberOfGroups = 1\n[1\n", "g:3:1: error: a section name must end with ']'"},
      {oneGroup("1") + "TriggerTop\n", "g:13:1: error: expected KEY = VALUE"},
      // Mistyped names get the one they are close to.
      {oneGroup("[Monitor1Lft]"),
       "g:8:17: error: unknown placeholder [Monitor1Lft]; did you mean [Monitor1Left]?"},
      {oneGroup("[monitor1left]"),
       "g:8:17: error: unknown placeholder [monitor1left]; did you mean [Monitor1Left]?"},
      {oneGroup("[Montor-2Width]"),
       "g:8:17: error: unknown placeholder [Montor-2Width]; did you mean [Monitor-2Width]?"},
      {oneGroup("1") + "  GridLeftt = 1\n",
       "g:13:3: error: unknown key GridLeftt; did you mean GridLeft?"},
      {"[Groups]\nNumberOfGroups = 0\nTriggerTop = 1\n",
       "g:3:1: error: unknown key TriggerTop in [Groups]"},
      {oneGroup("1234567890123456789"), "g:8:17: error: number too long: 1234567890123456789"},
      {oneGroup("999999999999999999 * 999999999999999999"),
       "g:8:38: error: a value too large to evaluate exactly"},
      {oneGroup("[Monitor1Left] / 0"), "g:8:34: error: division by zero"},
      // Control bytes never reach a terminal raw, and long echoes are cut.
      {oneGroup("\x1b[2J"), "g:8:17: error: unexpected character '\\x1B' in an edge expression"},
      {oneGroup("[" + std::string(100, 'x') + "]"),
       "g:8:17: error: unknown placeholder [" + std::string(39, 'x') + "..."},
  };
  for (const ProblemCase& c : cases)
    EXPECT_EQ(firstLine(diagnosticsOf(c.text)), c.problem) << c.text;
}

TEST(GridReader, ShowsTheLineOfEachErrorWithACaret) {
  EXPECT_EQ(diagnosticsOf(oneGroup("[Monitor1Left] % 2")),
            "g:8:32: error: unexpected character '%' in an edge expression\n"
            "  TriggerLeft = [Monitor1Left] % 2\n"
            "                               ^\n"
            "g:12:29: error: unexpected character '%' in an edge expression\n"
            "  GridLeft = [Monitor1Left] % 2\n"
            "                            ^\n");
}

// An error on a line does not hide what the warnings say of the rest.
TEST(GridReader, WarningsStandBesideErrors) {
  const std::string text = "[Groups]\nNumberOfGroups = 2\n[1]\nTriggerTop = 1\nColour = red\n";
  EXPECT_EQ(diagnosticsOf(text),
            "g:2: warning: NumberOfGroups is 2 but the file has 1 groups\n"
            "g:3: warning: group 1 has no TriggerRight, TriggerBottom, TriggerLeft, GridTop, "
            "GridRight, GridBottom "
            "and GridLeft; it is not drawn\n"
            "g:5:1: error: unknown key Colour\nColour = red\n^\n");
}

TEST(GridReader, GoesOnAfterALineItCannotUse) {
  const std::string text =
      "[Groups]\nNumberOfGroups = 2\n[one]\nGridTop = 1\n" + group("[Monitor1Left] ; 1");
  EXPECT_EQ(diagnosticsOf(text),
            "g:3:1: error: unknown section [one]\n[one]\n^\n"
            "g:9:32: error: unexpected character ';' in an edge expression\n"
            "  TriggerLeft = [Monitor1Left] ; 1\n                               ^\n"
            "g:13:29: error: unexpected character ';' in an edge expression\n"
            "  GridLeft = [Monitor1Left] ; 1\n                            ^\n");
}

TEST(GridReader, AnEndlessRunOfMinusSignsIsCountedNotRecursedInto) {
  const std::string text = oneGroup(std::string(200001, '-') + "1");
  GridFile grid;
  ASSERT_EQ(diagnosticsOf(text, &grid), "");
  std::string error;
  std::size_t at = 0;
  std::optional<Rational> value = evaluate(grid.groups[0].edges[GridLeft], geometry, error, at);
  ASSERT_TRUE(value.has_value()) << error;
  EXPECT_EQ(value->num, -1);
}

TEST(GridReader, DivisionByZeroAtTheGeometryIsFoundWhereItHappens) {
  // Monitor -2 has its top edge at 0.
  const std::string text = oneGroup("[Monitor1Left] / [Monitor-2Top]");
  GridFile grid;
  ASSERT_EQ(diagnosticsOf(text, &grid), "");
  std::string error;
  std::size_t at = 0;
  EXPECT_FALSE(evaluate(grid.groups[0].edges[GridLeft], geometry, error, at));
  EXPECT_EQ(error, "division by zero");
  EXPECT_EQ(text.compare(at, 15, "[Monitor-2Top]\n"), 0);
}

}  // namespace
