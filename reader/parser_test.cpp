#include "reader/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/layout_tree.h"
#include "reader/scan_helpers.h"

namespace {

// Parses text and returns the result with what the parser wrote on standard output.
struct Parsed {
  std::int32_t result;
  std::string output;
};

class Parser : public ::testing::Test {
 protected:
  void TearDown() override { freeDescription(descriptionRoot); }
  Parsed parse(const std::string& text) {
    freeDescription(descriptionRoot);
    ::testing::internal::CaptureStdout();
    std::int32_t result = parseText(text);
    return {result, ::testing::internal::GetCapturedStdout()};
  }
};

const std::string syntaxError = "YYE: syntax error\n";
const std::string memoryExhausted = "YYE: memory exhausted\n";

struct ErrorCase {
  std::string input;
  bool keepsTree;  // the offending token directly follows a complete description
};

TEST_F(Parser, ReportsASyntaxErrorOnceAndLeavesTheTreeOnlyAfterACompleteDescription) {
  const ErrorCase cases[] = {
      {"", false},
      {"   # nothing but a comment\n", false},
      {"MONITOR 1 HSTACK ( )", false},
      {"MONITOR 1 WINDOW", false},
      {"MONITOR 1! HSTACK ( WINDOW )", false},
      {"MONITOR HSTACK ( WINDOW )", false},
      {"MONITOR 1 HSTACK ( HSTACK ( WINDOW ) 2 )", false},
      {"MONITOR 1 HSTACK ( WINDOW , WINDOW )", false},
      {"MONITOR 1 HSTACK ( WINDOW", false},
      {"MONITOR 1 HSTACK ( WINDOW 2! 3 )", false},
      {"MONITOR 1 HSTACK 2 WINDOW )", false},
      {"MONITOR 1 HSTACK ( WINDOW ) MONITOR", false},
      {"MONITOR 1 HSTACK ( WINDOW ) MONITOR 2 VSTACK ( WINDOW ) MONITOR 3", false},
      {"MONITOR 1 HSTACK ( WINDOW ) WINDOW", true},
      {"MONITOR 1 HSTACK ( WINDOW ) (", true},
      {"MONITOR 1 HSTACK ( WINDOW ) )", true},
      {"MONITOR 1 HSTACK ( WINDOW ) 5", true},
      {"MONITOR 1 HSTACK ( WINDOW ) MONITOR 2 VSTACK ( WINDOW ) ;", true},
  };
  for (const ErrorCase& c : cases) {
    Parsed parsed = parse(c.input);
    EXPECT_EQ(parsed.result, ParseSyntaxError) << c.input;
    EXPECT_EQ(parsed.output, syntaxError) << c.input;
    EXPECT_EQ(descriptionRoot != nullptr, c.keepsTree) << c.input;
  }
}

TEST_F(Parser, ANulByteReadsAsTheEndOfInput) {
  using namespace std::string_literals;
  EXPECT_EQ(parse("MONITOR 1 HSTACK ( WINDOW ) \0 stray"s).result, ParseAccepted);
  EXPECT_EQ(parse("MONITOR 1 HSTACK ( WINDOW \0 )"s).result, ParseSyntaxError);
}

TEST_F(Parser, BuildsTheTreeInInputOrder) {
  ASSERT_EQ(parse("MONITOR 2 VSTACK ( WINDOW ) MONITOR 1 HSTACK 7! ( WINDOW 3! vstack 4 ( window 0 ) ) "
                  "MONITOR 2 HSTACK ( WINDOW )")
                .result,
            ParseAccepted);
  const MonitorEntry* first = descriptionRoot;
  ASSERT_NE(first, nullptr);
  const MonitorEntry* second = first->next;
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->next, nullptr);
  EXPECT_EQ(second->next->next, nullptr);
  EXPECT_EQ(first->monitor, 2);
  EXPECT_EQ(second->monitor, 1);
  EXPECT_EQ(second->next->monitor, 2);

  EXPECT_EQ(first->node->kind, VStack);
  const LayoutNode* bare = first->node->children->item;
  EXPECT_EQ(bare->kind, Window);
  EXPECT_EQ(bare->fixed, 0);
  EXPECT_EQ(bare->amount, 1);
  EXPECT_EQ(bare->children, nullptr);

  const LayoutNode* root = second->node;
  EXPECT_EQ(root->kind, HStack);
  EXPECT_EQ(root->fixed, 1);
  EXPECT_EQ(root->amount, 7);
  const NodeList* cells = root->children;
  EXPECT_EQ(cells->item->kind, Window);
  EXPECT_EQ(cells->item->fixed, 1);
  EXPECT_EQ(cells->item->amount, 3);
  const LayoutNode* inner = cells->next->item;
  EXPECT_EQ(cells->next->next, nullptr);
  EXPECT_EQ(inner->kind, VStack);
  EXPECT_EQ(inner->fixed, 0);
  EXPECT_EQ(inner->amount, 4);
  EXPECT_EQ(inner->children->item->amount, 0);
  EXPECT_EQ(inner->children->item->fixed, 0);
}

std::string windows(int n) {
  std::string text = "MONITOR 1 HSTACK (";
  for (int i = 0; i < n; ++i) text += " WINDOW";
  return text;
}
std::string monitors(int m) {
  std::string text;
  for (int i = 0; i < m; ++i) text += "MONITOR 1 HSTACK ( WINDOW )\n";
  return text;
}
std::string nested(int k) {
  std::string text = "MONITOR 1 ";
  for (int i = 0; i < k; ++i) text += "HSTACK ( ";
  text += "WINDOW";
  for (int i = 0; i < k; ++i) text += " )";
  return text;
}

TEST_F(Parser, AcceptsTheDeepestDescriptionsAndRefusesOneLevelMore) {
  struct DepthCase {
    const char* family;
    std::string deepest, tooDeep;
  };
  const DepthCase cases[] = {
      {"windows in one stack", windows(9994) + " )", windows(9995) + " )"},
      {"monitor clauses", monitors(9993), monitors(9994)},
      {"nested stacks", nested(4997), nested(4998)},
  };
  for (const DepthCase& c : cases) {
    Parsed accepted = parse(c.deepest);
    EXPECT_EQ(accepted.result, ParseAccepted) << c.family;
    EXPECT_EQ(accepted.output, "") << c.family;
    EXPECT_NE(descriptionRoot, nullptr);
    Parsed refused = parse(c.tooDeep);
    EXPECT_EQ(refused.result, ParseMemoryExhausted) << c.family;
    EXPECT_EQ(refused.output, memoryExhausted) << c.family;
    EXPECT_EQ(descriptionRoot, nullptr) << c.family;
  }
}

TEST_F(Parser, AStrayCharacterAtTheDepthLimitIsASyntaxError) {
  Parsed parsed = parse(windows(9994) + " ; )");
  EXPECT_EQ(parsed.result, ParseSyntaxError);
  EXPECT_EQ(parsed.output, syntaxError);
}

// Counts the tokens the parser asks for, so the tests see it never reads beyond need.
struct CountingSource {
  std::vector<std::int32_t> codes;
  std::size_t taken = 0;
  static std::int32_t next(void* self) {
    auto* source = static_cast<CountingSource*>(self);
    return source->taken < source->codes.size() ? source->codes[source->taken++] : 0;
  }
};

TEST_F(Parser, AsksForNoTokenItsNextStepDoesNotNeed) {
  // After a closing parenthesis the stack is complete without another token;
  // the parser stops at a syntax error before asking past the offending token.
  CountingSource source{{MONITOR, NUMBER, HSTACK, LPAREN, WINDOW, NUMBER, ',', RPAREN, RPAREN}};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(parseTokens(CountingSource::next, &source), ParseSyntaxError);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(source.taken, 7u);

  CountingSource negative{{MONITOR, NUMBER, VSTACK, LPAREN, WINDOW, RPAREN, -5, MONITOR}};
  descriptionRoot = nullptr;
  EXPECT_EQ(parseTokens(CountingSource::next, &negative), ParseAccepted);
  EXPECT_EQ(negative.taken, 7u);  // a negative code is the end of input
}

}  // namespace
