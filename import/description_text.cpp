#include "import/description_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "format/description_format.h"
#include "reader/keyword_names.h"

namespace {

// A number as the converter reads it back: a negative 32-bit value is the
// number 2^32 above it, which wraps around to it.
std::string numberText(std::int32_t value) {
  return std::to_string(static_cast<std::uint32_t>(value));
}

void appendNode(std::string& text, const RecoveredNode& node, bool ownSize) {
  text += keywordName(node.kind == Window ? WINDOW : node.kind == HStack ? HSTACK : VSTACK);
  if (!ownSize) return;
  if (!node.fixed && node.amount == 1) return;
  text += ' ';
  text += numberText(node.amount);
  if (node.fixed) text += '!';
}

}  // namespace

std::string describeLayout(const RecoveredLayout& layout, std::string_view comment) {
  std::string text;
  for (std::size_t start = 0; start <= comment.size();) {
    std::size_t end = comment.find('\n', start);
    if (end == std::string_view::npos) end = comment.size();
    text += "# ";
    text += comment.substr(start, end - start);
    text += "\n";
    start = end + 1;
  }
  for (const RecoveredMonitor& clause : layout.monitors) {
    text += keywordName(MONITOR);
    text += ' ';
    text += numberText(clause.monitor);
    text += ' ';
    // What is still to write: a node, or noNode for the ')' of a stack. A
    // walk without recursion, so that no nesting exhausts the call stack.
    std::vector<std::size_t> pending{clause.root};
    bool root = true;
    while (!pending.empty()) {
      const std::size_t index = pending.back();
      pending.pop_back();
      if (index == noNode) {
        text += ") ";
        continue;
      }
      const RecoveredNode& node = layout.nodes[index];
      appendNode(text, node, !root);
      root = false;
      if (node.kind == Window) {
        text += " ";
        continue;
      }
      text += " ( ";
      pending.push_back(noNode);
      const std::size_t end = pending.size();
      for (std::size_t c = node.firstChild; c != noNode; c = layout.nodes[c].nextSibling)
        pending.push_back(c);
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(end), pending.end());
    }
    text += "\n";
  }
  std::optional<FormattedDescription> formatted = formatDescription(text);
  return formatted ? formatted->bytes : text;
}
