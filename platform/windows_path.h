#pragma once

#include <string>
#include <string_view>

// Text as Windows' wide calls take it, and back: the programs hold text as
// UTF-8, Windows as UTF-16. Bytes that are not UTF-8 become U+FFFD.
std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

// A path as the wide file calls take it. One too long for the classic limit
// of 260 characters, with room more characters added to its name by the
// caller, is made absolute and given the \\?\ prefix, which lifts the limit;
// shorter ones, and device names (NUL, CON), pass as typed.
std::wstring widePath(std::string_view utf8, std::size_t room = 0);
