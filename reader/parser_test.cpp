#include "reader/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reader/layout_tree.h"
#include "reader/scanner.h"
#include "tests/support/scan_helpers.h"
#include "tests/support/small_stack.h"

namespace {

class Parser : public ::testing::Test {
 protected:
  ReadDescription parse(const std::string& text) { return parseText(text); }
};

struct ErrorCase {
  std::string input;
  bool keepsTree;  // the offending token directly follows a complete description
};

TEST_F(Parser, StopsAtASyntaxErrorAndLeavesTheTreeOnlyAfterACompleteDescription) {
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
    ReadDescription read = parse(c.input);
    EXPECT_EQ(read.result, ParseSyntaxError) << c.input;
    EXPECT_EQ(read.tree.first() != nullptr, c.keepsTree) << c.input;
  }
}

TEST_F(Parser, ANulByteReadsAsTheEndOfInput) {
  using namespace std::string_literals;
  EXPECT_EQ(parse("MONITOR 1 HSTACK ( WINDOW ) \0 stray"s).result, ParseAccepted);
  EXPECT_EQ(parse("MONITOR 1 HSTACK ( WINDOW \0 )"s).result, ParseSyntaxError);
}

TEST_F(Parser, BuildsTheTreeInInputOrder) {
  ReadDescription read = parse(
      "MONITOR 2 VSTACK ( WINDOW ) MONITOR 1 HSTACK 7! ( WINDOW 3! vstack 4 ( window 0 ) ) "
      "MONITOR 2 HSTACK ( WINDOW )");
  ASSERT_EQ(read.result, ParseAccepted);
  const MonitorEntry* first = read.tree.first();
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
    // Parsing, and releasing what a refused parse built, need no room per level.
    ASSERT_TRUE(runOnSmallStack([&] {
      ReadDescription deepest = parse(c.deepest);
      EXPECT_EQ(deepest.result, ParseAccepted) << c.family;
      EXPECT_NE(deepest.tree.first(), nullptr);
      ReadDescription tooDeep = parse(c.tooDeep);
      EXPECT_EQ(tooDeep.result, ParseMemoryExhausted) << c.family;
      EXPECT_EQ(tooDeep.tree.first(), nullptr) << c.family;
    }));
  }
}

TEST_F(Parser, AStrayCharacterAtTheDepthLimitIsASyntaxError) {
  EXPECT_EQ(parse(windows(9994) + " ; )").result, ParseSyntaxError);
}

TEST_F(Parser, NamesTheConverterMessageOfEachRefusal) {
  EXPECT_STREQ(parseErrorMessage(ParseSyntaxError), "syntax error");
  EXPECT_STREQ(parseErrorMessage(ParseMemoryExhausted), "memory exhausted");
  EXPECT_EQ(parseErrorMessage(ParseAccepted), nullptr);
  EXPECT_EQ(parseErrorMessage(ParseNoMemoryForRecord), nullptr);
}

TEST_F(Parser, SaysWhichTokensItsStateAcceptsWhereItStops) {
  using C = Construct;
  const struct {
    std::string input;
    std::vector<ExpectedToken> expected;
  } cases[] = {
      {"", {{MONITOR, C::Monitor}}},
      {"MONITOR ,", {{NUMBER, C::Monitor}}},
      {"MONITOR 1 (", {{HSTACK, C::Stack}, {VSTACK, C::Stack}}},
      {"MONITOR 1 HSTACK )", {{LPAREN, C::Stack}, {NUMBER, C::Stack}, {FIXED_NUMBER, C::Stack}}},
      {"MONITOR 1 VSTACK 2! )", {{LPAREN, C::Stack}}},
      {"MONITOR 1 HSTACK ( )", {{WINDOW, C::Window}, {HSTACK, C::Stack}, {VSTACK, C::Stack}}},
      // A window's number is optional: after WINDOW it may come, or what follows the window.
      {"MONITOR 1 HSTACK ( WINDOW ,",
       {{WINDOW, C::Window},
        {HSTACK, C::Stack},
        {VSTACK, C::Stack},
        {RPAREN, C::Stack},
        {NUMBER, C::Window},
        {FIXED_NUMBER, C::Window}}},
      {"MONITOR 1 HSTACK ( WINDOW 2 3",
       {{WINDOW, C::Window}, {HSTACK, C::Stack}, {VSTACK, C::Stack}, {RPAREN, C::Stack}}},
      {"MONITOR 1 HSTACK ( VSTACK ( WINDOW ) 2",
       {{WINDOW, C::Window}, {HSTACK, C::Stack}, {VSTACK, C::Stack}, {RPAREN, C::Stack}}},
      {"MONITOR 1 HSTACK ( WINDOW ) WINDOW", {{MONITOR, C::Monitor}, {0, C::Description}}},
      {"MONITOR 1 HSTACK ( WINDOW ) MONITOR 2 VSTACK ( WINDOW ) )",
       {{MONITOR, C::Monitor}, {0, C::Description}}},
  };
  for (const auto& c : cases) {
    ReadDescription read = parse(c.input);
    ASSERT_EQ(read.result, ParseSyntaxError) << c.input;
    EXPECT_EQ(read.expected, c.expected) << c.input;
  }
  EXPECT_TRUE(parse("MONITOR 1 HSTACK ( WINDOW )").expected.empty());
  EXPECT_TRUE(parse(windows(9995) + " )").expected.empty());
}

// Counts the tokens the parser asks for, so the tests see it never reads beyond need.
struct CountingSource {
  std::vector<std::int32_t> codes;
  std::size_t taken = 0;  // tokens of codes handed out
  std::size_t asked = 0;  // calls, the end of input included
  static Token next(void* self) {
    auto* source = static_cast<CountingSource*>(self);
    ++source->asked;
    return {source->taken < source->codes.size() ? source->codes[source->taken++] : 0, 0};
  }
};

TEST_F(Parser, AsksForNoTokenItsNextStepDoesNotNeed) {
  // After a closing parenthesis the stack is complete without another token;
  // the parser stops at a syntax error before asking past the offending token.
  CountingSource source{{MONITOR, NUMBER, HSTACK, LPAREN, WINDOW, NUMBER, ',', RPAREN, RPAREN}};
  EXPECT_EQ(parseTokens(CountingSource::next, &source).result, ParseSyntaxError);
  EXPECT_EQ(source.taken, 7u);

  CountingSource negative{{MONITOR, NUMBER, VSTACK, LPAREN, WINDOW, RPAREN, -5, MONITOR}};
  EXPECT_EQ(parseTokens(CountingSource::next, &negative).result, ParseAccepted);
  EXPECT_EQ(negative.taken, 7u);  // a negative code is the end of input
}

// The language written as recursive descent, one function per rule, to check
// the table against: where the first token that cannot continue stands, and
// whether a complete description comes before it.
class Grammar {
 public:
  explicit Grammar(const std::vector<std::int32_t>& codes) : codes_(codes) {}
  struct Verdict {
    bool accepted;
    std::size_t errorAt;  // index of the offending token; codes.size() for the end
    bool keepsTree;
  };
  // The codes that could stand at index at after the tokens before it, in
  // the order of their codes with the end of input (0) last: those after
  // which the grammar goes wrong no sooner than at the end.
  static std::vector<std::int32_t> continuations(const std::vector<std::int32_t>& codes,
                                                 std::size_t at) {
    std::vector<std::int32_t> taken(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(at));
    std::vector<std::int32_t> found;
    for (std::int32_t code : std::initializer_list<std::int32_t>{
             MONITOR, WINDOW, HSTACK, VSTACK, LPAREN, RPAREN, NUMBER, FIXED_NUMBER, 0}) {
      std::vector<std::int32_t> tried = taken;
      if (code != 0) tried.push_back(code);
      const Verdict v = Grammar(tried).check();
      if (code == 0 ? v.accepted : v.accepted || v.errorAt == tried.size()) found.push_back(code);
    }
    return found;
  }
  Verdict check() {
    // description -> monitor+ END
    do {
      if (!monitor()) return {false, at_, false};
    } while (peek() == MONITOR);
    if (peek() == 0) return {true, 0, false};
    return {false, at_, true};
  }

 private:
  std::int32_t peek() const { return at_ < codes_.size() ? codes_[at_] : 0; }
  bool take(std::int32_t code) {
    if (peek() != code) return false;
    ++at_;
    return true;
  }
  bool takeNumber() { return take(NUMBER) || take(FIXED_NUMBER); }
  // monitor -> MONITOR NUMBER stack
  bool monitor() { return take(MONITOR) && take(NUMBER) && stack(); }
  // stack -> (HSTACK | VSTACK) [NUMBER | FIXED_NUMBER] LPAREN item+ RPAREN
  bool stack() {
    if (!take(HSTACK) && !take(VSTACK)) return false;
    takeNumber();
    if (!take(LPAREN)) return false;
    do {
      if (!item()) return false;
    } while (peek() == WINDOW || peek() == HSTACK || peek() == VSTACK);
    return take(RPAREN);
  }
  // item -> WINDOW [NUMBER | FIXED_NUMBER] | stack
  bool item() {
    if (take(WINDOW)) {
      takeNumber();
      return true;
    }
    return stack();
  }
  const std::vector<std::int32_t>& codes_;
  std::size_t at_ = 0;
};

// A random description of the language, a few levels deep.
void appendStack(std::vector<std::int32_t>& codes, std::mt19937& random, int depth) {
  codes.push_back(random() % 2 ? HSTACK : VSTACK);
  if (int n = random() % 3) codes.push_back(n == 1 ? NUMBER : FIXED_NUMBER);
  codes.push_back(LPAREN);
  for (int items = 1 + random() % 3; items > 0; --items) {
    if (depth > 0 && random() % 3 == 0) {
      appendStack(codes, random, depth - 1);
    } else {
      codes.push_back(WINDOW);
      if (int n = random() % 3) codes.push_back(n == 1 ? NUMBER : FIXED_NUMBER);
    }
  }
  codes.push_back(RPAREN);
}

TEST_F(Parser, AgreesWithTheGrammarOnWhereEveryInputGoesWrong) {
  const std::int32_t alphabet[] = {MONITOR, WINDOW, HSTACK,       VSTACK, LPAREN,
                                   RPAREN,  NUMBER, FIXED_NUMBER, ',',    0};
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::int32_t> codes;
    for (int monitors = 1 + random() % 2; monitors > 0; --monitors) {
      codes.insert(codes.end(), {MONITOR, NUMBER});
      appendStack(codes, random, 2);
    }
    for (int edits = random() % 4; edits > 0; --edits) {
      std::size_t place = random() % (codes.size() + 1);
      std::int32_t token = alphabet[random() % std::size(alphabet)];
      switch (random() % 3) {
        case 0:
          codes.insert(codes.begin() + static_cast<std::ptrdiff_t>(place), token);
          break;
        case 1:
          if (place < codes.size()) codes.erase(codes.begin() + static_cast<std::ptrdiff_t>(place));
          break;
        default:
          if (place < codes.size()) codes[place] = token;
          break;
      }
    }
    // A code of 0 inside the list ends the input there, for both.
    codes.erase(std::find(codes.begin(), codes.end(), 0), codes.end());
    const Grammar::Verdict expected = Grammar(codes).check();
    CountingSource source{codes};
    const ParseOutcome outcome = parseTokens(CountingSource::next, &source);
    ASSERT_EQ(outcome.result, expected.accepted ? ParseAccepted : ParseSyntaxError)
        << ::testing::PrintToString(codes);
    // The parser asks for every token up to the offending one, the end included.
    ASSERT_EQ(source.asked, expected.accepted ? codes.size() + 1 : expected.errorAt + 1)
        << ::testing::PrintToString(codes);
    ASSERT_EQ(outcome.tree.first() != nullptr, expected.accepted || expected.keepsTree)
        << ::testing::PrintToString(codes);
    if (!expected.accepted) {
      std::vector<std::int32_t> said;
      for (const ExpectedToken& t : outcome.expected) said.push_back(t.code);
      ASSERT_EQ(said, Grammar::continuations(codes, expected.errorAt))
          << ::testing::PrintToString(codes);
    }
  }
}

}  // namespace
