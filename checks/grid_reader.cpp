#include "checks/grid_reader.h"

#include <charconv>
#include <cstring>

#include "reader/source_location.h"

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

class GridReader {
 public:
  GridReader(std::string_view text, DiagnosticList& diagnostics) : text_(text), diagnostics_(diagnostics) {}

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
    } else if (declared_ && diagnostics_.errors() == 0 && *declared_ != static_cast<long long>(grid_.groups.size()) &&
               diagnostics_.wants(DiagnosticKind::GroupCount)) {
      // Where lines could not be read, how many groups were meant is not known.
      diagnostics_.add(DiagnosticKind::GroupCount, declaredLine_,
                       "NumberOfGroups is " + std::to_string(*declared_) + " but the file has " +
                           std::to_string(grid_.groups.size()) + " groups")
          .hasColumn = false;
    }
    return std::move(grid_);
  }

 private:
  void error(std::size_t offset, std::string message) {
    if (group_ != nullptr) groupHadError_ = true;
    if (diagnostics_.wants(DiagnosticKind::GridSyntax)) diagnostics_.add(DiagnosticKind::GridSyntax, offset, std::move(message));
  }

  void readLine(Piece content, std::size_t lineStart) {
    if (content.text.empty() || content.text.front() == ';' || content.text.front() == '#' || notAGridFile_) return;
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
    if (group_ == nullptr) return error(key.offset, "a key outside any section");
    std::size_t index = edgeKeyCount;
    for (std::size_t k = 0; k < edgeKeyCount; ++k) {
      if (key.text == edgeKeyNames[k]) index = k;
    }
    if (index == edgeKeyCount) return error(key.offset, "unknown key " + shortShownText(key.text));
    EdgeExpression& expression = group_->edges[index];
    if (expression.given) {
      if (diagnostics_.wants(DiagnosticKind::RepeatedKey)) {
        diagnostics_.add(DiagnosticKind::RepeatedKey, key.offset, std::string(key.text) + " given twice; the first is used");
      }
      return;
    }
    expression.given = true;
    EdgeExpression read;
    read.offset = value.offset;
    read.given = true;
    if (!tokenize(value, read)) return;
    std::string problem;
    std::size_t at = 0;
    if (!evaluate(read, {}, problem, at)) return error(at, problem);
    read.readable = true;
    expression = std::move(read);
    for (const ExpressionToken& t : expression.tokens) {
      if (t.kind == ExpressionToken::Monitor) grid_.monitors.insert(t.monitor);
    }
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
    if (content.text.back() != ']') return error(content.offset, "a section name must end with ']'");
    std::string_view name = content.text.substr(1, content.text.size() - 2);
    long long number = 0;
    auto [end, failure] = std::from_chars(name.data(), name.data() + name.size(), number);
    // The keys of a section that cannot be read are passed over with it.
    inUnknownSection_ = failure != std::errc() || end != name.data() + name.size();
    if (inUnknownSection_) return error(content.offset, "unknown section [" + shortShownText(name) + "]");
    grid_.groups.push_back({number, lineStart, {}});
    group_ = &grid_.groups.back();
  }

  void readHeaderKey(Piece key, Piece value, std::size_t lineStart) {
    if (key.text != numberOfGroupsKey) {
      return error(key.offset, "unknown key " + shortShownText(key.text) + " in [Groups]");
    }
    declaredGiven_ = true;
    long long declared = 0;
    auto [end, failure] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), declared);
    if (failure != std::errc() || end != value.text.data() + value.text.size() || declared < 0) {
      return error(value.offset, "NumberOfGroups must be a whole number");
    }
    declared_ = declared;
    declaredLine_ = lineStart;
  }

  void finishGroup() {
    if (group_ == nullptr) return;
    // A line that could not be read may have been the missing key.
    for (std::size_t key = 0; key < edgeKeyCount && !groupHadError_; ++key) {
      if (!group_->edges[key].given && diagnostics_.wants(DiagnosticKind::MissingKey)) {
        diagnostics_.add(DiagnosticKind::MissingKey, group_->offset,
                         "group " + std::to_string(group_->number) + " has no " + std::string(edgeKeyNames[key]) +
                             "; it is not drawn")
            .hasColumn = false;
      }
    }
    group_ = nullptr;
    groupHadError_ = false;
  }

  bool tokenize(Piece value, EdgeExpression& expression) {
    std::string_view text = value.text;
    std::size_t offset = value.offset;
    auto advance = [&](std::size_t n) {
      text.remove_prefix(n);
      offset += n;
      std::size_t blank = std::min(text.find_first_not_of(blanks), text.size());
      text.remove_prefix(blank);
      offset += blank;
    };
    if (text.empty()) {
      error(value.offset, "empty edge expression");
      return false;
    }
    while (!text.empty()) {
      ExpressionToken token{ExpressionToken::Number, offset};
      char c = text.front();
      if (c == '[') {
        std::size_t length = readPlaceholder(text, token);
        if (length == 0) {
          error(offset, "unknown placeholder " + shortShownText(text.substr(0, text.find(']') + 1)));
          return false;
        }
        advance(length);
      } else if (isDigit(c)) {
        std::size_t n = 0;
        while (n < text.size() && isDigit(text[n])) ++n;
        if (n > 18) {
          error(offset, "number too long: " + shortShownText(text.substr(0, n)));
          return false;
        }
        for (std::size_t i = 0; i < n; ++i) token.number = token.number * 10 + (text[i] - '0');
        advance(n);
      } else if (const char* op = c != 0 ? std::strchr("+-*/", c) : nullptr) {
        static constexpr ExpressionToken::Kind kinds[] = {ExpressionToken::Plus, ExpressionToken::Minus,
                                                          ExpressionToken::Times, ExpressionToken::Divide};
        token.kind = kinds[op - "+-*/"];
        advance(1);
      } else {
        error(offset, "unexpected character '" + shownText(text.substr(0, 1)) + "' in an edge expression");
        return false;
      }
      expression.tokens.push_back(token);
    }
    return true;
  }

  // Reads "[Monitor<number><Name>]" at the front of text; its length, or 0.
  static std::size_t readPlaceholder(std::string_view text, ExpressionToken& token) {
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

  std::string_view text_;
  DiagnosticList& diagnostics_;
  GridFile grid_;
  GridGroup* group_ = nullptr;
  bool groupHadError_ = false;
  bool sawHeader_ = false;
  bool notAGridFile_ = false;
  bool inHeader_ = false;
  bool inUnknownSection_ = false;
  std::size_t headerOffset_ = 0;
  bool declaredGiven_ = false;
  std::optional<long long> declared_;
  std::size_t declaredLine_ = 0;
};

// Sums of products of signed factors, read left to right. With no placeholder
// values it checks the form alone.
class Evaluator {
 public:
  Evaluator(const EdgeExpression& e, const PlaceholderValue& value, std::string& error, std::size_t& errorOffset)
      : tokens_(e.tokens), end_(e.tokens.empty() ? e.offset : e.tokens.back().offset + 1), value_(value),
        error_(error), errorOffset_(errorOffset) {}

  std::optional<Rational> run() {
    std::optional<Rational> result = sum();
    if (result && next_ != tokens_.size()) return fail("unexpected token after the expression");
    return result;
  }

 private:
  bool at(ExpressionToken::Kind kind) const { return next_ < tokens_.size() && tokens_[next_].kind == kind; }

  std::optional<Rational> fail(const std::string& what) {
    if (error_.empty()) {
      error_ = what;
      errorOffset_ = next_ < tokens_.size() ? tokens_[next_].offset : end_;
    }
    return std::nullopt;
  }

  // Every value stays below 2^60, so that no single operation on two of them,
  // nor the picture's arithmetic after, can leave 128 bits.
  // The failure is shown at the operand that made it, the token at index operand.
  std::optional<Rational> bounded(Rational r, std::size_t operand) {
    constexpr RationalInt limit = RationalInt{1} << 60;
    if (r.num < limit && r.num > -limit && r.den < limit) return r;
    next_ = operand;
    return fail("a value too large to evaluate exactly");
  }

  std::optional<Rational> sum() {
    std::optional<Rational> total = product();
    while (total && (at(ExpressionToken::Plus) || at(ExpressionToken::Minus))) {
      bool plus = tokens_[next_++].kind == ExpressionToken::Plus;
      std::size_t operand = next_;
      std::optional<Rational> term = product();
      if (!term) return std::nullopt;
      total = bounded(plus ? *total + *term : *total - *term, operand);
    }
    return total;
  }

  std::optional<Rational> product() {
    std::optional<Rational> total = factor();
    while (total && (at(ExpressionToken::Times) || at(ExpressionToken::Divide))) {
      bool times = tokens_[next_++].kind == ExpressionToken::Times;
      std::size_t operand = next_;
      std::optional<Rational> f = factor();
      if (!f) return std::nullopt;
      if (!times && f->num == 0) {
        next_ = operand;
        return fail("division by zero");
      }
      total = bounded(times ? *total * *f : *total / *f, operand);
    }
    return total;
  }

  // A number or placeholder after any number of minus signs, counted rather
  // than recursed into, so that no line can exhaust the stack.
  std::optional<Rational> factor() {
    bool negative = false;
    while (at(ExpressionToken::Minus)) {
      negative = !negative;
      ++next_;
    }
    if (next_ == tokens_.size()) return fail("edge expression ends too early");
    const ExpressionToken& t = tokens_[next_];
    Rational value;
    switch (t.kind) {
      case ExpressionToken::Number:
        value = Rational::of(t.number);
        break;
      case ExpressionToken::Monitor:
        value = value_ ? value_(t.monitor, t.placeholder) : Rational::of(1);
        break;
      default:
        return fail("an operator where a number or placeholder belongs");
    }
    ++next_;
    return negative ? -value : value;
  }

  const std::vector<ExpressionToken>& tokens_;
  std::size_t end_;
  const PlaceholderValue& value_;
  std::string& error_;
  std::size_t& errorOffset_;
  std::size_t next_ = 0;
};

}  // namespace

bool GridGroup::complete() const {
  for (const EdgeExpression& e : edges) {
    if (!e.readable) return false;
  }
  return true;
}

GridFile readGridText(std::string_view text, DiagnosticList& diagnostics) { return GridReader(text, diagnostics).read(); }

std::optional<Rational> evaluate(const EdgeExpression& expression, const PlaceholderValue& value, std::string& error,
                                 std::size_t& errorOffset) {
  error.clear();
  return Evaluator(expression, value, error, errorOffset).run();
}
