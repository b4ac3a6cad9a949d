#include "lsp/semantic_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A description with its colouring written inside it: each coloured stretch
// as ⟪TYPE TEXT⟫. The markers are taken out to give the text, and each
// stretch's place is counted in the text before it.
struct MarkedText {
  std::string text;
  std::vector<SemanticToken> expected;
};

constexpr std::string_view openMark = "\xE2\x9F\xAA";   // ⟪
constexpr std::string_view closeMark = "\xE2\x9F\xAB";  // ⟫

// The code units a text takes: UTF-8 bytes, or UTF-16 units (two for a four-byte sequence).
std::size_t unitsOf(std::string_view text, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf8) return text.size();
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

MarkedText unmarked(std::string_view marked, PositionEncoding encoding) {
  MarkedText result;
  TextPosition at;
  auto advance = [&](std::string_view piece) {
    for (std::size_t nl; (nl = piece.find('\n')) != std::string_view::npos;) {
      ++at.line;
      at.character = 0;
      piece.remove_prefix(nl + 1);
    }
    at.character += unitsOf(piece, encoding);
  };
  while (!marked.empty()) {
    const std::size_t open = marked.find(openMark);
    const std::string_view plain = marked.substr(0, open);
    result.text += plain;
    advance(plain);
    if (open == std::string_view::npos) break;
    marked.remove_prefix(open + openMark.size());
    const std::size_t space = marked.find(' ');
    const std::size_t close = marked.find(closeMark);
    const std::string_view name = marked.substr(0, space);
    const std::string_view token = marked.substr(space + 1, close - space - 1);
    std::size_t type = 0;
    while (semanticTypeNames[type] != name) ++type;
    result.expected.push_back({at, unitsOf(token, encoding), static_cast<SemanticType>(type)});
    result.text += token;
    advance(token);
    marked.remove_prefix(close + closeMark.size());
  }
  return result;
}

TEST(SemanticTokens, EveryStretchColouredAsTheReaderTakesItInEitherEncoding) {
  const std::vector<std::string> fixtures = {
      // Keywords in any case, a fixed size's '!' with its number, a comment
      // with characters beyond ASCII, CR LF lines, and bytes no token takes
      // (one character of two bytes among them) between tokens.
      "⟪keyword MONITOR⟫ ⟪number 1⟫ ⟪keyword hstack⟫ ⟪number 300!⟫ ⟪operator (⟫ "
      "⟪comment # é \xF0\x9F\x98\x80 wide⟫\r\n"
      "  ⟪keyword Window⟫ ⟪invalid @é⟫ ⟪keyword WINDOW⟫ ⟪number 2⟫⟪operator )⟫\r\n",
      // Text after a byte 26 is not read: it is marked on each line it takes.
      "⟪keyword MONITOR⟫ ⟪number 1⟫ ⟪keyword VSTACK⟫ ⟪operator (⟫ ⟪keyword WINDOW⟫ "
      "⟪operator )⟫\n⟪invalid \x1A"
      "after⟫\n⟪invalid the end⟫",
      // A description that does not read is coloured all the same; a '#'
      // that no line break follows starts no comment, as the scanner reads it.
      "⟪keyword WINDOW⟫ ⟪operator )⟫ ⟪invalid $$⟫ ⟪number 12!⟫\n\n⟪comment #⟫\n⟪invalid #⟫ "
      "⟪invalid no⟫ ⟪invalid comment⟫",
      "",
  };
  for (const PositionEncoding encoding : {PositionEncoding::Utf8, PositionEncoding::Utf16}) {
    for (const std::string& fixture : fixtures) {
      const MarkedText marked = unmarked(fixture, encoding);
      const SyntaxTree tree = parseSyntaxTree(marked.text);
      const std::vector<SemanticToken> tokens =
          semanticTokensOf(tree, LineIndex(marked.text), encoding);
      ASSERT_EQ(tokens.size(), marked.expected.size()) << fixture;
      for (std::size_t k = 0; k < tokens.size(); ++k) {
        EXPECT_EQ(tokens[k].start, marked.expected[k].start) << fixture << " token " << k;
        EXPECT_EQ(tokens[k].length, marked.expected[k].length) << fixture << " token " << k;
        EXPECT_EQ(tokens[k].type, marked.expected[k].type) << fixture << " token " << k;
      }
    }
  }
}

TEST(SemanticTokens, ALineRangeAndTheRelativeEntries) {
  const std::string text = "MONITOR 1\n  HSTACK (\n  WINDOW )\n";
  const SyntaxTree tree = parseSyntaxTree(text);
  const LineIndex lines(text);
  EXPECT_EQ(encodedSemanticTokens(semanticTokensOf(tree, lines, PositionEncoding::Utf16)),
            (std::vector<std::uint32_t>{0, 0, 7, 0, 0,  //
                                        0, 8, 1, 1, 0,  //
                                        1, 2, 6, 0, 0,  //
                                        0, 7, 1, 2, 0,  //
                                        1, 2, 6, 0, 0,  //
                                        0, 7, 1, 2, 0}));
  // The first entry of a range stands from the start of the document.
  EXPECT_EQ(encodedSemanticTokens(
                semanticTokensOf(tree, lines, PositionEncoding::Utf16, std::pair{1u, 1u})),
            (std::vector<std::uint32_t>{1, 2, 6, 0, 0,  //
                                        0, 7, 1, 2, 0}));
}

}  // namespace
