#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Offsets in a description's bytes and in the text that text mode makes of
// them (each CR LF read as LF, input ended at a byte 26), one from the other.
// The reader's tokens and the checks' diagnostics point into that text; an
// editor and a file hold the bytes.
class TextModeOffsets {
 public:
  explicit TextModeOffsets(std::string_view bytes);

  // Where the byte at a text offset stands in the bytes; the LF of a CR LF
  // maps to its CR, so that a line's end stays its end.
  std::size_t byteOffset(std::size_t textOffset) const;
  // Where a byte stands in the text; a CR that text mode drops stands at its LF.
  std::size_t textOffset(std::size_t byteOffset) const;
  // Where the bytes stop being read: the first byte 26, or their end.
  std::size_t readEnd() const { return readEnd_; }
  // Whether the bytes end their first line with CR LF.
  bool crlfLines() const { return crlfLines_; }

 private:
  std::vector<std::size_t> droppedBefore_;  // text offsets of the LFs whose CR text mode dropped
  std::vector<std::size_t> droppedAt_;      // byte offsets of those CRs
  std::size_t readEnd_ = 0;
  bool crlfLines_ = false;
};
