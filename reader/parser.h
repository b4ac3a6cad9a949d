#pragma once

#include <cstdint>
#include <vector>

#include "reader/layout_tree.h"

// The outcomes of a parse.
enum ParseResult : std::int32_t {
  ParseAccepted = 0,
  ParseSyntaxError = 1,
  ParseMemoryExhausted = 2,    // the parse stack is full
  ParseNoMemoryForRecord = 3,  // a record of the tree could not be allocated
};

// A token that would bring the parse stack to this depth is refused with
// "memory exhausted". What that allows, in the terms a description is written in:
inline constexpr int parseDepthLimit = 10000;
// ... windows in the one stack of a single monitor clause,
inline constexpr int mostElementsInOneStack = parseDepthLimit - 6;
// ... stacks inside each other in one clause, the innermost holding a window,
inline constexpr int mostNestedStacks = (parseDepthLimit - 6) / 2;
// ... monitor clauses of one window each.
inline constexpr int mostMonitorClauses = parseDepthLimit - 7;

// One token as the parser takes it: its code and, for a number, its value.
struct Token {
  std::int32_t code = 0;
  std::int32_t value = 0;
};

// Where the parser takes its tokens from.
using TokenSource = Token (*)(void* context);

// The construct of the grammar that a token continues.
enum class Construct : std::int8_t { Description, Monitor, Stack, Window };

// A token that could have come where a parse stopped: its code (0 for the end
// of input), and what it would have continued there.
struct ExpectedToken {
  std::int32_t code;
  Construct in;
  friend bool operator==(const ExpectedToken&, const ExpectedToken&) = default;
};

// What a parse gives: its result and the tree it built. The tree is there on
// acceptance, and after a syntax error at the first token that follows a
// complete description.
struct ParseOutcome {
  std::int32_t result = ParseAccepted;
  DescriptionTree tree;
  // After a syntax error: every token the grammar accepts at the refused one,
  // in the order of their codes, the end of input last.
  std::vector<ExpectedToken> expected;
};

// Parses one layout description from the tokens of source, asking for none
// that its next step does not need; prints nothing.
ParseOutcome parseTokens(TokenSource source, void* context);

// The converter's message for a result ("syntax error", "memory exhausted"),
// or null for a result that has none.
const char* parseErrorMessage(std::int32_t result);
