#include "reader/source_location.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(SourceLocator, CountsLinesAndColumnsFromOne) {
  const std::string text = "first\n\tsecond\n\nlast";
  struct Case {
    std::size_t offset, line, column, lineStart, lineEnd;
  };
  const Case cases[] = {
      {0, 1, 1, 0, 5},  {4, 1, 5, 0, 5},    {5, 1, 6, 0, 5},    {6, 2, 1, 6, 13},
      {8, 2, 3, 6, 13}, {14, 3, 1, 14, 14}, {15, 4, 1, 15, 19}, {19, 4, 5, 15, 19},
  };
  auto expect = [](const Case& c, const SourcePosition& at, const char* how) {
    EXPECT_EQ(at.line, c.line) << c.offset << how;
    EXPECT_EQ(at.column, c.column) << c.offset << how;
    EXPECT_EQ(at.lineStart, c.lineStart) << c.offset << how;
    EXPECT_EQ(at.lineEnd, c.lineEnd) << c.offset << how;
  };
  SourceLocator ascending(text);
  for (const Case& c : cases) {
    expect(c, SourceLocator(text).locate(c.offset), " alone");
    expect(c, ascending.locate(c.offset), " after the offsets before it");
  }
  // An offset behind the last one walks again from the start.
  for (auto c = std::rbegin(cases); c != std::rend(cases); ++c)
    expect(*c, ascending.locate(c->offset), " going back");
  EXPECT_EQ(SourceLocator("").locate(0).line, 1u);
  EXPECT_EQ(SourceLocator("ab").locate(7).column, 3u);
}

struct ExcerptCase {
  std::string text;
  std::size_t offset;
  std::string excerpt;
};

TEST(SourceExcerpt, ShowsTheLineWithACaretUnderTheColumn) {
  const std::string longLine = std::string(300, 'a') + "X" + std::string(300, 'b');
  const ExcerptCase cases[] = {
      {"MONITOR 1 HSTACK ( WINDOW , WINDOW )", 26,
       "MONITOR 1 HSTACK ( WINDOW , WINDOW )\n                          ^\n"},
      // Tabs stay tabs, so that the caret lines up on any tab width.
      {"#\n\tWINDOW\t;", 10, "\tWINDOW\t;\n\t      \t^\n"},
      // Escapes take their room in the caret line too.
      {"\x1b[31m ;", 6, "\\x1B[31m ;\n         ^\n"},
      // At the end of input the caret stands after the last byte.
      {"VSTACK ( WINDOW 2", 17, "VSTACK ( WINDOW 2\n                 ^\n"},
      {longLine, 300,
       "..." + std::string(50, 'a') + "X" + std::string(49, 'b') + "...\n" + std::string(53, ' ') +
           "^\n"},
      {longLine, 0, std::string(100, 'a') + "...\n^\n"},
      {longLine, 601, "..." + std::string(100, 'b') + "\n" + std::string(103, ' ') + "^\n"},
      // A character of several bytes takes one place; an invalid byte its escape.
      {"WIND\xC3\x96W )", 8, "WIND\xC3\x96W )\n       ^\n"},
      {"\xC3\x96\xFF ;", 4, "\xC3\x96\\xFF ;\n      ^\n"},
      {std::string(99, 'a') + "\xC3\x96" + "b", 0, std::string(99, 'a') + "...\n^\n"},
  };
  for (const ExcerptCase& c : cases) {
    EXPECT_EQ(sourceExcerpt(c.text, SourceLocator(c.text).locate(c.offset)), c.excerpt) << c.offset;
  }
}

TEST(ShownText, WritesBytesATerminalWouldNotShowAsEscapes) {
  using namespace std::string_literals;
  EXPECT_EQ(shownText("WINDWO"), "WINDWO");
  EXPECT_EQ(shownText("a\0b\x7f\xff\t"s), "a\\x00b\\x7F\\xFF\t");
  // Well-formed UTF-8 shows as typed: what a person typed is what they read.
  EXPECT_EQ(shownText("WIND\xC3\x96W \xE2\x86\x92 \xF0\x9F\x96\xA5"),
            "WIND\xC3\x96W \xE2\x86\x92 \xF0\x9F\x96\xA5");
  // Controls, invisible and direction-turning characters, and malformed
  // sequences (cut short, a stray continuation, overlong, a surrogate, past
  // U+10FFFF) stay escaped, byte by byte.
  EXPECT_EQ(shownText("\xEF\xBB\xBF#"), "\\xEF\\xBB\\xBF#");
  EXPECT_EQ(shownText("\xE2\x80\xAE\xC2\x85"), "\\xE2\\x80\\xAE\\xC2\\x85");
  EXPECT_EQ(shownText("\xC3 \x96 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x86"),
            "\\xC3 \\x96 \\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80 \\xE2\\x86");
  // A quoted piece is cut after 40 bytes, escapes counted as the byte they stand for.
  EXPECT_EQ(shortShownText(std::string(40, 'a')), std::string(40, 'a'));
  EXPECT_EQ(shortShownText(std::string(41, 'a')), std::string(40, 'a') + "...");
  EXPECT_EQ(shortShownText(std::string(39, 'a') + "\x01" + "b"), std::string(39, 'a') + "\\x01...");
}

TEST(ShownText, KeepsWholeCharactersOfANameAndEscapesControlsAndBrokenBytes) {
  using namespace std::string_literals;
  struct NameCase {
    std::string name;
    std::string shown;
  };
  const NameCase cases[] = {
      {"B\xC3\xBCro/\xE3\x83\xAC\xE3\x82\xA4.grid",
       "B\xC3\xBCro/\xE3\x83\xAC\xE3\x82\xA4.grid"},    // Büro, レイ
      {"\xF0\x9F\x98\x80\t", "\xF0\x9F\x98\x80\t"},     // a four-byte character
      {"\x1b[2J\a\x7f\0"s, "\\x1B[2J\\x07\\x7F\\x00"},  // C0 controls and DEL
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},                             // the C1 control CSI
      {"\xC3", "\\xC3"},                             // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                    // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xE3\x83"
       "A",
       "\\xE3\\x83A"},  // a broken sequence
  };
  for (const NameCase& c : cases) EXPECT_EQ(shownText(c.name), c.shown) << shownText(c.name);
}

}  // namespace
