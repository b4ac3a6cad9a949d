#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What people type that the language does not take, for a syntax error at a
// character token: a number written as elsewhere ("300 !", "1.5", "50%",
// "-2", "300" in quotes), a comment on a last line without a line break, or
// a grid file where a description belongs.
struct TypingHint {
  std::size_t offset = 0;  // where what was typed starts
  std::size_t length = 0;  // how many bytes of it to quote
  std::string text;        // what to say of it, in the language's terms
};

// The hint for the character token at offset in text, if it is one of those.
std::optional<TypingHint> typingHint(std::string_view text, std::size_t offset);
