#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/parser.h"

// A layout description as a lossless syntax tree: every byte of the input as
// given (carriage returns, comments, spacing, a byte 26 and what follows it)
// belongs to exactly one token or trivia, so the tokens' bytes in order are
// the input again. The tokens are the converter's scanner's, read through
// text mode as the converter reads a file. The parser goes on after a syntax
// error, so one pass finds every one. The converter's own run builds none of
// this: it is for the tools around it.

// A stretch of the input as given, in bytes.
struct ByteSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

enum class TokenKind : std::uint8_t {
  // What the scanner returns.
  Monitor,
  Window,
  Hstack,
  Vstack,
  OpenParen,
  CloseParen,
  Number,
  FixedNumber,
  Character,  // a byte no other rule takes; a NUL byte among them
  End,        // the end of input: no bytes
  // What it passes over.
  Whitespace,
  Comment,
  Unread,  // from a byte 26 on, which text mode does not deliver
};

struct SyntaxToken {
  TokenKind kind;
  std::int32_t code = 0;   // the scanner's code; 0 for the end (and for a NUL byte)
  std::int32_t value = 0;  // the scanner's value after the token
  ByteSpan bytes;          // in the input as given
  std::size_t text = 0;    // where it starts in the text text mode delivers
  bool trivia() const { return kind >= TokenKind::Whitespace; }
};

enum class SyntaxNodeKind : std::uint8_t {
  Description,  // all of the input
  Monitor,      // MONITOR, its Number, its Stack
  Stack,        // HSTACK or VSTACK, its Number, '(', its elements, ')'
  Window,       // WINDOW and its Number
  Number,       // the number of a monitor, a stack or a window: one token
  Skipped,      // tokens passed over after a syntax error
};

inline constexpr std::uint32_t noIndex = UINT32_MAX;

// Nodes stand in preorder: a node's descendants follow it, up to subtreeEnd.
struct SyntaxNode {
  SyntaxNodeKind kind;
  bool complete = false;  // every part the grammar asks for is there
  std::uint32_t parent = noIndex;
  std::uint32_t subtreeEnd = 0;
  std::uint32_t firstToken = 0;  // its first token (the keyword of a construct)
  std::uint32_t lastToken = 0;   // its last token
  std::uint32_t open = noIndex;  // a stack's '(' and ')', where written
  std::uint32_t close = noIndex;
};

enum class SyntaxErrorKind : std::uint8_t {
  Unexpected,  // a token the grammar does not take where it stands
  TooDeep,     // the token would bring the parse past the converter's depth limit
};

struct SyntaxError {
  SyntaxErrorKind kind;
  std::uint32_t token;  // the refused one
  // Every token the grammar takes where it stands, as the converter's parser
  // says it: in the order of their codes, the end of input last.
  std::vector<ExpectedToken> expected;
  // The innermost stack whose '(' was taken and whose ')' had not come, or
  // noIndex, and how many such stacks were open.
  std::uint32_t openStack = noIndex;
  std::uint32_t openStacks = 0;
};

struct SyntaxTree {
  std::string bytes;                // the input as given
  std::vector<SyntaxToken> tokens;  // trivia included, in input order
  std::vector<SyntaxNode> nodes;    // nodes[0] the description
  // In input order. The first is the converter's: where its parse stops. The
  // parse stops for good at a TooDeep one, as the converter does, and at the
  // end of input as the parser sees it, which a NUL byte is too; the tokens
  // after it are then Skipped.
  std::vector<SyntaxError> errors;
  // The scanner's fatal message when reading could not go on, else null; the
  // input ends there, and the bytes after it are Unread.
  const char* failure = nullptr;

  ByteSpan span(const SyntaxNode& node) const;
  std::string_view textOf(const SyntaxToken& token) const;
  // The child of a node that is its Number, or noIndex.
  std::uint32_t numberOf(std::uint32_t node) const;
  // The token before token i that is no trivia, or noIndex.
  std::uint32_t previousToken(std::uint32_t i) const;
  // The word that starts at token i, as people read it where the scanner
  // takes it apart (WINDÖW whole, not W, I, N, D and the rest): the tokens
  // from i on with no trivia between them, as far as their bytes are word
  // bytes (reader/word_bytes.h). Empty when token i starts with none.
  ByteSpan wordAt(std::uint32_t i) const;
};

// Reads the input as given into its tree.
SyntaxTree parseSyntaxTree(std::string_view bytes);

// Every token the grammar takes after the bytes given, listed as a syntax
// error there lists them (the end of input as code 0, last): what may be
// typed next. Empty where the parse stops before their end, at a NUL byte or
// past the depth limit.
std::vector<ExpectedToken> expectedAfter(std::string_view bytes);

// The bytes of every token in order: the input again.
std::string printSyntaxTree(const SyntaxTree& tree);
