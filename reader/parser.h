#pragma once

#include <cstdint>

// The outcomes of a parse.
enum ParseResult : std::int32_t {
  ParseAccepted = 0,
  ParseSyntaxError = 1,
  ParseMemoryExhausted = 2,
};

// Where the parser takes its tokens from: returns the next code, leaving the
// value of a number in tokenValue.
using TokenSource = std::int32_t (*)(void* context);

// Parses one layout description from nextToken and leaves its tree in descriptionRoot.
std::int32_t parseDescription();

// The same, taking tokens from source.
std::int32_t parseTokens(TokenSource source, void* context);

// Writes "YYE: message" and a newline to standard output.
void reportParseError(const char* message);
