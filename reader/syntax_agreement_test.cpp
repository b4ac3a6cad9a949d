// The syntax tree reads a description as the converter does: for every
// fixture and example, and for thousands of randomly mutated descriptions,
// the tree holds the converter's tokens, stops where the converter's parser
// stops with the same expected tokens, holds the windows that parser took at
// the same places, and prints the input back byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "reader/parser.h"
#include "reader/scanner.h"
#include "reader/syntax_tree.h"
#include "reader/text_mode_offsets.h"
#include "reader/text_reader.h"
#include "tests/mutated_descriptions.h"
#include "tests/program_run.h"

namespace {

struct WindowSeen {
  std::size_t byte;  // where its WINDOW stands in the bytes as given
  std::int32_t amount;
  bool fixed;
  friend bool operator==(const WindowSeen&, const WindowSeen&) = default;
};

// The converter's reading: every token the parser was handed, the windows it
// took (each with its number, if one followed it), and how the parse ended.
struct ConverterReading {
  std::vector<ReadToken> handed;
  std::vector<WindowSeen> windows;
  ReadDescription read;
};

ConverterReading readAsTheConverter(const std::string& bytes) {
  ConverterReading c;
  const TextModeOffsets offsets(bytes);
  c.read = readDescription(bytes, [&](const ReadToken& t) { c.handed.push_back(t); });
  const std::size_t taken = c.read.result == ParseAccepted ? c.handed.size() : c.handed.size() - 1;
  for (std::size_t i = 0; i < taken; ++i) {
    if (c.handed[i].code != WINDOW) continue;
    WindowSeen w{offsets.byteOffset(static_cast<std::size_t>(c.handed[i].offset)), 1, false};
    const std::int32_t next = i + 1 < taken ? c.handed[i + 1].code : 0;
    if (next == NUMBER || next == FIXED_NUMBER) {
      w.amount = c.handed[i + 1].value;
      w.fixed = next == FIXED_NUMBER;
    }
    c.windows.push_back(w);
  }
  return c;
}

// The windows of the tree that stand before its first error.
std::vector<WindowSeen> treeWindows(const SyntaxTree& tree) {
  const std::uint32_t stop = tree.errors.empty() ? UINT32_MAX : tree.errors[0].token;
  std::vector<WindowSeen> windows;
  for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
    const SyntaxNode& n = tree.nodes[i];
    if (n.kind != SyntaxNodeKind::Window || n.firstToken >= stop) continue;
    WindowSeen w{tree.tokens[n.firstToken].bytes.begin, 1, false};
    if (const std::uint32_t number = tree.numberOf(i); number != noIndex) {
      const SyntaxToken& t = tree.tokens[tree.nodes[number].firstToken];
      w.amount = t.value;
      w.fixed = t.kind == TokenKind::FixedNumber;
    }
    windows.push_back(w);
  }
  return windows;
}

// Compares the two readings of bytes; the test's name says which input it was.
void expectAgreement(const std::string& bytes, const std::string& name) {
  const SyntaxTree tree = parseSyntaxTree(bytes);
  ASSERT_EQ(printSyntaxTree(tree), bytes) << name;

  // The same tokens, each where the scanner found it in the text text mode delivers.
  TextReader scanner(bytes);
  std::size_t next = 0;
  for (const SyntaxToken& t : tree.tokens) {
    if (t.trivia()) continue;
    scanner.nextToken();
    const ReadToken& s = scanner.lastToken();
    ASSERT_EQ(t.code, s.code) << name << " token " << next;
    ASSERT_EQ(t.value, s.value) << name << " token " << next;
    ASSERT_EQ(t.text, static_cast<std::size_t>(s.offset)) << name << " token " << next;
    ASSERT_EQ(t.kind == TokenKind::End, s.atEnd) << name << " token " << next;
    ++next;
  }

  const ConverterReading converter = readAsTheConverter(bytes);
  const ReadDescription& read = converter.read;
  if (read.result == ParseAccepted) {
    EXPECT_TRUE(tree.errors.empty()) << name;
    EXPECT_TRUE(tree.nodes[0].complete) << name;
  } else {
    ASSERT_FALSE(tree.errors.empty()) << name;
    const SyntaxError& first = tree.errors[0];
    EXPECT_EQ(first.kind, read.result == ParseMemoryExhausted ? SyntaxErrorKind::TooDeep
                                                              : SyntaxErrorKind::Unexpected)
        << name;
    EXPECT_EQ(tree.tokens[first.token].text, static_cast<std::size_t>(read.stop.offset)) << name;
    EXPECT_EQ(tree.tokens[first.token].code, read.stop.code) << name;
    EXPECT_EQ(first.expected, read.expected) << name;
  }
  EXPECT_EQ(treeWindows(tree), converter.windows) << name;

  // What may follow the bytes: what the converter's parser expects at their
  // end; after a whole description, another clause or the end; nothing after
  // a NUL byte, which ends the parse before the bytes end.
  const bool nulByte = std::any_of(
      tree.tokens.begin(), tree.tokens.end(),
      [](const SyntaxToken& t) { return t.kind == TokenKind::Character && t.code == 0; });
  if (nulByte) {
    EXPECT_EQ(expectedAfter(bytes), std::vector<ExpectedToken>()) << name;
  } else if (read.result == ParseSyntaxError && read.stop.atEnd) {
    EXPECT_EQ(expectedAfter(bytes), read.expected) << name;
  } else if (read.result == ParseAccepted && read.failure == nullptr) {
    EXPECT_EQ(expectedAfter(bytes), (std::vector<ExpectedToken>{{MONITOR, Construct::Monitor},
                                                                {0, Construct::Description}}))
        << name;
  }
}

TEST(SyntaxAgreement, EveryFixtureAndExample) {
  const std::vector<std::string> paths = descriptionPathsIn(FIXTURE_DIRS);
  ASSERT_GT(paths.size(), 30u);
  for (const std::string& path : paths) expectAgreement(readFileBytes(path), path);
}

// Every fixture cut before each of its tokens, as it is while being typed.
TEST(SyntaxAgreement, EveryFixtureCutBeforeEachToken) {
  for (const std::string& path : descriptionPathsIn(FIXTURE_DIRS)) {
    const std::string bytes = readFileBytes(path);
    if (bytes.size() > 4000) continue;
    for (const SyntaxToken& t : parseSyntaxTree(bytes).tokens) {
      if (t.trivia()) continue;
      expectAgreement(bytes.substr(0, t.bytes.begin),
                      path + " cut at " + std::to_string(t.bytes.begin));
      if (HasFailure()) return;
    }
  }
}

// Pieces put anywhere, whole tokens and bytes that break them alike.
const std::vector<std::string> pieces = {
    " ",
    "\n",
    "\r\n",
    "\r",
    "\t",
    "# note\n",
    "#",
    "!",
    "(",
    ")",
    "((",
    "))",
    "0",
    "7",
    "300!",
    "WINDOW ",
    "window 2 ",
    "HSTACK",
    "VSTACK",
    "MONITOR",
    "MONITOR 3 ",
    "Ww",
    ",",
    "\x1a",
    std::string(1, '\0'),
    "\xC2\xA0",
    "\xC3\x96",
    "\xEF\xBB\xBF",
    "HSTACK ( WINDOW ) ",
};

TEST(SyntaxAgreement, ThousandsOfMutatedDescriptions) {
  std::vector<std::string> pool;
  for (const std::string& path : descriptionPathsIn(FIXTURE_DIRS)) {
    std::string bytes = readFileBytes(path);
    if (bytes.size() < 4000) pool.push_back(std::move(bytes));
  }
  ASSERT_FALSE(pool.empty());
  std::mt19937 random(20261219);
  std::size_t accepted = 0;
  constexpr std::size_t mutants = 4000;
  for (std::size_t i = 0; i < mutants; ++i) {
    const std::string& parent =
        pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
    std::string child = mutatedOnce(parent, pieces, random);
    expectAgreement(child, "mutant " + std::to_string(i));
    if (HasFailure()) {
      ADD_FAILURE() << "first disagreement on:\n" << child;
      return;
    }
    // Accepted mutants breed too, so mutations pile up and yet most stay near the grammar.
    if (readDescription(child).result != ParseAccepted) continue;
    ++accepted;
    if (pool.size() < 2000) pool.push_back(std::move(child));
  }
  // Both accepted and refused descriptions were compared.
  EXPECT_GT(accepted, mutants / 10);
  EXPECT_LT(accepted, mutants - mutants / 10);
}

}  // namespace
