#include "reader/source_location.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "reader/utf8_text.h"

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Appends how the character at the start of bytes is shown: as itself when it
// is well-formed UTF-8 that a terminal shows plainly, else its first byte as
// \xNN. Returns how many bytes it took, and in columns how many places it fills.
std::size_t appendShown(std::string& out, std::string_view bytes, std::size_t& columns) {
  const std::size_t length = utf8SequenceLength(bytes);
  if (length > 0 && showsPlainly(bytes, length)) {
    out += bytes.substr(0, length);
    columns = 1;
    return length;
  }
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[0]));
  out += escaped;
  columns = 4;
  return 1;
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
  std::size_t columns = 0;
  for (std::size_t i = 0; i < bytes.size();) i += appendShown(out, bytes.substr(i), columns);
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
    // A cut goes between characters, not through one.
    while (firstByte > 0 && isContinuation(line[firstByte])) --firstByte;
    while (lastByte < line.size() && lastByte > caretByte + 1 && isContinuation(line[lastByte]))
      --lastByte;
  }
  if (firstByte > 0) {
    shown += "...";
    under += "   ";
  }
  bool caretPlaced = false;
  for (std::size_t i = firstByte; i < lastByte;) {
    std::size_t columns = 0;
    const std::size_t taken = appendShown(shown, line.substr(i, lastByte - i), columns);
    // The caret stands under the character its byte belongs to.
    if (!caretPlaced && caretByte < i + taken) {
      caretColumn = under.size();
      caretPlaced = true;
    }
    under.append(columns, line[i] == '\t' ? '\t' : ' ');
    i += taken;
  }
  if (!caretPlaced) caretColumn = under.size();
  if (lastByte < line.size()) shown += "...";
  return shown + "\n" + under.substr(0, caretColumn) + "^\n";
}
