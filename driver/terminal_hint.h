#pragma once

#include "reader/text_input.h"

// When the description file cannot be opened, the converter reads standard
// input. From a terminal that would look like a hang, and ending it would
// replace the grid file with an empty one, so a person is told first; pipes
// and scripts hear nothing.
void hintWhenReadingTheTerminal(const char* path, const TextInput* opened);
