#pragma once

#include <optional>
#include <string>
#include <string_view>

// The file a document was opened from, for what an editor may keep from the
// text it sends: Neovim and Vim take a UTF-8 byte-order mark off the text they
// show and send, and put it back when they save, so the server learns of it
// from the file alone.

// The path of a file: URI, percent escapes decoded ("file:///C:/x" gives
// "C:/x", as Windows writes a drive); nothing for another scheme or for a
// file on another machine.
std::optional<std::string> filePathOfUri(std::string_view uri);

inline constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Whether the regular file at the URI starts with one; false when there is
// no such file or it cannot be read.
bool savedFileStartsWithByteOrderMark(std::string_view uri);
