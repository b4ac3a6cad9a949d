#pragma once

#include <cstddef>
#include <string_view>

// The bytes people read as one word where the scanner takes letters apart:
// ASCII letters and digits, '_', and every byte from 0x80 on, so that a word
// with letters of UTF-8 stays whole (WINDÖW, not WIND, Ö and W).
inline bool isWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z') ||
         c == '_' || byte >= 0x80;
}

// Where the word that starts at from ends: from itself when no word starts there.
inline std::size_t wordEnd(std::string_view text, std::size_t from) {
  while (from < text.size() && isWordByte(text[from])) ++from;
  return from;
}
