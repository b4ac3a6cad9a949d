#include "reader/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/layout_tree.h"
#include "reader/parser.h"

namespace {

using namespace std::string_literals;

std::vector<ReadToken> readAll(TextReader& reader) {
  std::vector<ReadToken> tokens;
  do {
    reader.nextToken();
    tokens.push_back(reader.lastToken());
  } while (!reader.lastToken().atEnd);
  return tokens;
}

TEST(TextReader, TokensPointIntoTheTextAsTextModeDeliversIt) {
  const std::string bytes = "MONITOR 12\r\n  window 300!\0\x1a ignored"s;
  TextReader reader(bytes);
  std::vector<ReadToken> tokens = readAll(reader);
  const std::string text = textModeText(bytes);
  EXPECT_EQ(text, "MONITOR 12\n  window 300!\0"s);
  ASSERT_EQ(tokens.size(), 6u);
  const std::vector<std::string> texts{"MONITOR", "12", "window", "300!", "\0"s};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(text.substr(tokens[i].offset, tokens[i].length), texts[i]);
    EXPECT_FALSE(tokens[i].atEnd);
  }
  EXPECT_EQ(tokens[1].value, 12);
  EXPECT_EQ(tokens[3].code, FIXED_NUMBER);
  EXPECT_EQ(tokens[4].code, 0);  // a NUL byte: code 0, but not the end
  EXPECT_TRUE(tokens.back().atEnd);
  EXPECT_EQ(tokens.back().offset, static_cast<std::int64_t>(text.size()));
}

TEST(TextReader, OffsetsStayRightAcrossReadsAndBufferGrowth) {
  const std::string comment = "#" + std::string(40000, 'c') + "\n";
  const std::string bytes = comment + "WINDOW\r\n" + comment + "HSTACK";
  TextReader reader(bytes, {{1000}});
  std::vector<ReadToken> tokens = readAll(reader);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].offset, static_cast<std::int64_t>(comment.size()));
  EXPECT_EQ(tokens[1].offset, static_cast<std::int64_t>(2 * comment.size() + 7));
  EXPECT_EQ(reader.bufferCapacity(), 65536);
}

TEST(TextReader, ParseShowsEveryTokenTheParserAsksForAndNoMore) {
  const std::string bytes = "MONITOR 1 HSTACK ( WINDOW , WINDOW )";
  TextReader reader(bytes);
  std::vector<std::int32_t> seen;
  ReadDescription read = reader.parse([&](const ReadToken& t) { seen.push_back(t.code); });
  EXPECT_EQ(read.result, ParseSyntaxError);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{MONITOR, NUMBER, HSTACK, LPAREN, WINDOW, ','}));
  EXPECT_EQ(read.stop.code, ',');
  EXPECT_EQ(read.stop.offset, 26);
  EXPECT_EQ(read.tree.first(), nullptr);
}

TEST(TextReader, AFailedReadEndsTheInputWithTheScannersMessageAndNoExit) {
  const std::string bytes = "MONITOR 1 HSTACK ( WINDOW )";
  TextReader reader(bytes, {{}, true});
  // The parser takes the failure for the end of input: only the reader knows better.
  ReadDescription read = reader.parse();
  EXPECT_EQ(read.result, ParseAccepted);
  EXPECT_STREQ(read.failure, "input in flex scanner failed");
  EXPECT_TRUE(read.stop.atEnd);
  EXPECT_EQ(reader.nextToken(), 0);
}

}  // namespace
