#include "inspection/figure_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FigureText, ShowsWhereAFigureIsNotWholeWithAsFewDecimalsAsThatTakes) {
  struct Case {
    Rational value;
    const char* text;
  };
  const Case cases[] = {
      {{1920, 1}, "1920"},
      {{3840, 2}, "1920"},  // not in lowest terms
      {{640, 3}, "213.33"},
      {{-1, 2}, "-0.5"},
      {{1248000001, 650000}, "1920.000002"},  // two decimals would read 1920
      {{-1, 500000}, "-0.000002"},
      {{1919999999, 1000000}, "1919.999999"},
      {{1, 10000000000000}, "1/10000000000000"},  // past twelve decimals
  };
  for (const Case& c : cases) EXPECT_EQ(figureText(c.value), c.text) << c.text;
}

}  // namespace
