#include "lsp/syntax_outline.h"

namespace {

struct Open {
  std::size_t node;          // in the outline
  std::uint32_t subtreeEnd;  // in the tree
  std::uint32_t syntaxNode;  // in the tree
};

// Gives every token of a node that none of its children spans to the node.
void claimTokens(SyntaxOutline& outline, std::size_t n) {
  const OutlineNode& node = outline.nodes[n];
  std::uint32_t at = node.keyword;
  auto claim = [&](std::uint32_t end) {
    for (; at < end; ++at) outline.nodeOfToken[at] = n;
  };
  for (const std::size_t c : node.children) {
    claim(outline.nodes[c].keyword);
    at = outline.nodes[c].last + 1;
  }
  claim(node.last + 1);
}

}  // namespace

SyntaxOutline outlineOf(const SyntaxTree& tree) {
  SyntaxOutline outline;
  std::vector<Open> open;
  std::size_t windows = 0;
  const auto finish = [&] {
    OutlineNode& node = outline.nodes[open.back().node];
    node.windowCount = windows - node.firstWindow;
    open.pop_back();
  };
  for (std::uint32_t i = 1; i < tree.nodes.size(); ++i) {
    while (!open.empty() && open.back().subtreeEnd <= i) finish();
    const SyntaxNode& s = tree.nodes[i];
    if (s.kind == SyntaxNodeKind::Number) {
      if (!open.empty() && open.back().syntaxNode == s.parent)
        outline.nodes[open.back().node].number = s.firstToken;
      continue;
    }
    if (s.kind == SyntaxNodeKind::Skipped) continue;
    OutlineNode node;
    node.kind = s.kind == SyntaxNodeKind::Monitor ? OutlineNode::Kind::Monitor
                : s.kind == SyntaxNodeKind::Stack ? OutlineNode::Kind::Stack
                                                  : OutlineNode::Kind::Window;
    node.keyword = s.firstToken;
    node.open = s.open;
    node.close = s.close;
    node.last = s.lastToken;
    node.firstWindow = windows;
    windows += node.kind == OutlineNode::Kind::Window;
    const std::size_t n = outline.nodes.size();
    (open.empty() ? outline.clauses : outline.nodes[open.back().node].children).push_back(n);
    outline.nodes.push_back(std::move(node));
    open.push_back({n, s.subtreeEnd, i});
  }
  while (!open.empty()) finish();
  outline.nodeOfToken.assign(tree.tokens.size(), noOutlineNode);
  for (std::size_t n = 0; n < outline.nodes.size(); ++n) claimTokens(outline, n);
  return outline;
}
