#include "reader/source_location.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LocateOffset, CountsLinesAndColumnsFromOne) {
  const std::string text = "first\n\tsecond\n\nlast";
  struct Case {
    std::size_t offset, line, column, lineStart, lineEnd;
  };
  const Case cases[] = {
      {0, 1, 1, 0, 5},  {4, 1, 5, 0, 5},    {5, 1, 6, 0, 5},    {6, 2, 1, 6, 13},
      {8, 2, 3, 6, 13}, {14, 3, 1, 14, 14}, {15, 4, 1, 15, 19}, {19, 4, 5, 15, 19},
  };
  for (const Case& c : cases) {
    SourcePosition at = locateOffset(text, c.offset);
    EXPECT_EQ(at.line, c.line) << c.offset;
    EXPECT_EQ(at.column, c.column) << c.offset;
    EXPECT_EQ(at.lineStart, c.lineStart) << c.offset;
    EXPECT_EQ(at.lineEnd, c.lineEnd) << c.offset;
  }
  EXPECT_EQ(locateOffset("", 0).line, 1u);
}

struct ExcerptCase {
  std::string text;
  std::size_t offset;
  std::string excerpt;
};

TEST(SourceExcerpt, ShowsTheLineWithACaretUnderTheColumn) {
  const std::string longLine = std::string(300, 'a') + "X" + std::string(300, 'b');
  const ExcerptCase cases[] = {
      {"MONITOR 1 HSTACK ( WINDOW , WINDOW )", 26, "MONITOR 1 HSTACK ( WINDOW , WINDOW )\n                          ^\n"},
      // Tabs stay tabs, so that the caret lines up on any tab width.
      {"#\n\tWINDOW\t;", 10, "\tWINDOW\t;\n\t      \t^\n"},
      // Escapes take their room in the caret line too.
      {"\x1b[31m ;", 6, "\\x1B[31m ;\n         ^\n"},
      // At the end of input the caret stands after the last byte.
      {"VSTACK ( WINDOW 2", 17, "VSTACK ( WINDOW 2\n                 ^\n"},
      {longLine, 300, "..." + std::string(50, 'a') + "X" + std::string(49, 'b') + "...\n" + std::string(53, ' ') + "^\n"},
      {longLine, 0, std::string(100, 'a') + "...\n^\n"},
      {longLine, 601, "..." + std::string(100, 'b') + "\n" + std::string(103, ' ') + "^\n"},
  };
  for (const ExcerptCase& c : cases) {
    EXPECT_EQ(sourceExcerpt(c.text, locateOffset(c.text, c.offset)), c.excerpt) << c.offset;
  }
}

TEST(ShownText, WritesBytesATerminalWouldNotShowAsEscapes) {
  using namespace std::string_literals;
  EXPECT_EQ(shownText("WINDWO"), "WINDWO");
  EXPECT_EQ(shownText("a\0b\x7f\xff\t"s), "a\\x00b\\x7F\\xFF\t");
}

TEST(ShownName, KeepsWholeCharactersAndEscapesControlsAndBrokenBytes) {
  using namespace std::string_literals;
  struct NameCase {
    std::string name;
    std::string shown;
  };
  const NameCase cases[] = {
      {"B\xC3\xBCro/\xE3\x83\xAC\xE3\x82\xA4.grid", "B\xC3\xBCro/\xE3\x83\xAC\xE3\x82\xA4.grid"},  // Büro, レイ
      {"\xF0\x9F\x98\x80\t", "\xF0\x9F\x98\x80\t"},                                            // a four-byte character
      {"\x1b[2J\a\x7f\0"s, "\\x1B[2J\\x07\\x7F\\x00"},                                         // C0 controls and DEL
      {"\xC2\x9B" "31m", "\\xC2\\x9B31m"},                                                          // the C1 control CSI
      {"\xC3", "\\xC3"},                                                                           // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                                                                   // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                                                         // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                                               // past U+10FFFF
      {"\xE3\x83" "A", "\\xE3\\x83A"},                                                            // a broken sequence
  };
  for (const NameCase& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << shownText(c.name);
}

}  // namespace
