#include "lsp/semantic_tokens.h"

namespace {

// The type of a token, or nothing for blanks and the end.
std::optional<SemanticType> typeOf(TokenKind kind) {
  switch (kind) {
    case TokenKind::Monitor:
    case TokenKind::Window:
    case TokenKind::Hstack:
    case TokenKind::Vstack:
      return SemanticType::Keyword;
    case TokenKind::Number:
    case TokenKind::FixedNumber:
      return SemanticType::Number;
    case TokenKind::OpenParen:
    case TokenKind::CloseParen:
      return SemanticType::Operator;
    case TokenKind::Comment:
      return SemanticType::Comment;
    case TokenKind::Character:
    case TokenKind::Unread:
      return SemanticType::Invalid;
    case TokenKind::End:
    case TokenKind::Whitespace:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::vector<SemanticToken> semanticTokensOf(
    const SyntaxTree& tree, const LineIndex& lines, PositionEncoding encoding,
    std::optional<std::pair<std::size_t, std::size_t>> lineRange) {
  // Byte stretches first, each within one line: adjacent bytes no token takes
  // are one stretch, so that a character of several bytes is not cut up.
  struct Stretch {
    ByteSpan bytes;
    SemanticType type;
  };
  std::vector<Stretch> stretches;
  for (const SyntaxToken& t : tree.tokens) {
    const std::optional<SemanticType> type = typeOf(t.kind);
    if (!type || t.bytes.size() == 0) continue;
    for (std::size_t line = lines.lineOf(t.bytes.begin), at = t.bytes.begin; at < t.bytes.end;
         ++line) {
      if (lineRange && line > lineRange->second) break;
      const std::size_t end = std::min(t.bytes.end, lines.lineEnd(line));
      const bool inRange = !lineRange || line >= lineRange->first;
      if (end > at && inRange) {
        if (!stretches.empty() && stretches.back().type == *type &&
            *type == SemanticType::Invalid && stretches.back().bytes.end == at) {
          stretches.back().bytes.end = end;
        } else {
          stretches.push_back({{at, end}, *type});
        }
      }
      if (line + 1 >= lines.lineCount()) break;
      at = lines.offsetOf({line + 1, 0}, encoding);
    }
  }
  std::vector<std::size_t> offsets;
  offsets.reserve(2 * stretches.size());
  for (const Stretch& s : stretches) {
    offsets.push_back(s.bytes.begin);
    offsets.push_back(s.bytes.end);
  }
  const std::vector<TextPosition> positions = lines.positionsOf(offsets, encoding);
  std::vector<SemanticToken> tokens;
  tokens.reserve(stretches.size());
  for (std::size_t k = 0; k < stretches.size(); ++k) {
    const TextPosition& from = positions[2 * k];
    tokens.push_back({from, positions[2 * k + 1].character - from.character, stretches[k].type});
  }
  return tokens;
}

std::vector<std::uint32_t> encodedSemanticTokens(const std::vector<SemanticToken>& tokens) {
  std::vector<std::uint32_t> data;
  data.reserve(5 * tokens.size());
  TextPosition previous;
  for (const SemanticToken& t : tokens) {
    const std::size_t line = t.start.line - previous.line;
    const std::size_t character =
        line == 0 ? t.start.character - previous.character : t.start.character;
    data.insert(data.end(),
                {static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(character),
                 static_cast<std::uint32_t>(t.length), static_cast<std::uint32_t>(t.type), 0});
    previous = t.start;
  }
  return data;
}
