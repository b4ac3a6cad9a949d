#pragma once

#include <string>

// Converts a layout description, the raw bytes of its file, into the grid file
// text that the converter would write. On a refused
// description it writes the converter's own message ("YYE: ...") on standard
// output and returns false with where it went wrong:
// "FILE:LINE:COLUMN: syntax error at WHAT", the source line and a caret.
bool descriptionToGrid(const std::string& text, const std::string& path, std::string& grid, std::string& error);
