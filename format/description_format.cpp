#include "format/description_format.h"

#include <cctype>

#include "reader/syntax_tree.h"
#include "reader/text_mode_offsets.h"

namespace {

bool isKeyword(TokenKind kind) {
  return kind == TokenKind::Monitor || kind == TokenKind::Window || kind == TokenKind::Hstack ||
         kind == TokenKind::Vstack;
}

struct Comment {
  std::size_t newlinesBefore;  // since the token or comment before it
  std::string_view text;       // from '#', without the blanks that end its line
};

// The comments between two tokens, and the newlines after the last of them.
struct Gap {
  std::vector<Comment> comments;
  std::size_t newlinesAfter = 0;
};

// Lays a description the converter accepts out by its tree: each token is
// placed by what it is to the node that holds it.
class Formatter {
 public:
  Formatter(const SyntaxTree& tree, const FormatOptions& options)
      : tree_(tree), options_(options) {}

  // The formatted text with LF line ends, where each token the converter
  // reads starts in it, and the token where the converter stops reading.
  std::string run(std::vector<std::size_t>& starts, std::uint32_t& stop) {
    std::vector<std::uint32_t> open{0};  // the nodes the token is in, the description first
    std::vector<bool> joinedAt;          // for each stack whose '(' is written: it is on one line
    std::uint32_t nextNode = 1;
    std::uint32_t gapBegin = 0;
    for (std::uint32_t i = 0; i < tree_.tokens.size(); ++i) {
      const SyntaxToken& t = tree_.tokens[i];
      if (t.trivia()) continue;
      // The end of input, or a NUL byte, which the parser takes for it.
      if (t.code == 0) {
        stop = i;
        break;
      }
      while (!open.empty() && tree_.nodes[open.back()].lastToken < i) open.pop_back();
      while (nextNode < tree_.nodes.size() && tree_.nodes[nextNode].firstToken == i)
        open.push_back(nextNode++);
      const std::uint32_t owner = open.back();
      const SyntaxNode& node = tree_.nodes[owner];

      const Gap gap = readGap(gapBegin, i);
      const bool inJoined = !joinedAt.empty() && joinedAt.back();
      const std::size_t depth = joinedAt.size();
      const bool element =
          (node.kind == SyntaxNodeKind::Window || node.kind == SyntaxNodeKind::Stack) &&
          i == node.firstToken && tree_.nodes[node.parent].kind == SyntaxNodeKind::Stack;
      Place place = Place::Space;
      std::size_t indent = 2 * depth + 2;  // a token that continues a line broken by a comment
      if (starts.empty()) {
        place = Place::Start;
        indent = 0;
      } else if (node.kind == SyntaxNodeKind::Monitor && i == node.firstToken) {
        place = Place::Break;
        indent = 0;
      } else if (element && !inJoined) {
        place = Place::Break;
        indent = 2 * depth;
      } else if (i == node.close && !inJoined) {
        place = Place::Break;
        indent = 2 * (depth - 1);
      }
      // Comments on lines of their own stand where the elements of this level do.
      const std::size_t commentIndent =
          place == Place::Break && i != node.close ? indent : 2 * depth;
      const bool broken = writeComments(gap, commentIndent);
      if (place == Place::Break || broken) {
        lineEnd(gap.newlinesAfter >= 2);
        out_.append(indent, ' ');
      } else if (place == Place::Space) {
        out_ += ' ';
      }
      starts.push_back(out_.size());
      writeToken(t);
      if (i == node.open) joinedAt.push_back(fitsOnOneLine(owner));
      if (i == node.close) joinedAt.pop_back();
      gapBegin = i + 1;
    }
    writeComments(readGap(gapBegin, stop), 0);
    lineEnd(false);
    return out_;
  }

 private:
  enum class Place { Start, Space, Break };

  // The trivia of tokens [begin, end), which the caller knows to be trivia.
  Gap readGap(std::uint32_t begin, std::uint32_t end) const {
    Gap result;
    std::size_t newlines = 0;
    for (std::uint32_t k = begin; k < end; ++k) {
      const SyntaxToken& t = tree_.tokens[k];
      std::string_view text = tree_.textOf(t);
      if (t.kind == TokenKind::Comment) {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
          text.remove_suffix(1);
        result.comments.push_back({newlines, text});
        newlines = 0;
        continue;
      }
      for (char c : text) newlines += c == '\n';
    }
    result.newlinesAfter = newlines;
    return result;
  }

  // A stack of windows alone, with no comment inside, whose line stays within the width.
  bool fitsOnOneLine(std::uint32_t stack) const {
    const SyntaxNode& node = tree_.nodes[stack];
    for (std::uint32_t c = stack + 1; c < node.subtreeEnd; ++c) {
      if (tree_.nodes[c].kind == SyntaxNodeKind::Stack) return false;
    }
    std::size_t column = out_.size() - lineStart();
    for (std::uint32_t k = node.open + 1; k <= node.close; ++k) {
      const SyntaxToken& t = tree_.tokens[k];
      if (t.kind == TokenKind::Comment) return false;
      if (!t.trivia()) column += 1 + t.bytes.size();
    }
    return column <= options_.lineWidth;
  }

  std::size_t lineStart() const {
    const std::size_t newline = out_.rfind('\n');
    return newline == std::string::npos ? 0 : newline + 1;
  }

  // Ends the line, with an empty line after it when asked, unless nothing is written yet.
  void lineEnd(bool emptyLine) {
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    if (out_.empty()) return;
    out_ += '\n';
    if (emptyLine) out_ += '\n';
  }

  // Writes the comments of a gap: one that followed a token on its line stays
  // at its end, the others on lines of their own, an empty line kept before
  // them where there was one. True when any was written: what follows then
  // starts a new line, which the caller ends this one for.
  bool writeComments(const Gap& gap, std::size_t indent) {
    for (const Comment& c : gap.comments) {
      if (c.newlinesBefore == 0 && !out_.empty()) {
        out_ += ' ';
      } else {
        lineEnd(c.newlinesBefore >= 2);
        out_.append(indent, ' ');
      }
      out_ += c.text;
    }
    return !gap.comments.empty();
  }

  void writeToken(const SyntaxToken& t) {
    const std::string_view written = tree_.textOf(t);
    if (!isKeyword(t.kind) || options_.keywordCase == KeywordCase::Keep) {
      out_ += written;
      return;
    }
    for (char c : written) {
      const auto byte = static_cast<unsigned char>(c);
      out_ += static_cast<char>(options_.keywordCase == KeywordCase::Upper ? std::toupper(byte)
                                                                           : std::tolower(byte));
    }
  }

  const SyntaxTree& tree_;
  const FormatOptions& options_;
  std::string out_;
};

}  // namespace

std::optional<KeywordCase> keywordCaseNamed(std::string_view name) {
  if (name == "upper") return KeywordCase::Upper;
  if (name == "lower") return KeywordCase::Lower;
  if (name == "keep") return KeywordCase::Keep;
  return std::nullopt;
}

std::optional<FormattedDescription> formatDescription(std::string_view bytes,
                                                      const FormatOptions& options) {
  const SyntaxTree tree = parseSyntaxTree(bytes);
  if (!tree.errors.empty() || tree.failure != nullptr) return std::nullopt;

  std::vector<std::size_t> starts;
  std::uint32_t stop = 0;
  const std::string formatted = Formatter(tree, options).run(starts, stop);

  FormattedDescription result;
  const bool crlf = TextModeOffsets(bytes).crlfLines();
  std::size_t newlines = 0;
  std::size_t next = 0;
  std::uint32_t token = 0;
  for (std::size_t i = 0; i < formatted.size(); ++i) {
    for (; next < starts.size() && starts[next] == i; ++next) {
      while (tree.tokens[token].trivia()) ++token;
      const SyntaxToken& t = tree.tokens[token++];
      result.tokens.push_back({t.bytes.begin, i + (crlf ? newlines : 0), t.bytes.size()});
    }
    if (formatted[i] == '\n') {
      ++newlines;
      if (crlf) result.bytes += '\r';
    }
    result.bytes += formatted[i];
  }
  const std::size_t unread = tree.tokens[stop].bytes.begin;
  result.tokens.push_back({unread, result.bytes.size(), 0});
  result.bytes.append(bytes.substr(unread));
  return result;
}
