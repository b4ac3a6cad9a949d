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

// The position of the byte at offset in text; an offset at the end stands
// just past the last byte.
SourcePosition locateOffset(std::string_view text, std::size_t offset);

// Bytes that a terminal would not show plainly written as \xNN; a tab stays.
std::string shownText(std::string_view bytes);

// A file name as messages show it: as shownText does, except that a whole
// UTF-8 character other than a control stays, so a name in any script reads
// as it was typed.
std::string shownName(std::string_view name);

// The line of the position and, below it, a caret under its column, as
// shownText writes them and cut to about width columns around the caret
// ("..." marks a cut). Two lines, each ending in a newline.
std::string sourceExcerpt(std::string_view text, const SourcePosition& at, std::size_t width = excerptWidth);
