#pragma once

#include <cstdint>

// The outcomes of a parse.
enum ParseResult : std::int32_t {
  ParseAccepted = 0,
  ParseSyntaxError = 1,
  ParseMemoryExhausted = 2,    // the parse stack is full
  ParseNoMemoryForRecord = 3,  // a record of the tree could not be allocated
};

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
