#include "lsp/syntax_outline.h"

namespace {

class OutlineBuilder {
 public:
  explicit OutlineBuilder(const std::vector<SourceToken>& tokens) : tokens_(tokens) {
    outline_.nodeOfToken.assign(tokens.size(), noToken);
  }

  SyntaxOutline build() {
    for (std::size_t i = 0; i < tokens_.size(); ++i) take(i);
    while (!open_.empty()) finish();
    return std::move(outline_);
  }

 private:
  OutlineNode& node(std::size_t n) { return outline_.nodes[n]; }

  void take(std::size_t i) {
    const std::int32_t code = tokens_[i].code;
    // A window takes the number right after it and ends with the next token.
    if (!open_.empty() && node(open_.back()).kind == OutlineNode::Kind::Window) {
      if (isNumberToken(code) && node(open_.back()).number == noToken) {
        attach(i);
        node(open_.back()).number = i;
        return;
      }
      finish();
    }
    if (isMonitorToken(code)) {
      while (!open_.empty()) finish();
      start(OutlineNode::Kind::Monitor, i);
    } else if (isStackToken(code)) {
      start(OutlineNode::Kind::Stack, i);
    } else if (isWindowToken(code)) {
      start(OutlineNode::Kind::Window, i);
      ++windows_;
    } else if (isNumberToken(code) && !open_.empty() && node(open_.back()).number == noToken &&
               node(open_.back()).open == noToken && lastAttached_ + 1 == i) {
      attach(i);
      node(open_.back()).number = i;
    } else if (isOpenToken(code) && !open_.empty() &&
               node(open_.back()).kind == OutlineNode::Kind::Stack &&
               node(open_.back()).open == noToken) {
      attach(i);
      node(open_.back()).open = i;
      openParentheses_.push_back(open_.size() - 1);
    } else if (isCloseToken(code)) {
      closeStack(i);
    } else {
      attach(i);
    }
  }

  void start(OutlineNode::Kind kind, std::size_t i) {
    const std::size_t n = outline_.nodes.size();
    OutlineNode created;
    created.kind = kind;
    created.keyword = created.last = i;
    created.firstWindow = windows_;
    outline_.nodes.push_back(created);
    if (open_.empty()) {
      outline_.clauses.push_back(n);
    } else {
      node(open_.back()).children.push_back(n);
    }
    open_.push_back(n);
    attach(i);
  }

  // The token belongs to the innermost open node, and every open node spans
  // it: each takes the last such token when it is finished.
  void attach(std::size_t i) {
    if (open_.empty()) return;
    outline_.nodeOfToken[i] = open_.back();
    lastAttached_ = i;
  }

  void finish() {
    OutlineNode& n = node(open_.back());
    n.windowCount = windows_ - n.firstWindow;
    n.last = lastAttached_;
    if (!openParentheses_.empty() && openParentheses_.back() == open_.size() - 1)
      openParentheses_.pop_back();
    open_.pop_back();
  }

  // A ')' closes the innermost stack whose '(' is open; a stray one belongs where it stands.
  void closeStack(std::size_t i) {
    if (openParentheses_.empty()) {
      attach(i);
      return;
    }
    const std::size_t depth = openParentheses_.back() + 1;
    while (open_.size() > depth) finish();
    attach(i);
    node(open_.back()).close = i;
    finish();
  }

  const std::vector<SourceToken>& tokens_;
  SyntaxOutline outline_;
  std::vector<std::size_t> open_;             // the nodes still open, outermost first
  std::vector<std::size_t> openParentheses_;  // where in open_ the stacks whose '(' is open stand
  std::size_t lastAttached_ = 0;
  std::size_t windows_ = 0;
};

}  // namespace

SyntaxOutline outlineOf(const std::vector<SourceToken>& tokens) {
  return OutlineBuilder(tokens).build();
}
