#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Positions in a description's bytes as an editor counts them: a line (after
// LF, CR LF or a CR alone) and a character within it, in the code units it
// asks for: bytes of UTF-8, UTF-16 units (two for a character beyond U+FFFF),
// or characters (UTF-32). A byte that begins no UTF-8 sequence counts as one
// character. The reader's byte offsets become positions here alone, for
// every front end.

enum class PositionEncoding { Utf8, Utf16, Utf32 };

struct TextPosition {
  std::size_t line = 0;
  std::size_t character = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  // The offset of a position; a character past its line's end stands at the
  // end, a line past the last at the end of the text.
  std::size_t offsetOf(TextPosition position, PositionEncoding encoding) const;
  TextPosition positionOf(std::size_t offset, PositionEncoding encoding) const;
  // The positions of many offsets, in the order given: each line's text is
  // read once, however many of them stand on it.
  std::vector<TextPosition> positionsOf(const std::vector<std::size_t>& offsets,
                                        PositionEncoding encoding) const;
  // The line an offset stands on.
  std::size_t lineOf(std::size_t offset) const;
  std::size_t lineCount() const { return starts_.size(); }
  // Where a line's text ends, before its line break.
  std::size_t lineEnd(std::size_t line) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};
