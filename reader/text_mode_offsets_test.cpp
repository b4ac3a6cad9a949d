#include "reader/text_mode_offsets.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/text_input.h"

namespace {

// Every text offset lands on the byte text mode made it from.
TEST(TextModeOffsets, EachTextByteMapsToTheByteItCameFrom) {
  for (std::string bytes :
       {std::string("a\r\nb\r\n"), std::string("\r\r\nx\ry\n"), std::string("ab\x1a\r\nc"),
        std::string("\r\n\r\n"), std::string("plain\n")}) {
    const std::string text = textModeText(bytes);
    const TextModeOffsets offsets(bytes);
    for (std::size_t t = 0; t < text.size(); ++t) {
      const std::size_t b = offsets.byteOffset(t);
      if (text[t] == '\n' && b + 1 < bytes.size() && bytes[b] == '\r') {
        EXPECT_EQ(bytes[b + 1], '\n') << "offset " << t << " of " << testing::PrintToString(bytes);
      } else {
        EXPECT_EQ(bytes[b], text[t]) << "offset " << t << " of " << testing::PrintToString(bytes);
      }
      EXPECT_EQ(offsets.textOffset(b), t);
    }
    EXPECT_EQ(offsets.byteOffset(text.size()), offsets.readEnd());
  }
}

TEST(TextModeOffsets, LineEndsOfTheFirstLineAndWhereReadingStops) {
  EXPECT_TRUE(TextModeOffsets("a\r\nb\n").crlfLines());
  EXPECT_FALSE(TextModeOffsets("a\nb\r\n").crlfLines());
  EXPECT_FALSE(TextModeOffsets("no line end").crlfLines());
  EXPECT_EQ(TextModeOffsets("ab\x1a\r\n").readEnd(), 2u);
  EXPECT_EQ(TextModeOffsets("abc").readEnd(), 3u);
}

}  // namespace
