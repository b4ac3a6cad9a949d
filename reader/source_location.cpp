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

SourcePosition SourceLocator::locate(std::size_t offset) {
  offset = std::min(offset, text_.size());
  if (offset < walked_) *this = SourceLocator(text_);
  for (; walked_ < offset; walked_ = at_.lineStart) {
    const void* newline = std::memchr(text_.data() + walked_, '\n', offset - walked_);
    if (newline == nullptr) break;
    ++at_.line;
    at_.lineStart = static_cast<std::size_t>(static_cast<const char*>(newline) - text_.data()) + 1;
    lineEndFound_ = false;
  }
  walked_ = offset;
  at_.column = offset - at_.lineStart + 1;
  if (!lineEndFound_) {
    std::size_t newline = text_.find('\n', at_.lineStart);
    at_.lineEnd = newline == std::string_view::npos ? text_.size() : newline;
    lineEndFound_ = true;
  }
  return at_;
}

std::string shownText(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) appendShown(out, c);
  return out;
}

std::string shortShownText(std::string_view bytes) {
  constexpr std::size_t longest = 40;
  return shownText(bytes.substr(0, longest)) + (bytes.size() > longest ? "..." : "");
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
