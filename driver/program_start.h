#pragma once

#include <string>
#include <vector>

// The command line's arguments, the program name first, as UTF-8 whatever the
// platform hands over. On Windows they are taken from the wide command line,
// so that any name the user typed arrives whole, and the console shows the
// UTF-8 the programs write while they run.
std::vector<std::string> startProgram(int argc, char** argv);
