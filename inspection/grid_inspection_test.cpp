#include "inspection/grid_inspection.h"

#include <gtest/gtest.h>

#include <string>

#include "inspection/window_checks.h"

namespace {

const std::string header = "[Groups]\n  NumberOfGroups = 1\n[1]\n";
const std::string keys =
    "  TriggerTop    = [Monitor1Top]\n"
    "  TriggerRight  = [Monitor1Right]\n"
    "  TriggerBottom = [Monitor1Bottom]\n"
    "  TriggerLeft   = [Monitor1Left]\n"
    "  GridTop       = [Monitor1Top]\n"
    "  GridRight     = [Monitor1Right]\n"
    "  GridBottom    = [Monitor1Bottom]\n"
    "  GridLeft      = [Monitor1Left]\n";

// The windows as drawn, grid and trigger rectangles.
std::string drawn(const GridInspection& inspection) {
  std::string text;
  inspection.forEachWindow([&](const WindowView& w) {
    text += std::to_string(w.group) + ": grid " + rectText(w.grid) + ", trigger " +
            rectText(w.trigger) + "\n";
  });
  return text;
}

// The warning says the first of a repeated key is used: that is the value drawn.
TEST(GridInspection, DrawsTheFirstOfARepeatedKey) {
  const GridInspection alone(header + keys, {});
  ASSERT_NE(drawn(alone), "");
  const struct {
    std::string repeat;
    std::string warning;
  } cases[] = {
      {"  GridLeft      = [Monitor1Left] + 100\n", "GridLeft given twice; the first is used"},
      {"  TriggerTop    = [Monitor1Top] + 100\n", "TriggerTop given twice; the first is used"},
  };
  for (const auto& c : cases) {
    const GridInspection inspection(header + keys + c.repeat, {});
    ASSERT_EQ(inspection.diagnostics().shown().size(), 1u) << c.repeat;
    EXPECT_EQ(inspection.diagnostics().shown()[0].message, c.warning);
    EXPECT_EQ(drawn(inspection), drawn(alone)) << c.repeat;
  }
}

}  // namespace
