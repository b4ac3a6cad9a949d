#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "reader/syntax_tree.h"
#include "reader/text_positions.h"

// The colouring of a description as the protocol's semantic tokens, from the
// reader's tokens and trivia, so that a client with no grammar of its own
// colours it as the converter reads it.

// The token types in the order of the legend the server advertises.
enum class SemanticType : std::uint32_t { Keyword, Number, Operator, Comment, Invalid };
inline constexpr const char* semanticTypeNames[] = {"keyword", "number", "operator", "comment",
                                                    "invalid"};

struct SemanticToken {
  TextPosition start;
  std::size_t length = 0;  // in the agreed code units; a token never spans lines
  SemanticType type = SemanticType::Keyword;
};

// Every coloured stretch of the tree's input, in order; with lines given, only
// those that stand on lines first to last.
std::vector<SemanticToken> semanticTokensOf(
    const SyntaxTree& tree, const LineIndex& lines, PositionEncoding encoding,
    std::optional<std::pair<std::size_t, std::size_t>> lineRange = std::nullopt);

// The tokens as the protocol's relative five-number entries.
std::vector<std::uint32_t> encodedSemanticTokens(const std::vector<SemanticToken>& tokens);
