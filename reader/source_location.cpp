#include "reader/source_location.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool shownPlainly(unsigned char c) { return (c >= 0x20 && c < 0x7f) || c == '\t'; }

void appendShown(std::string& out, unsigned char c) {
  if (shownPlainly(c)) {
    out += static_cast<char>(c);
    return;
  }
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
  out += escaped;
}

}  // namespace

SourcePosition locateOffset(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  SourcePosition at;
  const char* begin = text.data();
  while (const void* newline = std::memchr(begin + at.lineStart, '\n', offset - at.lineStart)) {
    ++at.line;
    at.lineStart = static_cast<std::size_t>(static_cast<const char*>(newline) - begin) + 1;
  }
  at.column = offset - at.lineStart + 1;
  std::size_t newline = text.find('\n', at.lineStart);
  at.lineEnd = newline == std::string_view::npos ? text.size() : newline;
  return at;
}

std::string shownText(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) appendShown(out, c);
  return out;
}

std::string shownName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    // The length of the UTF-8 character that starts here, and its smallest code point.
    const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    char32_t code = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    bool whole = length > 1 && i + length <= name.size() && lead < 0xF5;
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    const char32_t smallest = length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80;
    // Kept: a whole character, not overlong, no surrogate, beyond the C1 controls.
    if (whole && code >= smallest && code >= 0xA0 && (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF) {
      out.append(name.substr(i, length));
      i += length;
    } else {
      appendShown(out, lead);
      ++i;
    }
  }
  return out;
}

std::string sourceExcerpt(std::string_view text, const SourcePosition& at, std::size_t width) {
  std::string_view line = text.substr(at.lineStart, at.lineEnd - at.lineStart);
  const std::size_t caretByte = std::min(at.column - 1, line.size());
  // Each byte's shown form, and where the caret falls among them.
  std::string shown;
  std::string under;  // the caret line's filler: tabs where the source has tabs
  std::size_t caretColumn = 0;
  std::size_t firstByte = 0;
  std::size_t lastByte = line.size();
  if (line.size() > width) {
    // Show width bytes or so centred on the caret.
    firstByte = caretByte > width / 2 ? caretByte - width / 2 : 0;
    lastByte = std::min(line.size(), firstByte + width);
    firstByte = lastByte - std::min(lastByte, width);
  }
  if (firstByte > 0) {
    shown += "...";
    under += "   ";
  }
  for (std::size_t i = firstByte; i < lastByte; ++i) {
    if (i == caretByte) caretColumn = under.size();
    std::size_t before = shown.size();
    appendShown(shown, static_cast<unsigned char>(line[i]));
    under.append(shown.size() - before, line[i] == '\t' ? '\t' : ' ');
  }
  if (caretByte >= lastByte) caretColumn = under.size();
  if (lastByte < line.size()) shown += "...";
  return shown + "\n" + under.substr(0, caretColumn) + "^\n";
}
