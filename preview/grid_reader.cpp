#include "preview/grid_reader.h"

#include <charconv>
#include <cstring>

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string located(int line, const std::string& what) { return std::to_string(line) + ": " + what; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "[Monitor<number><Name>]" at the front of text.
bool readPlaceholder(std::string_view& text, ExpressionToken& token) {
  if (text.substr(0, placeholderOpening.size()) != placeholderOpening) return false;
  std::string_view rest = text.substr(placeholderOpening.size());
  std::int32_t monitor = 0;
  auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), monitor);
  if (failure != std::errc()) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  for (std::size_t p = 0; p < placeholderCount; ++p) {
    std::string_view name = placeholderNames[p];
    if (rest.substr(0, name.size()) == name && rest.substr(name.size(), 1) == "]") {
      token.kind = ExpressionToken::Monitor;
      token.monitor = monitor;
      token.placeholder = static_cast<Placeholder>(p);
      text = rest.substr(name.size() + 1);
      return true;
    }
  }
  return false;
}

bool tokenize(std::string_view text, int line, EdgeExpression& expression, std::string& error) {
  expression.line = line;
  while (!(text = trim(text)).empty()) {
    ExpressionToken token{ExpressionToken::Number};
    char c = text.front();
    if (c == '[') {
      if (!readPlaceholder(text, token)) {
        error = located(line, "unknown placeholder " + std::string(text.substr(0, text.find(']') + 1)));
        return false;
      }
    } else if (isDigit(c)) {
      std::size_t n = 0;
      while (n < text.size() && isDigit(text[n])) ++n;
      if (n > 18) {
        error = located(line, "number too long: " + std::string(text.substr(0, n)));
        return false;
      }
      for (std::size_t i = 0; i < n; ++i) token.number = token.number * 10 + (text[i] - '0');
      text.remove_prefix(n);
    } else if (const char* op = std::strchr("+-*/", c); op != nullptr && c != 0) {
      static constexpr ExpressionToken::Kind kinds[] = {ExpressionToken::Plus, ExpressionToken::Minus,
                                                        ExpressionToken::Times, ExpressionToken::Divide};
      token.kind = kinds[op - "+-*/"];
      text.remove_prefix(1);
    } else {
      error = located(line, std::string("unexpected character '") + c + "' in an edge expression");
      return false;
    }
    expression.tokens.push_back(token);
  }
  if (expression.tokens.empty()) {
    error = located(line, "empty edge expression");
    return false;
  }
  return true;
}

// Recursive descent over the tokens: sums of products of signed factors. With
// no placeholder values it checks the form alone.
class Evaluator {
 public:
  Evaluator(const EdgeExpression& e, const PlaceholderValue* value, std::string& error)
      : tokens_(e.tokens), line_(e.line), value_(value), error_(error) {}

  std::optional<Rational> run() {
    std::optional<Rational> result = sum();
    if (result && next_ != tokens_.size()) return fail("unexpected token after the expression");
    return result;
  }

 private:
  bool at(ExpressionToken::Kind kind) const { return next_ < tokens_.size() && tokens_[next_].kind == kind; }

  std::optional<Rational> fail(const std::string& what) {
    if (error_.empty()) error_ = located(line_, what);
    return std::nullopt;
  }

  // Every value stays below 2^60, so that no single operation on two of them,
  // nor the picture's arithmetic after, can leave 128 bits.
  std::optional<Rational> bounded(Rational r) {
    constexpr RationalInt limit = RationalInt{1} << 60;
    if (r.num >= limit || r.num <= -limit || r.den >= limit) return fail("a value too large to evaluate exactly");
    return r;
  }

  std::optional<Rational> sum() {
    std::optional<Rational> total = product();
    while (total && (at(ExpressionToken::Plus) || at(ExpressionToken::Minus))) {
      bool plus = tokens_[next_++].kind == ExpressionToken::Plus;
      std::optional<Rational> term = product();
      if (!term) return std::nullopt;
      total = bounded(plus ? *total + *term : *total - *term);
    }
    return total;
  }

  std::optional<Rational> product() {
    std::optional<Rational> total = factor();
    while (total && (at(ExpressionToken::Times) || at(ExpressionToken::Divide))) {
      bool times = tokens_[next_++].kind == ExpressionToken::Times;
      std::optional<Rational> f = factor();
      if (!f) return std::nullopt;
      if (!times && f->num == 0) return fail("division by zero");
      total = bounded(times ? *total * *f : *total / *f);
    }
    return total;
  }

  std::optional<Rational> factor() {
    if (next_ == tokens_.size()) return fail("edge expression ends too early");
    const ExpressionToken& t = tokens_[next_++];
    switch (t.kind) {
      case ExpressionToken::Minus: {
        std::optional<Rational> f = factor();
        if (!f) return std::nullopt;
        return -*f;
      }
      case ExpressionToken::Number:
        return Rational::of(t.number);
      case ExpressionToken::Monitor:
        return value_ != nullptr ? (*value_)(t.monitor, t.placeholder) : Rational::of(1);
      default:
        return fail("an operator where a number or placeholder belongs");
    }
  }

  const std::vector<ExpressionToken>& tokens_;
  int line_;
  const PlaceholderValue* value_;
  std::string& error_;
  std::size_t next_ = 0;
};

}  // namespace

std::optional<Rational> evaluate(const EdgeExpression& expression, const PlaceholderValue& value, std::string& error) {
  return Evaluator(expression, &value, error).run();
}

bool readGridText(std::string_view text, GridFile& grid, std::string& error) {
  int line = 0;
  bool sawHeader = false;
  bool inHeader = false;
  long long declared = -1;
  int declaredLine = 0;
  GridGroup* group = nullptr;
  std::array<bool, edgeKeyCount> seen{};
  auto finishGroup = [&]() {
    if (group == nullptr) return true;
    for (std::size_t key = 0; key < edgeKeyCount; ++key) {
      if (!seen[key]) {
        error = located(group->line, "group " + std::to_string(group->number) + " has no " + std::string(edgeKeyNames[key]));
        return false;
      }
    }
    return true;
  };

  while (!text.empty()) {
    ++line;
    std::size_t end = text.find('\n');
    std::string_view content = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (content.empty() || content.front() == ';' || content.front() == '#') continue;

    if (content.front() == '[') {
      if (content.back() != ']') {
        error = located(line, "a section name must end with ']'");
        return false;
      }
      std::string_view name = content.substr(1, content.size() - 2);
      if (!sawHeader) {
        if (name != groupsSection) {
          error = located(line, "a grid file starts with its [Groups] section");
          return false;
        }
        sawHeader = inHeader = true;
        continue;
      }
      if (!finishGroup()) return false;
      long long number = 0;
      auto [ptr, failure] = std::from_chars(name.data(), name.data() + name.size(), number);
      if (failure != std::errc() || ptr != name.data() + name.size()) {
        error = located(line, "unknown section [" + std::string(name) + "]");
        return false;
      }
      inHeader = false;
      grid.groups.push_back({number, line, {}});
      group = &grid.groups.back();
      seen = {};
      continue;
    }

    std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      error = located(line, "expected KEY = VALUE");
      return false;
    }
    std::string_view key = trim(content.substr(0, equals));
    std::string_view value = trim(content.substr(equals + 1));
    if (inHeader) {
      if (key != numberOfGroupsKey) {
        error = located(line, "unknown key " + std::string(key) + " in [Groups]");
        return false;
      }
      auto [ptr, failure] = std::from_chars(value.data(), value.data() + value.size(), declared);
      if (failure != std::errc() || ptr != value.data() + value.size() || declared < 0) {
        error = located(line, "NumberOfGroups must be a whole number");
        return false;
      }
      declaredLine = line;
      continue;
    }
    if (group == nullptr) {
      error = located(line, sawHeader ? "a key outside any section" : "a grid file starts with its [Groups] section");
      return false;
    }
    int index = -1;
    for (std::size_t k = 0; k < edgeKeyCount; ++k) {
      if (key == edgeKeyNames[k]) index = static_cast<int>(k);
    }
    if (index < 0) {
      error = located(line, "unknown key " + std::string(key));
      return false;
    }
    if (seen[index]) {
      error = located(line, std::string(key) + " given twice");
      return false;
    }
    seen[index] = true;
    EdgeExpression& expression = group->edges[index];
    if (!tokenize(value, line, expression, error)) return false;
    if (!Evaluator(expression, nullptr, error).run()) return false;
    for (const ExpressionToken& t : expression.tokens) {
      if (t.kind == ExpressionToken::Monitor) grid.monitors.insert(t.monitor);
    }
  }
  if (declared < 0) {
    error = located(line == 0 ? 1 : line, sawHeader ? "no NumberOfGroups in [Groups]"
                                                     : "a grid file starts with its [Groups] section");
    return false;
  }
  if (!finishGroup()) return false;
  if (static_cast<std::size_t>(declared) != grid.groups.size()) {
    error = located(declaredLine, "NumberOfGroups is " + std::to_string(declared) + " but the file has " +
                                      std::to_string(grid.groups.size()) + " groups");
    return false;
  }
  return true;
}
