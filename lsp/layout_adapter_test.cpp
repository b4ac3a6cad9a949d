#include "lsp/layout_adapter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string windowsOf(const PlacedDivision& division, const LayoutAnalysis& analysis) {
  std::string text;
  for (std::size_t i = 0; i < windowCount(division); ++i) {
    const PlacedWindow w = placedWindow(division, analysis, i);
    text += std::to_string(w.group) + ": " + areaText(w.left, w.top, w.width, w.height) + "\n";
  }
  return text;
}

// Documents are analysed as values: two kept side by side, their windows
// placed afterwards and in the other order, give what each gives alone.
TEST(LayoutAdapter, AnalysesOfSeveralDocumentsLiveSideBySide) {
  const std::string one = "MONITOR 1 HSTACK ( WINDOW WINDOW 3 )\n";
  const std::string two = "MONITOR 2 VSTACK ( WINDOW 100! WINDOW 0 HSTACK ( WINDOWW ) )\n";
  const std::string three = "MONITOR 1 VSTACK ( WINDOW WINDOW )\n";
  const LayoutAnalysis first = analyseLayout(one, {"1=1000x400"});
  const LayoutAnalysis second = analyseLayout(two, {});
  const LayoutAnalysis third = analyseLayout(three, {});
  const auto thirdWindows = divideLayout(three);
  const auto firstWindows = divideLayout(one);
  EXPECT_EQ(windowsOf(*firstWindows, first), "1: 250x400 at (0, 0)\n2: 750x400 at (250, 0)\n");
  EXPECT_EQ(windowsOf(*thirdWindows, third), "1: 1920x540 at (0, 0)\n2: 1920x540 at (0, 540)\n");
  ASSERT_EQ(second.diagnostics.size(), 1u);
  EXPECT_TRUE(second.refused);
  EXPECT_EQ(second.diagnostics[0].message, analyseLayout(two, {}).diagnostics[0].message);
  EXPECT_EQ(windowCount(*divideLayout(two)), 0u);
  EXPECT_TRUE(first.diagnostics.empty());
  EXPECT_EQ(gridSection(*firstWindows, 1).substr(0, 4), "[2]\n");
}

}  // namespace
