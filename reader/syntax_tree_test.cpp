/*
 * Feeds short layout descriptions to parseSyntaxTree and checks the tree that comes back: its
 * tokens, its nodes, its errors and where the parse gives up. The expected results are written as
 * source text instead of token indexes, so helpers first turn a tree's tokens or errors into
 * strings that can be compared whole. Small generators build long inputs around the depth limits,
 * one size that still parses and one that is a step too large. Node numbers used in the checks are
 * positions in preorder, so adding a construct to an input shifts the ones after it.
 */
#include "reader/syntax_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/scanner.h"
#include "tests/support/small_stack.h"

namespace {

using namespace std::string_literals;

// The tokens and trivia of a tree as text: each its bytes, trivia in brackets.
std::vector<std::string> pieces(const SyntaxTree& tree) {
  std::vector<std::string> out;
  for (const SyntaxToken& t : tree.tokens) {
    std::string text(tree.textOf(t));
    // The End token has no bytes and is not trivia, so it shows up as an empty string without
    // brackets; an Unread stretch counts as trivia and gets them.
    out.push_back(t.trivia() ? "[" + text + "]" : text);
  }
  return out;
}

TEST(SyntaxTree, EveryByteBelongsToOneTokenAndPrintsBack) {
  // The input with NUL bytes carries the s suffix, since converting a plain literal would cut it
  // at the first of them.
  const std::string inputs[] = {
      "",
      "MONITOR 1 HSTACK ( WINDOW )\n",
      "MONITOR 1 HSTACK (\r\n  WINDOW 300! # side\r\n  VSTACK ( WINDOW )\r\n)\r\n",
      "\xEF\xBB\xBFMONITOR 1\xC2\xA0HSTACK ( WIND\xC3\x96W )",
      "MONITOR 1 HSTACK ( WINDOW ) # no line break",
      "MONITOR 1 HSTACK ( WINDOW )\n\x1a MONITOR 2 \r\n\x1a",
      "WINDOW\0WINDOW\r\r\n#\0\n\r"s,
      "MONITOR 1 HSTACK ( WINDOW ( ,, ) ) ) MONITOR",
  };
  for (const std::string& input : inputs) {
    const SyntaxTree tree = parseSyntaxTree(input);
    EXPECT_EQ(printSyntaxTree(tree), input);
    // Each token has to begin where the one before ended, which rules out gaps and overlaps that
    // joining the texts alone might hide. The End token leaves the position where it is.
    std::size_t at = 0;
    for (const SyntaxToken& t : tree.tokens) {
      EXPECT_EQ(t.bytes.begin, at) << input;
      at = t.bytes.end;
    }
    EXPECT_EQ(at, input.size()) << input;
  }
}

TEST(SyntaxTree, TokensAreTheScannersWithTheirTriviaInTheBytesAsGiven) {
  const SyntaxTree tree =
      parseSyntaxTree("monitor 2\r\n# a comment\r\nHSTACK 7! (window 4294967297)\x1aWINDOW");
  // The CR before the comment's line break belongs to the whitespace after it, not to the comment.
  // The empty piece is the End token, which stands before the unread bytes because text mode stops
  // at byte 26.
  EXPECT_EQ(pieces(tree),
            (std::vector<std::string>{"monitor", "[ ]", "2", "[\r\n]", "[# a comment]", "[\r\n]",
                                      "HSTACK", "[ ]", "7!", "[ ]", "(", "window", "[ ]",
                                      "4294967297", ")", "", "[\x1aWINDOW]"}));
  EXPECT_EQ(tree.tokens[0].kind, TokenKind::Monitor);
  EXPECT_EQ(tree.tokens[2].value, 2);
  EXPECT_EQ(tree.tokens[4].kind, TokenKind::Comment);
  EXPECT_EQ(tree.tokens[8].kind, TokenKind::FixedNumber);
  EXPECT_EQ(tree.tokens[8].value, 7);
  // 4294967297 is 2^32 + 1, so its low 32 bits leave 1.
  EXPECT_EQ(tree.tokens[13].value, 1);  // the converter's 32-bit value
  EXPECT_EQ(tree.tokens[15].kind, TokenKind::End);
  EXPECT_EQ(tree.tokens[16].kind, TokenKind::Unread);
  // Where text mode, which drops the CR of each CR LF, delivers them.
  EXPECT_EQ(tree.tokens[6].bytes.begin, 24u);
  // "monitor 2" is 9 bytes, the comment 11 and the two line breaks 2 each, which puts HSTACK at
  // byte 24. Text mode drops both CRs, hence 22.
  EXPECT_EQ(tree.tokens[6].text, 22u);
  EXPECT_TRUE(tree.errors.empty());
}

TEST(SyntaxTree, NodesHoldEachConstructWithItsPartsAndSpans) {
  const std::string input = "# two\nMONITOR 1 VSTACK 2 ( WINDOW 3! HSTACK ( window ) )\n";
  const SyntaxTree tree = parseSyntaxTree(input);
  ASSERT_TRUE(tree.errors.empty());
  struct Expected {
    SyntaxNodeKind kind;
    std::uint32_t parent;
    std::string text;
  };
  // Rows are in preorder and the second column is the row number of the parent. The description
  // spans the whole input, leading comment included, while the monitor starts at its keyword.
  const std::vector<Expected> expected = {
      {SyntaxNodeKind::Description, noIndex, input},
      {SyntaxNodeKind::Monitor, 0, "MONITOR 1 VSTACK 2 ( WINDOW 3! HSTACK ( window ) )"},
      {SyntaxNodeKind::Number, 1, "1"},
      {SyntaxNodeKind::Stack, 1, "VSTACK 2 ( WINDOW 3! HSTACK ( window ) )"},
      {SyntaxNodeKind::Number, 3, "2"},
      {SyntaxNodeKind::Window, 3, "WINDOW 3!"},
      {SyntaxNodeKind::Number, 5, "3!"},
      {SyntaxNodeKind::Stack, 3, "HSTACK ( window )"},
      {SyntaxNodeKind::Window, 7, "window"},
  };
  // Fatal on purpose: the loop below indexes tree.nodes by the expected rows.
  ASSERT_EQ(tree.nodes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SyntaxNode& n = tree.nodes[i];
    EXPECT_EQ(n.kind, expected[i].kind) << i;
    EXPECT_EQ(n.parent, expected[i].parent) << i;
    const ByteSpan span = tree.span(n);
    EXPECT_EQ(input.substr(span.begin, span.size()), expected[i].text) << i;
    EXPECT_TRUE(n.complete) << i;
  }
  // subtreeEnd is one past the last descendant: the window at 5 holds only its number at 6, so it
  // ends at 7, while the outer stack at 3 runs to the end of the list, 9.
  EXPECT_EQ(tree.nodes[0].subtreeEnd, 9u);
  EXPECT_EQ(tree.nodes[3].subtreeEnd, 9u);
  EXPECT_EQ(tree.nodes[5].subtreeEnd, 7u);
  EXPECT_EQ(tree.numberOf(5), 6u);
  EXPECT_EQ(tree.numberOf(8), noIndex);
  EXPECT_EQ(tree.textOf(tree.tokens[tree.nodes[7].open]), "(");
  EXPECT_EQ(tree.textOf(tree.tokens[tree.nodes[7].close]), ")");
}

// What one error says: the text of the refused token (empty at the end),
// and the keyword and '(' of the open stack it stands in, if any.
struct ErrorSeen {
  std::string token;
  std::string openStack;
  friend bool operator==(const ErrorSeen&, const ErrorSeen&) = default;
};

std::vector<ErrorSeen> errorsOf(const SyntaxTree& tree) {
  std::vector<ErrorSeen> seen;
  for (const SyntaxError& e : tree.errors) {
    ErrorSeen s{std::string(tree.textOf(tree.tokens[e.token])), ""};
    if (e.openStack != noIndex) {
      const SyntaxNode& stack = tree.nodes[e.openStack];
      const ByteSpan from = tree.tokens[stack.firstToken].bytes;
      // Indexing with stack.open is valid here because report() names a stack only once its '('
      // has been taken.
      s.openStack = tree.bytes.substr(from.begin, tree.tokens[stack.open].bytes.end - from.begin);
    }
    seen.push_back(s);
  }
  return seen;
}

TEST(SyntaxTree, GoesOnAfterEachErrorAndFindsTheNext) {
  const struct {
    std::string input;
    std::vector<ErrorSeen> errors;
  } cases[] = {
      {"", {{"", ""}}},
      {"MONITOR 1 HSTACK ( WINDOW , WINDOW ; WINDOW )", {{",", "HSTACK ("}, {";", "HSTACK ("}}},
      // A '(' left open is named where the next clause begins, and at the end.
      {"MONITOR 1 HSTACK ( WINDOW\nMONITOR 2 VSTACK ( WINDOW 2 ( WINDOW",
       {{"MONITOR", "HSTACK ("}, {"(", "VSTACK ("}, {"", "VSTACK ("}}},
      // ... even where an error just before is still being left behind.
      {"MONITOR 1 HSTACK ( WINDOW , MONITOR 2 HSTACK ( WINDOW ;",
       {{",", "HSTACK ("}, {"MONITOR", "HSTACK ("}, {";", "HSTACK ("}, {"", "HSTACK ("}}},
      // What a construct lacks is let go where the token after it fits.
      {"MONITOR HSTACK ( WINDOW ) MONITOR 1 VSTACK WINDOW ) MONITOR 1! HSTACK ( WINDOW )",
       {{"HSTACK", ""}, {"WINDOW", ""}, {"1!", ""}}},
      // The letters of one word are refused once.
      {"MONITOR 1 HSTACK ( WIND\xC3\x96W WINDOW 300 ! )", {{"W", "HSTACK ("}, {"!", "HSTACK ("}}},
      {"MONITOR 1 HSTACK ( WINDOW ) ) WINDOW MONITOR 2 HSTACK ( WINDOW )", {{")", ""}}},
      {"MONITOR 1 HSTACK ( VSTACK ( ) WINDOW )", {{")", "VSTACK ("}}},
      // A NUL byte ends the input for the parser; what follows it is passed over.
      {"MONITOR 1 HSTACK ( WINDOW )\0 ; )"s, {}},
      {"MONITOR 1 HSTACK ( WINDOW \0 ; )"s, {{"\0"s, "HSTACK ("}}},
  };
  for (const auto& c : cases) {
    const SyntaxTree tree = parseSyntaxTree(c.input);
    EXPECT_EQ(errorsOf(tree), c.errors) << c.input;
    EXPECT_EQ(printSyntaxTree(tree), c.input);
    // The description is marked complete only when the end, or a NUL byte, arrives after at least
    // one clause with no error reported so far.
    EXPECT_EQ(tree.nodes[0].complete, c.errors.empty()) << c.input;
    for (const SyntaxError& e : tree.errors) EXPECT_EQ(e.kind, SyntaxErrorKind::Unexpected);
  }
}

TEST(SyntaxTree, SaysWhatTheGrammarExpectedAtEachError) {
  using C = Construct;
  const SyntaxTree tree = parseSyntaxTree("MONITOR 1 HSTACK ( WINDOW , ) ) MONITOR ,");
  // The end of input after the last comma adds no fourth error: recovery from that comma is still
  // on and no stack is open.
  ASSERT_EQ(tree.errors.size(), 3u);
  // The window could still have taken a number when the comma came, so its two choices are listed
  // along with those of the stack around it. The order is by token code, not by the order in which
  // the parser looked.
  EXPECT_EQ(tree.errors[0].expected, (std::vector<ExpectedToken>{{WINDOW, C::Window},
                                                                 {HSTACK, C::Stack},
                                                                 {VSTACK, C::Stack},
                                                                 {RPAREN, C::Stack},
                                                                 {NUMBER, C::Window},
                                                                 {FIXED_NUMBER, C::Window}}));
  EXPECT_EQ(tree.errors[1].expected,
            (std::vector<ExpectedToken>{{MONITOR, C::Monitor}, {0, C::Description}}));
  EXPECT_EQ(tree.errors[2].expected, (std::vector<ExpectedToken>{{NUMBER, C::Monitor}}));
}

TEST(SyntaxTree, PassedOverTokensAndUnfinishedConstructsStayInTheTree) {
  const std::string input = "MONITOR 1 HSTACK ( WINDOW , ; VSTACK ( WINDOW";
  const SyntaxTree tree = parseSyntaxTree(input);
  std::vector<std::string> seen;
  for (const SyntaxNode& n : tree.nodes) {
    const ByteSpan span = tree.span(n);
    seen.push_back(input.substr(span.begin, span.size()) + (n.complete ? "" : " ..."));
  }
  // Both windows are complete because a window without a number is finished before the token after
  // it is refused. The comma and semicolon share one Skipped node, whose span includes the blank
  // between them, and substr(10) starts at HSTACK, after "MONITOR 1 ".
  EXPECT_EQ(seen, (std::vector<std::string>{input + " ...", input + " ...", "1",
                                            input.substr(10) + " ...", "WINDOW", ", ; ...",
                                            "VSTACK ( WINDOW ...", "WINDOW"}));
  EXPECT_EQ(tree.nodes[5].kind, SyntaxNodeKind::Skipped);
  EXPECT_EQ(tree.nodes[5].parent, 3u);
}

// Leaves the stack open, so that the caller chooses what follows the last window.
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
// For k = 2 this gives "MONITOR 1 HSTACK ( HSTACK ( WINDOW ) )".
std::string nested(int k) {
  std::string text = "MONITOR 1 ";
  for (int i = 0; i < k; ++i) text += "HSTACK ( ";
  text += "WINDOW";
  for (int i = 0; i < k; ++i) text += " )";
  return text;
}

TEST(SyntaxTree, StopsAtTheConvertersDepthLimitAndNeedsNoRoomPerLevel) {
  // Each family fills the modelled parse stack in its own way: a window stays one entry until ')'
  // joins the elements, a finished clause leaves one entry behind, and each nested level holds its
  // keyword and its '('.
  const struct {
    const char* family;
    std::string deepest, tooDeep;
  } cases[] = {
      {"windows in one stack", windows(mostElementsInOneStack) + " )",
       windows(mostElementsInOneStack + 1) + " )"},
      {"monitor clauses", monitors(mostMonitorClauses), monitors(mostMonitorClauses + 1)},
      {"nested stacks", nested(mostNestedStacks), nested(mostNestedStacks + 1)},
  };
  for (const auto& c : cases) {
    // Open constructs are kept in TreeBuilder's vector, not in nested calls, so deep input must
    // not use up the call stack.
    ASSERT_TRUE(runOnSmallStack([&] {
      EXPECT_TRUE(parseSyntaxTree(c.deepest).errors.empty()) << c.family;
      const SyntaxTree tree = parseSyntaxTree(c.tooDeep);
      // Exactly one error, since the parse stops for good there and the remaining tokens are
      // passed over without being checked.
      ASSERT_EQ(tree.errors.size(), 1u) << c.family;
      EXPECT_EQ(tree.errors[0].kind, SyntaxErrorKind::TooDeep) << c.family;
      EXPECT_EQ(printSyntaxTree(tree), c.tooDeep);
    }));
  }
  // A token the grammar refuses there is a syntax error, whatever the depth.
  const SyntaxTree stray = parseSyntaxTree(windows(mostElementsInOneStack) + " ; )");
  ASSERT_FALSE(stray.errors.empty());
  // Only shift() compares the depth, and the semicolon is refused before it gets that far.
  EXPECT_EQ(stray.errors[0].kind, SyntaxErrorKind::Unexpected);
}

}  // namespace
