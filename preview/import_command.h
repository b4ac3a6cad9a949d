#pragma once

#include <string>
#include <vector>

// tessary-preview --import [--renumber] GRID [-o DESCRIPTION]
// Writes the layout description whose conversion gives the grid file, on
// standard output or, with -o, to a file. Returns the exit status: 0, 1 when
// the grid file cannot be imported, read or the description written, 2 for a
// wrong command line.
int runImportCommand(const std::vector<std::string>& arguments);

// Whether the command line asks for an import.
bool asksForImport(const std::vector<std::string>& arguments);
