// The highlighting cases hold the editors' highlighters to the scanner: here
// each case's classes are held to the tokens of the reader's syntax tree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader/syntax_tree.h"

namespace {

struct Case {
  std::string text;
  std::string classes;
};

// The bytes a case's text line stands for.
std::string unescaped(const std::string& line) {
  std::string bytes;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      bytes += line[i];
      continue;
    }
    switch (line[++i]) {
      case 'r':
        bytes += '\r';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'x':
        bytes += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default:
        bytes += line[i];
    }
  }
  return bytes;
}

std::vector<Case> readCases() {
  std::ifstream file(HIGHLIGHTING_CASES);
  std::vector<Case> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("text: ", 0) == 0) cases.push_back({unescaped(line.substr(6)), ""});
    if (line.rfind("bytes: ", 0) == 0 && !cases.empty()) cases.back().classes = line.substr(7);
  }
  return cases;
}

char classOf(TokenKind kind) {
  switch (kind) {
    case TokenKind::Monitor:
    case TokenKind::Window:
    case TokenKind::Hstack:
    case TokenKind::Vstack:
      return 'K';
    case TokenKind::Number:
      return 'N';
    case TokenKind::FixedNumber:
      return 'D';
    case TokenKind::OpenParen:
    case TokenKind::CloseParen:
      return 'P';
    case TokenKind::Character:
      return 'X';
    case TokenKind::Whitespace:
      return '.';
    case TokenKind::Comment:
      return 'C';
    case TokenKind::Unread:
    case TokenKind::End:
      return 'U';
  }
  return '?';
}

// One class a byte, as the scanner reads the text.
std::string scannedClasses(const std::string& text) {
  const SyntaxTree tree = parseSyntaxTree(text);
  std::string classes;
  for (const SyntaxToken& t : tree.tokens) {
    classes.append(t.bytes.size(), classOf(t.kind));
    if (t.kind == TokenKind::FixedNumber) classes.back() = 'F';
  }
  return classes;
}

TEST(HighlightingCases, EachByteIsOfTheClassTheScannerGivesIt) {
  const std::vector<Case> cases = readCases();
  ASSERT_GE(cases.size(), 10u) << HIGHLIGHTING_CASES;
  for (const Case& c : cases) {
    EXPECT_EQ(c.classes.size(), c.text.size()) << c.text;
    EXPECT_EQ(c.classes, scannedClasses(c.text)) << c.text;
  }
}

}  // namespace
