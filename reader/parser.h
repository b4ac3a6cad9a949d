#pragma once

#include <cstdint>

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

// Where the parser takes its tokens from: returns the next code, leaving the
// value of a number in tokenValue.
using TokenSource = std::int32_t (*)(void* context);

// Parses one layout description from nextToken, leaves its tree in
// descriptionRoot and reports a syntax error or a full parse stack through
// reportParseError.
std::int32_t parseDescription();

// Parses one description from source into descriptionRoot, reporting nothing.
std::int32_t parseTokens(TokenSource source, void* context);

// The converter's message for a result ("syntax error", "memory exhausted"),
// or null for a result that has none.
const char* parseErrorMessage(std::int32_t result);

// Writes "YYE: message" and a newline to standard output.
void reportParseError(const char* message);
