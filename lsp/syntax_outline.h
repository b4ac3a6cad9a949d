#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/syntax_tree.h"

// The structure of a description as the reader's syntax tree shows it, also
// while it is being written and does not read: monitor clauses, stacks and
// windows, each with the tokens it spans and the windows it holds.

struct OutlineNode {
  enum class Kind { Monitor, Stack, Window };
  Kind kind = Kind::Window;
  // Indices of the tree's tokens.
  std::uint32_t keyword = 0;
  std::uint32_t number = noIndex;  // its number's token
  std::uint32_t open = noIndex;    // a stack's '(' and ')', where written
  std::uint32_t close = noIndex;
  std::uint32_t last = 0;       // the last token it spans
  std::size_t firstWindow = 0;  // the windows it holds, counted over the description
  std::size_t windowCount = 0;
  std::vector<std::size_t> children;  // node indices
};

inline constexpr std::size_t noOutlineNode = SIZE_MAX;

struct SyntaxOutline {
  std::vector<OutlineNode> nodes;    // in the order of their keywords, each after its parent
  std::vector<std::size_t> clauses;  // top-level nodes: the monitor clauses
  std::vector<std::size_t>
      nodeOfToken;  // the innermost node each token belongs to, or noOutlineNode
};

// In one pass over the tree's nodes, however deep they nest.
SyntaxOutline outlineOf(const SyntaxTree& tree);
