#include "inspection/placeholder_suggestion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// What is suggested is a placeholder the grid file reader reads, never the text as written.
TEST(MeantPlaceholder, SuggestsOnlyAPlaceholderThatReads) {
  const struct {
    const char* written;
    std::optional<std::string> meant;
  } cases[] = {
      {"[Monitor1Lft]", "[Monitor1Left]"},
      {"[monitor1left]", "[Monitor1Left]"},
      {"[Montor-2Width]", "[Monitor-2Width]"},
      {"[Montor-2147483648Top]", "[Monitor-2147483648Top]"},
      {"[Monitor2147483647Bottm]", "[Monitor2147483647Bottom]"},
      // Monitor numbers beyond 32 bits: no placeholder is close.
      {"[Monitor2147483648Top]", std::nullopt},
      {"[monitor2147483648top]", std::nullopt},
      {"[Monitor-2147483649Top]", std::nullopt},
      {"[Monitor99999999999999999999Left]", std::nullopt},
      {"[MonitorLeft]", std::nullopt},
      {"[Monitor-Left]", std::nullopt},
      {"[Monitor1]", std::nullopt},
      {"[Window1Left]", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(meantPlaceholder(c.written), c.meant) << c.written;
  }
}

}  // namespace
