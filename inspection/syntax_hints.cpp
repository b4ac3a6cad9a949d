#include "inspection/syntax_hints.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "reader/utf8_text.h"
#include "reader/word_bytes.h"

namespace {

// Characters that look like ones the language takes, with what mends them.
struct LookAlike {
  char32_t code;
  std::string_view name;
  std::string_view replacement;
  std::string_view advice;
};

constexpr std::string_view plainSpaces = "the language takes plain spaces only; type a space";
constexpr std::string_view invisible =
    "an invisible character, which the language does not take; remove it";
constexpr std::string_view quotes = "the language has no quotes; remove it";
constexpr std::string_view dashes =
    "numbers have no sign, and the language has no dashes; remove it";

constexpr LookAlike lookAlikes[] = {
    {0x00A0, "NO-BREAK SPACE", " ", plainSpaces},
    {0x200B, "ZERO WIDTH SPACE", "", invisible},
    {0x2013, "EN DASH", "", dashes},
    {0x2014, "EM DASH", "", dashes},
    {0x2018, "LEFT SINGLE QUOTATION MARK", "", quotes},
    {0x2019, "RIGHT SINGLE QUOTATION MARK", "", quotes},
    {0x201C, "LEFT DOUBLE QUOTATION MARK", "", quotes},
    {0x201D, "RIGHT DOUBLE QUOTATION MARK", "", quotes},
    {0x3000, "IDEOGRAPHIC SPACE", " ", plainSpaces},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE", "",
     "a byte-order mark inside the text, invisible, which the language does not take; remove it"},
    {0xFF08, "FULLWIDTH LEFT PARENTHESIS", "(", "type '('"},
    {0xFF09, "FULLWIDTH RIGHT PARENTHESIS", ")", "type ')'"},
};

constexpr char32_t fullwidthZero = 0xFF10;
constexpr std::string_view digitNames[] = {"ZERO", "ONE", "TWO",   "THREE", "FOUR",
                                           "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};

std::string codePoint(char32_t c, std::string_view name) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X ", static_cast<unsigned>(c));
  return number + std::string(name);
}

// The character at offset and how many bytes it takes; 0 bytes where none is well formed.
char32_t characterAt(std::string_view bytes, std::size_t offset, std::size_t& length) {
  length = utf8SequenceLength(bytes.substr(offset));
  return length == 0 ? 0 : utf8Value(bytes.substr(offset), length);
}

std::optional<SyntaxHint> lookAlike(std::string_view bytes, std::size_t at) {
  std::size_t length = 0;
  const char32_t c = characterAt(bytes, at, length);
  if (length < 2) return std::nullopt;
  for (const LookAlike& l : lookAlikes) {
    if (l.code != c) continue;
    const std::string shown = codePoint(c, l.name);
    return SyntaxHint{
        {at, at + length},     shown,
        std::string(l.advice), l.replacement.empty() ? "Remove " + shown : "Replace " + shown,
        {at, at + length},     std::string(l.replacement)};
  }
  if (c >= fullwidthZero && c <= fullwidthZero + 9) {
    // A run of full-width digits is one number.
    std::string digits;
    std::size_t end = at;
    for (std::size_t n = 0; end < bytes.size(); end += n) {
      const char32_t d = characterAt(bytes, end, n);
      if (n == 0 || d < fullwidthZero || d > fullwidthZero + 9) break;
      digits += static_cast<char>('0' + (d - fullwidthZero));
    }
    return SyntaxHint{{at, at + length},
                      codePoint(c, "FULLWIDTH DIGIT " + std::string(digitNames[c - fullwidthZero])),
                      "numbers are written in ASCII digits: write " + digits,
                      "Write " + digits,
                      {at, end},
                      digits};
  }
  return std::nullopt;
}

bool isLetter(char c, char letter) { return (c | 0x20) == letter; }
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

}  // namespace

std::optional<SyntaxHint> syntaxHint(const SyntaxTree& tree, const SyntaxError& error) {
  const SyntaxToken& t = tree.tokens[error.token];
  if (t.kind != TokenKind::Character) return std::nullopt;
  const std::string_view bytes = tree.bytes;
  const std::size_t at = t.bytes.begin;
  if (static_cast<unsigned char>(bytes[at]) >= 0x80) return lookAlike(bytes, at);

  const auto byteAt = [&](std::size_t i) { return i < bytes.size() ? bytes[i] : '\0'; };
  if (bytes[at] == '/' && byteAt(at + 1) == '/') {
    const ByteSpan slashes{at, at + 2};
    return SyntaxHint{slashes, "", "comments start with '#'", "Write '#' for '//'", slashes, "#"};
  }
  const std::uint32_t p = tree.previousToken(error.token);
  if (p == noIndex) return std::nullopt;
  const SyntaxToken& previous = tree.tokens[p];
  const bool adjacent = previous.bytes.end == at;
  bool blanksOnly = true;
  for (std::uint32_t i = p + 1; i < error.token; ++i)
    blanksOnly &= tree.tokens[i].kind == TokenKind::Whitespace;

  // A size with a unit: 300px, 300 px.
  if (previous.kind == TokenKind::Number && blanksOnly && isLetter(bytes[at], 'p') &&
      isLetter(byteAt(at + 1), 'x') && !isWordByte(byteAt(at + 2))) {
    const std::string number(tree.textOf(previous));
    const ByteSpan written{previous.bytes.begin, at + 2};
    return SyntaxHint{written,
                      "",
                      "sizes are pixels and take no unit: write " + number + "!",
                      "Write " + number + "!",
                      ByteSpan{previous.bytes.end, at + 2},
                      "!"};
  }
  if (!adjacent) return std::nullopt;
  // A keyword in the plural: WINDOWS.
  const bool keyword = previous.kind == TokenKind::Monitor || previous.kind == TokenKind::Window ||
                       previous.kind == TokenKind::Hstack || previous.kind == TokenKind::Vstack;
  if (keyword && isLetter(bytes[at], 's') && !isWordByte(byteAt(at + 1))) {
    const std::string word(tree.textOf(previous));
    const ByteSpan written{previous.bytes.begin, at + 1};
    return SyntaxHint{
        written,         "",      "keywords have no plural: write " + word + " for each one",
        "Write " + word, t.bytes, ""};
  }
  if (previous.kind != TokenKind::Number) return std::nullopt;
  // A hexadecimal number: 0x10.
  if (tree.textOf(previous) == "0" && isLetter(bytes[at], 'x') && isHexDigit(byteAt(at + 1))) {
    std::size_t end = at + 1;
    std::uint64_t value = 0;
    for (; end < bytes.size() && isHexDigit(bytes[end]); ++end) {
      const char c = bytes[end];
      if (value <= INT32_MAX) value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (isWordByte(byteAt(end))) return std::nullopt;
    const ByteSpan written{previous.bytes.begin, end};
    if (value > INT32_MAX) {
      return SyntaxHint{written, "", "numbers are decimal", "", {}, ""};
    }
    const std::string decimal = std::to_string(value);
    return SyntaxHint{written, "",     "numbers are decimal: write " + decimal, "Write " + decimal,
                      written, decimal};
  }
  // A number with an exponent: 1e3.
  if (isLetter(bytes[at], 'e') && error.token + 1 < tree.tokens.size() &&
      tree.tokens[error.token + 1].kind == TokenKind::Number) {
    const SyntaxToken& exponent = tree.tokens[error.token + 1];
    if (isWordByte(byteAt(exponent.bytes.end))) return std::nullopt;
    const ByteSpan written{previous.bytes.begin, exponent.bytes.end};
    std::uint64_t value = static_cast<std::uint64_t>(previous.value);
    const std::string_view digits = tree.textOf(exponent);
    bool fits = previous.value >= 0 && digits.size() <= 2;
    for (int n = fits ? exponent.value : 0; n > 0 && fits; --n) fits = (value *= 10) <= INT32_MAX;
    if (!fits) {
      return SyntaxHint{written, "", "numbers are written out in full", "", {}, ""};
    }
    const std::string full = std::to_string(value);
    return SyntaxHint{written,         "",      "numbers are written out in full: write " + full,
                      "Write " + full, written, full};
  }
  return std::nullopt;
}
