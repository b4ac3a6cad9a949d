#pragma once

#include <string>
#include <vector>

// tessary-preview --format [-i | --check] [--keyword-case upper|lower|keep] INPUT...
// Prints each layout description formatted, rewrites it in place (-i), or
// only says which are not formatted (--check). Returns the exit status: 0,
// 1 when an input is not formatted (--check), does not convert, or cannot be
// read or written, 2 for a wrong command line.
int runFormatCommand(const std::vector<std::string>& arguments);

// Whether the command line asks for formatting.
bool asksForFormat(const std::vector<std::string>& arguments);
