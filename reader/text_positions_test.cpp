#include "reader/text_positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "é" is two bytes and one UTF-16 unit; the emoji four bytes and two units;
// each one character.
TEST(LineIndex, CharactersCountInTheAgreedUnits) {
  const std::string text = "# \xC3\xA9\xF0\x9F\x98\x80 x\nWINDOW";
  const LineIndex lines(text);
  const std::size_t x = text.find(" x") + 1;
  EXPECT_EQ(lines.positionOf(x, PositionEncoding::Utf8), (TextPosition{0, 9}));
  EXPECT_EQ(lines.positionOf(x, PositionEncoding::Utf16), (TextPosition{0, 6}));
  EXPECT_EQ(lines.offsetOf({0, 9}, PositionEncoding::Utf8), x);
  EXPECT_EQ(lines.offsetOf({0, 6}, PositionEncoding::Utf16), x);
  EXPECT_EQ(lines.positionOf(text.size(), PositionEncoding::Utf16), (TextPosition{1, 6}));
  EXPECT_EQ(lines.positionOf(x, PositionEncoding::Utf32), (TextPosition{0, 5}));
  EXPECT_EQ(lines.offsetOf({0, 5}, PositionEncoding::Utf32), x);
}

TEST(LineIndex, LinesEndWithLfCrLfOrACrAlone) {
  const std::string text = "a\r\nb\rc\nd";
  const LineIndex lines(text);
  EXPECT_EQ(lines.lineCount(), 4u);
  EXPECT_EQ(lines.offsetOf({1, 0}, PositionEncoding::Utf16), 3u);
  EXPECT_EQ(lines.offsetOf({2, 0}, PositionEncoding::Utf16), 5u);
  EXPECT_EQ(lines.offsetOf({3, 0}, PositionEncoding::Utf16), 7u);
  EXPECT_EQ(lines.positionOf(1, PositionEncoding::Utf8),
            (TextPosition{0, 1}));  // the CR of a CR LF ends line 0
  EXPECT_EQ(lines.lineEnd(0), 1u);
}

TEST(LineIndex, PositionsPastTheTextAreClamped) {
  const LineIndex lines("ab\ncd");
  EXPECT_EQ(lines.offsetOf({0, 99}, PositionEncoding::Utf8), 2u);  // the end of line 0, not line 1
  EXPECT_EQ(lines.offsetOf({7, 0}, PositionEncoding::Utf8), 5u);
  EXPECT_EQ(lines.positionOf(99, PositionEncoding::Utf8), (TextPosition{1, 2}));
}

// Every offset, the middle of a sequence and past the end among them, given
// in descending order: each as positionOf alone puts it.
TEST(LineIndex, ManyPositionsAtOnceAreEachAsAlone) {
  const std::string text =
      "a\xC3\xA9 \xF0\x9F\x98\x80"
      "b\r\n\rc\xE2\x82\xAC\nd";
  const LineIndex lines(text);
  std::vector<std::size_t> offsets;
  for (std::size_t o = text.size() + 2; o-- > 0;) offsets.push_back(o);
  for (PositionEncoding encoding :
       {PositionEncoding::Utf8, PositionEncoding::Utf16, PositionEncoding::Utf32}) {
    const std::vector<TextPosition> positions = lines.positionsOf(offsets, encoding);
    ASSERT_EQ(positions.size(), offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k)
      EXPECT_EQ(positions[k], lines.positionOf(offsets[k], encoding)) << offsets[k];
  }
}

}  // namespace
