#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "lsp/layout_adapter.h"

// The structure of a description as its tokens show it, also while it is
// being written and does not read: monitor clauses, stacks and windows, each
// with the tokens it spans and the windows it holds.

inline constexpr std::size_t noToken = std::numeric_limits<std::size_t>::max();

struct OutlineNode {
  enum class Kind { Monitor, Stack, Window };
  Kind kind = Kind::Window;
  std::size_t keyword = 0;       // token index
  std::size_t number = noToken;  // its number's token
  std::size_t open = noToken;    // a stack's '(' and ')'
  std::size_t close = noToken;
  std::size_t last = 0;         // the last token it spans
  std::size_t firstWindow = 0;  // the windows it holds, counted over the description
  std::size_t windowCount = 0;
  std::vector<std::size_t> children;  // node indices
};

struct SyntaxOutline {
  std::vector<OutlineNode> nodes;
  std::vector<std::size_t> clauses;      // top-level nodes: the monitor clauses
  std::vector<std::size_t> nodeOfToken;  // the innermost node each token belongs to, or noToken
};

SyntaxOutline outlineOf(const std::vector<SourceToken>& tokens);
