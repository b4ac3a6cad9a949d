#include "reader/syntax_tree.h"

#include <algorithm>

#include "reader/scanner.h"
#include "reader/text_mode_offsets.h"
#include "reader/text_reader.h"
#include "reader/word_bytes.h"

namespace {

TokenKind kindOf(const ReadToken& t) {
  if (t.atEnd) return TokenKind::End;
  switch (t.code) {
    case MONITOR:
      return TokenKind::Monitor;
    case WINDOW:
      return TokenKind::Window;
    case HSTACK:
      return TokenKind::Hstack;
    case VSTACK:
      return TokenKind::Vstack;
    case LPAREN:
      return TokenKind::OpenParen;
    case RPAREN:
      return TokenKind::CloseParen;
    case NUMBER:
      return TokenKind::Number;
    case FIXED_NUMBER:
      return TokenKind::FixedNumber;
    default:
      return TokenKind::Character;
  }
}

// Lays the bytes between two tokens out as the trivia the scanner passed
// over there: comments from '#' up to the line break, and blanks.
void addTrivia(std::vector<SyntaxToken>& tokens, std::string_view bytes, ByteSpan gap,
               const TextModeOffsets& offsets) {
  for (std::size_t at = gap.begin; at < gap.end;) {
    std::size_t end = at;
    TokenKind kind = TokenKind::Whitespace;
    if (bytes[at] == '#') {
      kind = TokenKind::Comment;
      end = std::min(bytes.find('\n', at), gap.end);
      // The CR of a CR LF is the line break's, as text mode reads it.
      if (end < gap.end && end > at + 1 && bytes[end - 1] == '\r') --end;
    } else {
      while (end < gap.end && bytes[end] != '#') ++end;
    }
    tokens.push_back({kind, 0, 0, {at, end}, offsets.textOffset(at)});
    at = end;
  }
}

// Every token of the input with the trivia around it.
std::vector<SyntaxToken> readTokens(std::string_view bytes, const char*& failure) {
  const TextModeOffsets offsets(bytes);
  std::vector<SyntaxToken> tokens;
  TextReader reader(bytes);
  std::size_t previousEnd = 0;
  for (;;) {
    reader.nextToken();
    const ReadToken& t = reader.lastToken();
    const auto textBegin = static_cast<std::size_t>(t.offset);
    std::size_t begin = offsets.byteOffset(textBegin);
    std::size_t end = offsets.byteOffset(textBegin + static_cast<std::size_t>(t.length));
    if (t.atEnd) {
      failure = reader.failure();
      // Text mode reads up to the first byte 26; a failed read ends the input where it stopped.
      begin = end = failure != nullptr ? std::max(previousEnd, begin) : offsets.readEnd();
    }
    addTrivia(tokens, bytes, {previousEnd, begin}, offsets);
    tokens.push_back({kindOf(t), t.code, t.value, {begin, end}, textBegin});
    previousEnd = end;
    if (t.atEnd) break;
  }
  if (previousEnd < bytes.size()) {
    tokens.push_back(
        {TokenKind::Unread, 0, 0, {previousEnd, bytes.size()}, offsets.textOffset(previousEnd)});
  }
  return tokens;
}

// Where each open construct stands in its grammar rule.
enum class Phase : std::uint8_t {
  Clauses,        // description: MONITOR, or the end after one clause
  MonitorNumber,  // MONITOR . NUMBER stack
  MonitorStack,   // MONITOR NUMBER . stack
  StackNumber,    // HSTACK . [NUMBER | FIXED_NUMBER] '('
  StackOpen,      // HSTACK NUMBER . '('
  FirstElement,   // HSTACK '(' . element ...
  MoreElements,   // HSTACK '(' element ... . [element | ')']
  WindowNumber,   // WINDOW . [NUMBER | FIXED_NUMBER]
};

struct Frame {
  std::uint32_t node;
  Phase phase;
  // The entries the converter's parse stack holds for this construct, and of
  // them the complete elements of a stack.
  std::int32_t entries = 0;
  std::int32_t elements = 0;
};

bool isNumber(TokenKind k) { return k == TokenKind::Number || k == TokenKind::FixedNumber; }
bool isStack(TokenKind k) { return k == TokenKind::Hstack || k == TokenKind::Vstack; }
bool startsElement(TokenKind k) { return k == TokenKind::Window || isStack(k); }

class TreeBuilder {
 public:
  explicit TreeBuilder(SyntaxTree& tree) : tree_(tree) {}

  // What the grammar took at the end of input: empty where the parse stopped before it.
  const std::vector<ExpectedToken>& expectedAtEnd() const { return expectedAtEnd_; }

  void build() {
    tree_.nodes.push_back({SyntaxNodeKind::Description, false, noIndex, 0, 0,
                           static_cast<std::uint32_t>(tree_.tokens.size() - 1)});
    frames_.push_back({0, Phase::Clauses});
    for (std::uint32_t i = 0; i < tree_.tokens.size(); ++i) {
      if (tree_.tokens[i].trivia()) continue;
      if (stopped_) {
        if (tree_.tokens[i].kind != TokenKind::End) skip(i);
        continue;
      }
      // A byte no rule takes, after one passed over already, joins it: what
      // taking it would come to, without looking for a construct to take it.
      if (recovering_ && skipping_ && tree_.tokens[i].kind == TokenKind::Character &&
          tree_.tokens[i].code != 0) {
        skip(i);
        continue;
      }
      take(i);
      // A NUL byte ends the input for the parser as the end does.
      if (tree_.tokens[i].code == 0) stopped_ = true;
      // What may follow is asked of the end of the bytes, not of a NUL byte among them.
      if (tree_.tokens[i].kind != TokenKind::End) expectedAtEnd_.clear();
    }
    SyntaxNode& description = tree_.nodes[0];
    description.subtreeEnd = static_cast<std::uint32_t>(tree_.nodes.size());
  }

 private:
  struct Expected {
    std::int32_t code;
    Construct in;
  };

  // Hands token i to the innermost open construct, and outwards as each is complete.
  void take(std::uint32_t i) {
    const TokenKind k = tree_.tokens[i].code == 0 ? TokenKind::End : tree_.tokens[i].kind;
    for (;;) {
      Frame& f = frames_.back();
      switch (f.phase) {
        case Phase::Clauses:
          if (k == TokenKind::Monitor)
            return shift(i, [&] { open(SyntaxNodeKind::Monitor, i, Phase::MonitorNumber); });
          look({MONITOR, Construct::Monitor});
          if (k == TokenKind::End && clauses_ > 0) {
            look({0, Construct::Description});
            expectedAtEnd_ = sorted(looked_);
            tree_.nodes[0].complete = errors() == 0;
            return;
          }
          if (clauses_ > 0) look({0, Construct::Description});
          return refuse(i);
        case Phase::MonitorNumber:
          if (k == TokenKind::Number) return shift(i, [&] { number(i, Phase::MonitorStack); });
          look({NUMBER, Construct::Monitor});
          return refuse(i);
        case Phase::MonitorStack:
          if (isStack(k))
            return shift(i, [&] { open(SyntaxNodeKind::Stack, i, Phase::StackNumber); });
          look({HSTACK, Construct::Stack});
          look({VSTACK, Construct::Stack});
          return refuse(i);
        case Phase::StackNumber:
          if (isNumber(k)) return shift(i, [&] { number(i, Phase::StackOpen); });
          look({NUMBER, Construct::Stack});
          look({FIXED_NUMBER, Construct::Stack});
          [[fallthrough]];
        case Phase::StackOpen:
          if (k == TokenKind::OpenParen) return shift(i, [&] { openParen(i); });
          look({LPAREN, Construct::Stack});
          return refuse(i);
        case Phase::MoreElements:
          if (k == TokenKind::CloseParen) {
            // The converter's parser joins the elements into one list before it takes ')'.
            depth_ -= f.elements - 1;
            f.entries -= f.elements - 1;
            return shift(i, [&] { closeStack(i); });
          }
          look({RPAREN, Construct::Stack});
          [[fallthrough]];
        case Phase::FirstElement:
          if (k == TokenKind::Window)
            return shift(i, [&] { open(SyntaxNodeKind::Window, i, Phase::WindowNumber); });
          if (isStack(k))
            return shift(i, [&] { open(SyntaxNodeKind::Stack, i, Phase::StackNumber); });
          look({WINDOW, Construct::Window});
          look({HSTACK, Construct::Stack});
          look({VSTACK, Construct::Stack});
          return refuse(i);
        case Phase::WindowNumber:
          if (isNumber(k)) {
            return shift(i, [&] {
              number(i, Phase::WindowNumber);
              finish(true);
            });
          }
          look({NUMBER, Construct::Window});
          look({FIXED_NUMBER, Construct::Window});
          finish(true);  // a window without a number: the token goes to its stack
          continue;
      }
    }
  }

  // Takes token i with the step given, unless it would bring the converter's
  // parse stack to its depth limit.
  template <typename Step>
  void shift(std::uint32_t i, Step step) {
    if (depth_ + 1 >= parseDepthLimit) {
      report(SyntaxErrorKind::TooDeep, i);
      stopped_ = true;
      while (frames_.size() > 1) finish(false);
      skip(i);
      return;
    }
    ++depth_;
    ++frames_.back().entries;
    looked_.clear();
    recovering_ = false;
    skipping_ = false;
    lastConsumed_ = i;
    step();
  }

  void look(Expected e) { looked_.push_back(e); }

  // Token i cannot continue what is open: says so (unless an error just
  // before has not yet been left behind) and goes on at the next place the
  // token can be taken at, or passes it over.
  void refuse(std::uint32_t i) {
    const TokenKind k = tree_.tokens[i].code == 0 ? TokenKind::End : tree_.tokens[i].kind;
    // Stacks left open where a clause or the input ends are an error of their own.
    const bool leavesStacksOpen =
        (k == TokenKind::End || k == TokenKind::Monitor) && openStacks() > 0;
    if (k == TokenKind::End) expectedAtEnd_ = sorted(looked_);
    if (!recovering_ || leavesStacksOpen) report(SyntaxErrorKind::Unexpected, i);
    looked_.clear();
    recovering_ = true;
    if (k == TokenKind::End) {
      while (frames_.size() > 1) finish(false);
      return;
    }
    if (k == TokenKind::Monitor) {
      while (frames_.size() > 1) finish(false);
      return take(i);
    }
    // The innermost construct that takes the token once what it lacks is let go.
    for (std::size_t at = frames_.size(); at-- > 0;) {
      const Phase p = frames_[at].phase;
      const bool inStack = p == Phase::StackNumber || p == Phase::StackOpen ||
                           p == Phase::FirstElement || p == Phase::MoreElements;
      // An empty stack is closed by its ')' all the same.
      const bool closes = p == Phase::MoreElements || p == Phase::FirstElement;
      const bool takes = (k == TokenKind::CloseParen && closes) || (startsElement(k) && inStack) ||
                         (isStack(k) && p == Phase::MonitorNumber);
      if (!takes) continue;
      while (frames_.size() > at + 1) finish(false);
      Frame& f = frames_.back();
      if (f.phase == Phase::MonitorNumber) f.phase = Phase::MonitorStack;
      if (f.phase == Phase::StackNumber || f.phase == Phase::StackOpen)
        f.phase = Phase::FirstElement;
      if (k == TokenKind::CloseParen) f.phase = Phase::MoreElements;
      return take(i);
    }
    skip(i);
  }

  void report(SyntaxErrorKind kind, std::uint32_t i) {
    SyntaxError error{kind, i, {}, noIndex};
    if (kind == SyntaxErrorKind::Unexpected) error.expected = sorted(looked_);
    for (std::size_t at = frames_.size(); at-- > 0;) {
      const SyntaxNode& n = tree_.nodes[frames_[at].node];
      if (n.kind == SyntaxNodeKind::Stack && n.open != noIndex && n.close == noIndex) {
        if (error.openStack == noIndex) error.openStack = frames_[at].node;
        ++error.openStacks;
      }
    }
    tree_.errors.push_back(std::move(error));
  }

  std::size_t errors() const { return tree_.errors.size(); }

  // As the converter's parser lists what it looked for: by code, the end last, each once.
  static std::vector<ExpectedToken> sorted(std::vector<Expected> e) {
    std::stable_sort(e.begin(), e.end(), [](const Expected& a, const Expected& b) {
      return (a.code == 0 ? INT32_MAX : a.code) < (b.code == 0 ? INT32_MAX : b.code);
    });
    std::vector<ExpectedToken> listed;
    for (const Expected& x : e) {
      if (listed.empty() || listed.back().code != x.code) listed.push_back({x.code, x.in});
    }
    return listed;
  }

  std::size_t openStacks() const {
    std::size_t open = 0;
    for (const Frame& f : frames_) {
      const SyntaxNode& n = tree_.nodes[f.node];
      open += n.kind == SyntaxNodeKind::Stack && n.open != noIndex;
    }
    return open;
  }

  // Passes token i over: it joins the Skipped node just before it, or starts one.
  void skip(std::uint32_t i) {
    const std::uint32_t parent = frames_.back().node;
    SyntaxNode& last = tree_.nodes.back();
    if (skipping_ && last.kind == SyntaxNodeKind::Skipped && last.parent == parent) {
      last.lastToken = i;
    } else {
      tree_.nodes.push_back({SyntaxNodeKind::Skipped, false, parent,
                             static_cast<std::uint32_t>(tree_.nodes.size() + 1), i, i});
    }
    skipping_ = true;
    lastConsumed_ = i;
  }

  void open(SyntaxNodeKind kind, std::uint32_t i, Phase phase) {
    const auto node = static_cast<std::uint32_t>(tree_.nodes.size());
    tree_.nodes.push_back({kind, false, frames_.back().node, 0, i, i});
    // The keyword is the new construct's entry, not its parent's.
    --frames_.back().entries;
    frames_.push_back({node, phase, 1});
  }

  void number(std::uint32_t i, Phase next) {
    tree_.nodes.push_back({SyntaxNodeKind::Number, true, frames_.back().node,
                           static_cast<std::uint32_t>(tree_.nodes.size() + 1), i, i});
    frames_.back().phase = next;
  }

  void openParen(std::uint32_t i) {
    Frame& f = frames_.back();
    tree_.nodes[f.node].open = i;
    f.phase = Phase::FirstElement;
  }

  void closeStack(std::uint32_t i) {
    tree_.nodes[frames_.back().node].close = i;
    finish(true);
  }

  // Ends the innermost open construct, complete when the grammar's rule is
  // whole and nothing in it was refused; its parent takes it as one entry.
  void finish(bool whole) {
    const Frame f = frames_.back();
    frames_.pop_back();
    SyntaxNode& node = tree_.nodes[f.node];
    node.complete = whole && !errorSince(f.node);
    node.lastToken = std::max(node.firstToken, lastConsumed_);
    node.subtreeEnd = static_cast<std::uint32_t>(tree_.nodes.size());
    depth_ -= f.entries - 1;
    Frame& parent = frames_.back();
    ++parent.entries;
    if (parent.phase == Phase::FirstElement || parent.phase == Phase::MoreElements) {
      ++parent.elements;
      parent.phase = Phase::MoreElements;
    } else if (parent.phase == Phase::MonitorStack || parent.phase == Phase::MonitorNumber) {
      // A monitor clause is complete once its stack is.
      finish(whole);
    } else if (parent.phase == Phase::Clauses) {
      ++clauses_;
    }
  }

  // Whether an error was reported inside the node's subtree (it is the last one open there).
  bool errorSince(std::uint32_t node) const {
    return !tree_.errors.empty() && tree_.errors.back().token >= tree_.nodes[node].firstToken;
  }

  SyntaxTree& tree_;
  std::vector<Frame> frames_;
  std::vector<Expected> looked_;  // what was looked for since the last token taken
  std::vector<ExpectedToken> expectedAtEnd_;
  std::int32_t depth_ = 1;  // the converter's parse stack, its start entry included
  std::size_t clauses_ = 0;
  std::uint32_t lastConsumed_ = 0;  // the last token taken or passed over
  bool recovering_ = false;         // an error was reported and no token taken since
  bool skipping_ = false;           // the last token was passed over
  bool stopped_ = false;
};

}  // namespace

ByteSpan SyntaxTree::span(const SyntaxNode& node) const {
  if (node.kind == SyntaxNodeKind::Description) return {0, bytes.size()};
  return {tokens[node.firstToken].bytes.begin, tokens[node.lastToken].bytes.end};
}

std::string_view SyntaxTree::textOf(const SyntaxToken& token) const {
  return std::string_view(bytes).substr(token.bytes.begin, token.bytes.size());
}

std::uint32_t SyntaxTree::numberOf(std::uint32_t node) const {
  for (std::uint32_t c = node + 1; c < nodes[node].subtreeEnd; c = nodes[c].subtreeEnd) {
    if (nodes[c].kind == SyntaxNodeKind::Number) return c;
  }
  return noIndex;
}

std::uint32_t SyntaxTree::previousToken(std::uint32_t i) const {
  while (i-- > 0) {
    if (!tokens[i].trivia()) return i;
  }
  return noIndex;
}

ByteSpan SyntaxTree::wordAt(std::uint32_t i) const {
  ByteSpan word{tokens[i].bytes.begin, tokens[i].bytes.begin};
  for (; i < tokens.size() && !tokens[i].trivia() && tokens[i].bytes.size() > 0; ++i) {
    const std::string_view text = textOf(tokens[i]);
    const auto letters = static_cast<std::size_t>(
        std::find_if_not(text.begin(), text.end(), isWordByte) - text.begin());
    word.end = tokens[i].bytes.begin + letters;
    if (letters < text.size()) break;  // the '!' of a fixed size ends it
  }
  return word;
}

SyntaxTree parseSyntaxTree(std::string_view bytes) {
  SyntaxTree tree;
  tree.bytes = std::string(bytes);
  tree.tokens = readTokens(tree.bytes, tree.failure);
  TreeBuilder(tree).build();
  return tree;
}

std::vector<ExpectedToken> expectedAfter(std::string_view bytes) {
  SyntaxTree tree;
  tree.bytes = std::string(bytes);
  tree.tokens = readTokens(tree.bytes, tree.failure);
  TreeBuilder builder(tree);
  builder.build();
  return builder.expectedAtEnd();
}

std::string printSyntaxTree(const SyntaxTree& tree) {
  std::string printed;
  printed.reserve(tree.bytes.size());
  for (const SyntaxToken& t : tree.tokens) printed += tree.textOf(t);
  return printed;
}
