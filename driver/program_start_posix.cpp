#include "driver/program_start.h"

// The arguments are bytes already, passed on as they came.
std::vector<std::string> startProgram(int argc, char** argv) { return {argv, argv + argc}; }
