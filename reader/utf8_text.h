#pragma once

#include <cstddef>
#include <string_view>

// How many bytes the well-formed UTF-8 sequence at the start of bytes takes
// (1 for an ASCII byte); 0 when it is not one: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate or a value past U+10FFFF.
std::size_t utf8SequenceLength(std::string_view bytes);

// The code point of the well-formed sequence of that many bytes at the start of bytes.
char32_t utf8Value(std::string_view bytes, std::size_t length);

// Whether the character a sequence of that many bytes at the start of bytes
// encodes shows as itself on a terminal: printable ASCII, a tab, and any
// other character but the controls and those that show nothing or turn the
// direction of the text (a byte-order mark, zero-width spaces, direction
// marks and overrides), which would hide what the bytes are.
bool showsPlainly(std::string_view bytes, std::size_t length);
