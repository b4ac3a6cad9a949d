#include "inspection/typing_hints.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t digitsBefore(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && isDigit(text[start - 1])) --start;
  return end - start;
}

std::size_t digitsFrom(std::string_view text, std::size_t start) {
  std::size_t end = start;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - start;
}

}  // namespace

std::optional<TypingHint> typingHint(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return std::nullopt;
  const char c = text[offset];
  if (c == '#') {
    // A comment is taken only with the line break after it; without one the
    // number sign is left to the parser.
    return TypingHint{
        offset, 1,
        "a comment must end with a line break, and the last line has none: end the file with a "
        "line break"};
  }
  if (text.substr(offset, 8) == "[Groups]") {
    // Where only descriptions are read (the editor), a grid file pasted in.
    return TypingHint{
        offset, 8,
        "this is a grid file, not a layout description: grid files are what the converter writes "
        "from a description"};
  }
  if (c == '!') {
    std::size_t blanks = offset;
    while (blanks > 0 && isBlank(text[blanks - 1])) --blanks;
    const std::size_t digits = digitsBefore(text, blanks);
    if (blanks == offset || digits == 0) return std::nullopt;
    const std::string number(text.substr(blanks - digits, digits));
    return TypingHint{blanks - digits, offset + 1 - (blanks - digits),
                      "write " + number + "! with no space"};
  }
  const std::size_t before = digitsBefore(text, offset);
  if ((c == '.' || c == ',') && before > 0 && digitsFrom(text, offset + 1) > 0) {
    const std::size_t end = offset + 1 + digitsFrom(text, offset + 1);
    return TypingHint{
        offset - before, end - (offset - before),
        "numbers are whole: give weights in whole proportions, such as 3 and 2 for 1.5 and 1"};
  }
  if (c == '%' && before > 0) {
    return TypingHint{
        offset - before, before + 1,
        "sizes are weights or pixels, not percentages: WINDOW 1 beside WINDOW 1 is half each, and "
        "WINDOW 960! is 960 pixels"};
  }
  const std::size_t after = digitsFrom(text, offset + 1);
  if ((c == '-' || c == '+') && after > 0) {
    const std::size_t end = offset + 1 + after;
    const std::size_t length = end - offset + (end < text.size() && text[end] == '!' ? 1 : 0);
    return TypingHint{offset, length, "numbers have no sign: weights and sizes are 0 or more"};
  }
  if ((c == '"' || c == '\'') && after > 0) {
    std::size_t end = offset + 1 + after;
    if (end < text.size() && text[end] == '!') ++end;
    if (end < text.size() && text[end] == c) {
      const std::string number(text.substr(offset + 1, end - offset - 1));
      return TypingHint{offset, end + 1 - offset,
                        "numbers are written without quotes: write " + number};
    }
  }
  return std::nullopt;
}
