#include "inspection/grid_reader.h"

#include <charconv>

#include "inspection/close_word.h"
#include "inspection/placeholder_suggestion.h"
#include "reader/source_location.h"

LinearEdge withMonitorsOf(LinearEdge a, const LinearEdge& b) {
  if (!a.monitor) {
    a.monitor = b.monitor;
  } else if (b.monitor && *b.monitor != *a.monitor) {
    a.manyMonitors = true;
  }
  a.manyMonitors = a.manyMonitors || b.manyMonitors;
  return a;
}

namespace {

// a + b, with no arithmetic where either is zero: most coefficients of an
// edge are, and what the operators return is in lowest terms already.
Rational sumOf(const Rational& a, const Rational& b) {
  if (b.num == 0) return a;
  if (a.num == 0) return b;
  return a + b;
}

}  // namespace

LinearEdge operator+(LinearEdge a, const LinearEdge& b) {
  a.pixels = sumOf(a.pixels, b.pixels);
  for (std::size_t p = 0; p < placeholderCount; ++p)
    a.coefficients[p] = sumOf(a.coefficients[p], b.coefficients[p]);
  return withMonitorsOf(a, b);
}

LinearEdge operator-(LinearEdge a) {
  a.pixels = -a.pixels;
  for (Rational& c : a.coefficients) {
    if (c.num != 0) c = -c;
  }
  return a;
}

LinearEdge operator-(LinearEdge a, const LinearEdge& b) { return a + -b; }

LinearEdge operator*(LinearEdge a, Rational factor) {
  a.pixels = a.pixels * factor;
  for (Rational& c : a.coefficients) {
    if (c.num != 0) c = c * factor;
  }
  return a;
}

namespace {

constexpr std::string_view blanks = " \t\r";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isGroupsHeader(std::string_view line) {
  return line.size() == groupsSection.size() + 2 && line.front() == '[' && line.back() == ']' &&
         line.substr(1, groupsSection.size()) == groupsSection;
}

// The part of a line between the blanks around it, with its offset in the text.
struct Piece {
  std::string_view text;
  std::size_t offset;
};

Piece trimmed(std::string_view text, std::size_t offset) {
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {{}, offset + text.size()};
  std::size_t last = text.find_last_not_of(blanks);
  return {text.substr(first, last - first + 1), offset + first};
}

// One token of an edge expression.
struct ExpressionToken {
  enum Kind { Number, Monitor, Plus, Minus, Times, Divide } kind = Number;
  std::size_t offset = 0;    // where it stands in the text
  RationalInt number = 0;    // for Number
  std::int32_t monitor = 0;  // for Monitor
  Placeholder placeholder = Placeholder::Left;
};

// Reads "[Monitor<number><Name>]" at the front of text; its length, or 0.
std::size_t readPlaceholder(std::string_view text, ExpressionToken& token) {
  if (text.substr(0, placeholderOpening.size()) != placeholderOpening) return 0;
  std::string_view rest = text.substr(placeholderOpening.size());
  std::int32_t monitor = 0;
  auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), monitor);
  if (failure != std::errc()) return 0;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  for (std::size_t p = 0; p < placeholderCount; ++p) {
    std::string_view name = placeholderNames[p];
    if (rest.substr(0, name.size()) == name && rest.substr(name.size(), 1) == "]") {
      token.kind = ExpressionToken::Monitor;
      token.monitor = monitor;
      token.placeholder = static_cast<Placeholder>(p);
      return text.size() - rest.size() + name.size() + 1;
    }
  }
  return 0;
}

// The tokens of an edge expression one at a time, so that none is held longer
// than it is looked at.
class ExpressionLexer {
 public:
  explicit ExpressionLexer(const EdgeExpression& expression)
      : text_(expression.text), offset_(expression.offset) {}

  bool atEnd() const { return text_.empty(); }

  // Reads the next token; on failure returns false with what is wrong at its offset.
  bool next(ExpressionToken& token, std::string& error) {
    token = {ExpressionToken::Number, offset_};
    char c = text_.front();
    if (c == '[') {
      std::size_t length = readPlaceholder(text_, token);
      if (length == 0) {
        const std::string_view written = text_.substr(0, text_.find(']') + 1);
        const std::optional<std::string> meant = meantPlaceholder(written);
        error = "unknown placeholder " + shortShownText(written) +
                (meant ? "; did you mean " + *meant + "?" : "");
        return false;
      }
      advance(length);
    } else if (isDigit(c)) {
      std::size_t n = 0;
      while (n < text_.size() && isDigit(text_[n])) ++n;
      if (n > 18) {
        error = "number too long: " + shortShownText(text_.substr(0, n));
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) token.number = token.number * 10 + (text_[i] - '0');
      advance(n);
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      token.kind = c == '+'   ? ExpressionToken::Plus
                   : c == '-' ? ExpressionToken::Minus
                   : c == '*' ? ExpressionToken::Times
                              : ExpressionToken::Divide;
      advance(1);
    } else {
      error = "unexpected character '" + shownText(text_.substr(0, 1)) + "' in an edge expression";
      return false;
    }
    return true;
  }

 private:
  // Passes n characters and the blanks after them, most often one or none.
  void advance(std::size_t n) {
    while (n < text_.size() && (text_[n] == ' ' || text_[n] == '\t' || text_[n] == '\r')) ++n;
    text_.remove_prefix(n);
    offset_ += n;
  }

  std::string_view text_;
  std::size_t offset_;
};

// The monitors an edge expression names, in the order it names them.
struct NamedMonitors {
  bool any = false;
  std::int32_t first = 0, last = 0;
  bool differ = false;  // two it names one after the other differ
};

class GridReader {
 public:
  GridReader(std::string_view text, DiagnosticList& diagnostics)
      : text_(text), diagnostics_(diagnostics) {}

  GridFile read() {
    std::size_t start = 0;
    while (start < text_.size()) {
      std::size_t end = text_.find('\n', start);
      if (end == std::string_view::npos) end = text_.size();
      readLine(trimmed(text_.substr(start, end - start), start), start);
      start = end + 1;
    }
    finishGroup();
    if (notAGridFile_) return {};
    if (!sawHeader_) {
      error(0, "a grid file starts with its [Groups] section");
    } else if (!declaredGiven_) {
      error(headerOffset_, "no NumberOfGroups in [Groups]");
    } else if (declared_ && !unreadableSection_ &&
               *declared_ != static_cast<long long>(groupsRead_) &&
               diagnostics_.wants(DiagnosticKind::GroupCount)) {
      // Where a section line could not be read, how many groups were meant is not known.
      diagnostics_
          .add(DiagnosticKind::GroupCount, declaredLine_,
               "NumberOfGroups is " + std::to_string(*declared_) + " but the file has " +
                   std::to_string(groupsRead_) + " groups")
          .hasColumn = false;
    }
    return std::move(grid_);
  }

 private:
  void error(std::size_t offset, std::string message) {
    if (diagnostics_.wants(DiagnosticKind::GridSyntax))
      diagnostics_.add(DiagnosticKind::GridSyntax, offset, std::move(message));
  }

  void readLine(Piece content, std::size_t lineStart) {
    if (content.text.empty() || content.text.front() == ';' || content.text.front() == '#' ||
        notAGridFile_)
      return;
    if (!sawHeader_ && !isGroupsHeader(content.text)) {
      notAGridFile_ = true;
      return error(content.offset, "a grid file starts with its [Groups] section");
    }
    if (content.text.front() == '[') return readSection(content, lineStart);
    if (inUnknownSection_) return;
    std::size_t equals = content.text.find('=');
    if (equals == std::string_view::npos) return error(content.offset, "expected KEY = VALUE");
    Piece key = trimmed(content.text.substr(0, equals), content.offset);
    Piece value = trimmed(content.text.substr(equals + 1), content.offset + equals + 1);
    if (inHeader_) return readHeaderKey(key, value, lineStart);
    if (!group_) return error(key.offset, "a key outside any section");
    std::size_t index = edgeKeyCount;
    for (std::size_t k = 0; k < edgeKeyCount; ++k) {
      if (key.text == edgeKeyNames[k]) index = k;
    }
    if (index == edgeKeyCount) {
      const std::optional<std::string_view> meant = closeWord(key.text, edgeKeyNames);
      return error(key.offset, "unknown key " + shortShownText(key.text) +
                                   (meant ? "; did you mean " + std::string(*meant) + "?" : ""));
    }
    EdgeExpression& expression = group_->edges[index];
    if (expression.given) {
      if (diagnostics_.wants(DiagnosticKind::RepeatedKey)) {
        diagnostics_.add(DiagnosticKind::RepeatedKey, key.offset,
                         std::string(key.text) + " given twice; the first is used");
      }
      return;
    }
    expression.given = true;
    const EdgeExpression read{value.text, value.offset, true, false};
    if (const NamedMonitors* named = readBefore(value.text)) {
      expression = read;
      expression.readable = true;
      named_[index] = *named;
      if (index >= GridTop) noteGridMonitors(*named);
      return;
    }
    if (!tokenize(read)) return;
    std::string problem;
    std::size_t at = 0;
    if (!evaluate(read, {}, problem, at)) return error(at, problem);
    expression = read;
    expression.readable = true;
    named_[index] = notePlaceholders(expression);
    if (index >= GridTop) noteGridMonitors(named_[index]);
  }

  void readSection(Piece content, std::size_t lineStart) {
    if (!sawHeader_) {
      sawHeader_ = inHeader_ = true;
      headerOffset_ = lineStart;
      return;
    }
    finishGroup();
    inHeader_ = false;
    inUnknownSection_ = true;
    unreadableSection_ = unreadableSection_ || content.text.back() != ']';
    if (content.text.back() != ']')
      return error(content.offset, "a section name must end with ']'");
    std::string_view name = content.text.substr(1, content.text.size() - 2);
    long long number = 0;
    auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The keys of a section that cannot be read are passed over with it.
    inUnknownSection_ = failure != std::errc() || end != name.data() + name.size();
    unreadableSection_ = unreadableSection_ || inUnknownSection_;
    if (inUnknownSection_)
      return error(content.offset, "unknown section [" + shortShownText(name) + "]");
    ++groupsRead_;
    group_ = GridGroup{number, lineStart, {}, {}};
    gridMonitorsDiffer_ = false;
  }

  void readHeaderKey(Piece key, Piece value, std::size_t lineStart) {
    if (key.text != numberOfGroupsKey) {
      return error(key.offset, "unknown key " + shortShownText(key.text) + " in [Groups]");
    }
    declaredGiven_ = true;
    long long declared = 0;
    auto [end, failure] =
        std::from_chars(value.text.data(), value.text.data() + value.text.size(), declared);
    if (failure != std::errc() || end != value.text.data() + value.text.size() || declared < 0) {
      return error(value.offset, "NumberOfGroups must be a whole number");
    }
    declared_ = declared;
    declaredLine_ = lineStart;
  }

  // One warning for a group, naming every key it lacks, also beside the error
  // of a line that may have been meant as one of them.
  void finishGroup() {
    if (!group_) return;
    std::vector<std::string_view> missing;
    for (std::size_t key = 0; key < edgeKeyCount; ++key) {
      if (!group_->edges[key].given) missing.push_back(edgeKeyNames[key]);
    }
    if (!missing.empty() && diagnostics_.wants(DiagnosticKind::MissingKey)) {
      std::string names;
      for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i > 0) names += i + 1 == missing.size() ? " and " : ", ";
        names += missing[i];
      }
      diagnostics_
          .add(DiagnosticKind::MissingKey, group_->offset,
               "group " + std::to_string(group_->number) + " has no " + names + "; it is not drawn")
          .hasColumn = false;
    }
    // Only complete groups are kept: a file of bare section lines would
    // otherwise take many times its size.
    bool complete = true;
    for (std::size_t key = 0; key < edgeKeyCount; ++key) {
      const EdgeExpression& e = group_->edges[key];
      complete = complete && e.readable;
      previousEdges_[key] = e.readable ? e.text : std::string_view{};
    }
    previousNamed_ = named_;
    if (complete) {
      if (gridMonitorsDiffer_) group_->gridMonitor.reset();
      grid_.groups.push_back(*group_);
    }
    group_.reset();
  }

  // Whether text was read without fault already, in this group or the one
  // before: a grid edge repeats its trigger edge, and neighbours share edges.
  // Reading the same text again finds the same.
  // The monitors it names were noted when it was first read.
  const NamedMonitors* readBefore(std::string_view text) const {
    for (std::size_t key = 0; key < edgeKeyCount; ++key) {
      if (group_->edges[key].readable && group_->edges[key].text == text) return &named_[key];
    }
    for (std::size_t key = 0; key < edgeKeyCount; ++key) {
      if (!previousEdges_[key].empty() && previousEdges_[key] == text) return &previousNamed_[key];
    }
    return nullptr;
  }

  // Notes the monitors an expression that could be read names, and says
  // which they are.
  NamedMonitors notePlaceholders(const EdgeExpression& expression) {
    ExpressionLexer lexer(expression);
    ExpressionToken token;
    std::string unused;
    NamedMonitors named;
    while (!lexer.atEnd() && lexer.next(token, unused)) {
      if (token.kind != ExpressionToken::Monitor) continue;
      grid_.monitors.insert(token.monitor);
      if (!named.any) named.first = token.monitor;
      named.differ = named.differ || (named.any && named.last != token.monitor);
      named.any = true;
      named.last = token.monitor;
    }
    return named;
  }

  // The monitors of a grid edge, named one after the other.
  void noteGridMonitors(const NamedMonitors& named) {
    if (!named.any) return;
    if ((group_->gridMonitor && *group_->gridMonitor != named.first) || named.differ)
      gridMonitorsDiffer_ = true;
    group_->gridMonitor = named.last;
  }

  // Reads every token of an expression, so that a character it cannot use is
  // said wherever it stands.
  bool tokenize(const EdgeExpression& expression) {
    if (expression.text.empty()) {
      error(expression.offset, "empty edge expression");
      return false;
    }
    ExpressionLexer lexer(expression);
    ExpressionToken token;
    std::string problem;
    while (!lexer.atEnd()) {
      if (!lexer.next(token, problem)) {
        error(token.offset, problem);
        return false;
      }
    }
    return true;
  }

  std::string_view text_;
  DiagnosticList& diagnostics_;
  GridFile grid_;
  std::size_t groupsRead_ = 0;
  std::optional<GridGroup> group_;  // the group being read
  // The edges of the group before it that could be read, empty for the others.
  std::array<std::string_view, edgeKeyCount> previousEdges_{};
  // The monitors each edge that could be read names, in this group and the one before.
  std::array<NamedMonitors, edgeKeyCount> named_{}, previousNamed_{};
  bool gridMonitorsDiffer_ = false;
  bool sawHeader_ = false;
  bool notAGridFile_ = false;
  bool inHeader_ = false;
  bool inUnknownSection_ = false;
  bool unreadableSection_ = false;
  std::size_t headerOffset_ = 0;
  bool declaredGiven_ = false;
  std::optional<long long> declared_;
  std::size_t declaredLine_ = 0;
};

// The arithmetic an expression is evaluated in: exact values at a monitor
// geometry, or linear forms in the placeholders.
struct ValueArithmetic {
  const PlaceholderValue& value;

  Rational number(RationalInt n) const { return Rational::of(n); }
  // With no placeholder values the form alone is checked.
  Rational placeholder(std::int32_t monitor, Placeholder p) const {
    return value ? value(monitor, p) : Rational::of(1);
  }
  static bool fits(const Rational& r, RationalInt limit) {
    return r.num < limit && r.num > -limit && r.den < limit;
  }
  static std::optional<Rational> multiply(const Rational& a, const Rational& b, std::string&) {
    return a * b;
  }
  static std::optional<Rational> divide(const Rational& a, const Rational& b, std::string& why) {
    if (b.num == 0) {
      why = "division by zero";
      return std::nullopt;
    }
    return a / b;
  }
};

struct LinearArithmetic {
  LinearEdge number(RationalInt n) const {
    LinearEdge e;
    e.pixels = Rational::of(n);
    return e;
  }
  LinearEdge placeholder(std::int32_t monitor, Placeholder p) const {
    LinearEdge e;
    e.coefficients[static_cast<std::size_t>(p)] = Rational::of(1);
    e.monitor = monitor;
    return e;
  }
  static bool fits(const LinearEdge& e, RationalInt limit) {
    bool all = ValueArithmetic::fits(e.pixels, limit);
    for (const Rational& c : e.coefficients) all = all && ValueArithmetic::fits(c, limit);
    return all;
  }
  static bool constant(const LinearEdge& e) {
    for (const Rational& c : e.coefficients) {
      if (c.num != 0) return false;
    }
    return true;
  }
  static std::optional<LinearEdge> multiply(const LinearEdge& a, const LinearEdge& b,
                                            std::string& why) {
    if (!constant(a) && !constant(b)) {
      why = "a placeholder times a placeholder is no edge of one monitor";
      return std::nullopt;
    }
    return constant(b) ? withMonitorsOf(a * b.pixels, b) : withMonitorsOf(b * a.pixels, a);
  }
  static std::optional<LinearEdge> divide(const LinearEdge& a, const LinearEdge& b,
                                          std::string& why) {
    if (!constant(b)) {
      why = "a division by a placeholder is no edge of one monitor";
      return std::nullopt;
    }
    if (b.pixels.num == 0) {
      why = "division by zero";
      return std::nullopt;
    }
    return withMonitorsOf(a * (Rational::of(1) / b.pixels), b);
  }
};

// Sums of products of signed factors, read left to right with one token of
// lookahead.
template <typename Arithmetic>
class Evaluator {
 public:
  using Value = decltype(std::declval<Arithmetic>().number(0));

  Evaluator(const EdgeExpression& e, const Arithmetic& arithmetic, std::string& error,
            std::size_t& errorOffset)
      : lexer_(e),
        end_(e.offset),
        arithmetic_(arithmetic),
        error_(error),
        errorOffset_(errorOffset) {
    take();
  }

  std::optional<Value> run() {
    std::optional<Value> result = sum();
    if (broken_) return std::nullopt;
    if (result && has_) return fail("unexpected token after the expression");
    return result;
  }

 private:
  // Moves the lookahead on; past the last token it is empty.
  void take() {
    if (has_) end_ = token_.offset + 1;
    std::string problem;
    has_ = !lexer_.atEnd();
    if (has_ && !lexer_.next(token_, problem)) {
      failAt(token_.offset, problem);
      has_ = false;
      broken_ = true;
    }
  }

  bool at(ExpressionToken::Kind kind) const { return has_ && token_.kind == kind; }

  std::optional<Value> failAt(std::size_t offset, const std::string& what) {
    if (error_.empty()) {
      error_ = what;
      errorOffset_ = offset;
    }
    return std::nullopt;
  }

  std::optional<Value> fail(const std::string& what) {
    return failAt(has_ ? token_.offset : end_, what);
  }

  // Every value stays below 2^60, so that no single operation on two of them,
  // nor the picture's arithmetic after, can leave 128 bits.
  // The failure is shown at the operand that made it, which starts at operand.
  std::optional<Value> bounded(std::optional<Value> r, std::size_t operand,
                               const std::string& why) {
    constexpr RationalInt limit = RationalInt{1} << 60;
    if (!r) return failAt(operand, why);
    if (Arithmetic::fits(*r, limit)) return r;
    return failAt(operand, "a value too large to evaluate exactly");
  }

  std::optional<Value> sum() {
    std::optional<Value> total = product();
    while (total && (at(ExpressionToken::Plus) || at(ExpressionToken::Minus))) {
      bool plus = token_.kind == ExpressionToken::Plus;
      take();
      std::size_t operand = has_ ? token_.offset : end_;
      std::optional<Value> term = product();
      if (!term) return std::nullopt;
      total = bounded(plus ? *total + *term : *total - *term, operand, {});
    }
    return total;
  }

  std::optional<Value> product() {
    std::optional<Value> total = factor();
    while (total && (at(ExpressionToken::Times) || at(ExpressionToken::Divide))) {
      bool times = token_.kind == ExpressionToken::Times;
      take();
      std::size_t operand = has_ ? token_.offset : end_;
      std::optional<Value> f = factor();
      if (!f) return std::nullopt;
      std::string why;
      total = bounded(
          times ? Arithmetic::multiply(*total, *f, why) : Arithmetic::divide(*total, *f, why),
          operand, why);
    }
    return total;
  }

  // A number or placeholder after any number of minus signs, counted rather
  // than recursed into, so that no line can exhaust the stack.
  std::optional<Value> factor() {
    bool negative = false;
    while (at(ExpressionToken::Minus)) {
      negative = !negative;
      take();
    }
    if (broken_) return std::nullopt;
    if (!has_) return fail("edge expression ends too early");
    std::optional<Value> value;
    switch (token_.kind) {
      case ExpressionToken::Number:
        value = arithmetic_.number(token_.number);
        break;
      case ExpressionToken::Monitor:
        value = arithmetic_.placeholder(token_.monitor, token_.placeholder);
        break;
      default:
        return fail("an operator where a number or placeholder belongs");
    }
    take();
    return negative ? -*value : *value;
  }

  ExpressionLexer lexer_;
  ExpressionToken token_;
  bool has_ = false;     // token_ holds the lookahead
  bool broken_ = false;  // a token could not be read
  std::size_t end_;      // just after the last token taken
  const Arithmetic& arithmetic_;
  std::string& error_;
  std::size_t& errorOffset_;
};

}  // namespace

GridFile readGridText(std::string_view text, DiagnosticList& diagnostics) {
  return GridReader(text, diagnostics).read();
}

std::optional<Rational> evaluate(const EdgeExpression& expression, const PlaceholderValue& value,
                                 std::string& error, std::size_t& errorOffset) {
  error.clear();
  const ValueArithmetic arithmetic{value};
  return Evaluator<ValueArithmetic>(expression, arithmetic, error, errorOffset).run();
}

std::optional<LinearEdge> evaluateLinear(const EdgeExpression& expression, std::string& error,
                                         std::size_t& errorOffset) {
  error.clear();
  const LinearArithmetic arithmetic;
  return Evaluator<LinearArithmetic>(expression, arithmetic, error, errorOffset).run();
}
