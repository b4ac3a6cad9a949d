#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where a byte of a description stands, for messages that show people the place.

struct SourcePosition {
  std::size_t line = 1;       // counted from 1
  std::size_t column = 1;     // in bytes, counted from 1
  std::size_t lineStart = 0;  // offset of the line's first byte
  std::size_t lineEnd = 0;    // offset just past the line's last byte, before its newline
};

// Excerpts longer than this many columns are cut around the caret.
inline constexpr std::size_t excerptWidth = 100;

// Finds where bytes of one text stand, their offsets taken in ascending order
// in one walk through the text; an offset before the one found last starts
// the walk again. An offset at the end stands just past the last byte.
class SourceLocator {
 public:
  explicit SourceLocator(std::string_view text) : text_(text) {}
  SourcePosition locate(std::size_t offset);

 private:
  std::string_view text_;
  SourcePosition at_;
  std::size_t walked_ = 0;     // how far the text has been searched for line ends
  bool lineEndFound_ = false;  // at_.lineEnd is that of at_'s line
};

// The bytes as typed where they are well-formed UTF-8 a terminal shows
// plainly (a tab stays); each other byte, of a control character, of an
// invisible or direction-turning one, or of no well-formed sequence, as \xNN.
std::string shownText(std::string_view bytes);

// A piece of the input as a message quotes it: the first 40 bytes as
// shownText writes them, and "..." when there were more.
std::string shortShownText(std::string_view bytes);

// The line of the position and, below it, a caret under its column (one
// place for each character, four for each escaped byte), as
// shownText writes them and cut to about width columns around the caret
// ("..." marks a cut). Two lines, each ending in a newline.
std::string sourceExcerpt(std::string_view text, const SourcePosition& at,
                          std::size_t width = excerptWidth);
