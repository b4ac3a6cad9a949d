#include "output/writeback.h"

#include <gtest/gtest.h>

namespace {

TEST(WritebackEnd, StartsEachStepOnceWhenTheFileReachesIt) {
  constexpr std::uint64_t step = writebackStep;
  struct Growth {
    std::uint64_t before, after, end;
  };
  const Growth cases[] = {
      {0, 0, 0},
      {0, step - 1, 0},
      {0, step, step},             // exactly a step: it is complete
      {step - 1, step + 1, step},  // a write across the step
      {step, step + 1, 0},         // started when the file reached it
      {step, 2 * step - 1, 0},
      {step + 1, 3 * step + 5, 3 * step},  // several steps in one write: up to the last
      {5 * step, 5 * step, 0},
  };
  for (const Growth& g : cases) {
    EXPECT_EQ(writebackEnd(g.before, g.after), g.end) << g.before << " to " << g.after;
  }
}

}  // namespace
