#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one layout of a layout description's text: a clause a line, each
// element of a stack on a line of its own, indented two spaces a level, and a
// stack of windows alone on one line where it fits. Every comment and every
// number stays as written; only whitespace and, as chosen, the case of the
// keywords change, so the converter reads the same tokens and writes the same
// grid file.

enum class KeywordCase { Upper, Lower, Keep };

struct FormatOptions {
  KeywordCase keywordCase = KeywordCase::Upper;
  std::size_t lineWidth = 80;  // a stack of windows is joined on one line within it
};

// Reads "upper", "lower" or "keep".
std::optional<KeywordCase> keywordCaseNamed(std::string_view name);

// Where one token stands before and after formatting, in bytes.
struct TokenPlace {
  std::size_t before = 0;
  std::size_t after = 0;
  std::size_t length = 0;
};

struct FormattedDescription {
  // The new bytes: line ends as the first line of the input ends them, and
  // what the converter never reads (from a byte 26 or a NUL byte on) as it was.
  std::string bytes;
  // Every token the converter reads, in order, then the place where it stops
  // reading (of length 0): the end of the text or what it does not read.
  std::vector<TokenPlace> tokens;
};

// The formatted bytes of a description the converter accepts; nothing for one
// it refuses, whose whitespace may be part of the mistake ("300 !").
std::optional<FormattedDescription> formatDescription(std::string_view bytes,
                                                      const FormatOptions& options = {});
