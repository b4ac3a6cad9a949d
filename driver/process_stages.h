#pragma once

#include <cstdint>

#include "layout/description_layout.h"
#include "layout/placement_list.h"
#include "reader/layout_tree.h"
#include "reader/text_input.h"

// The converter's run as one process holds it: its four process-wide
// variables, and the reader's, the layout's and the output's stages bound to
// them in the order the run takes. Nothing else in the tree keeps state of
// the process; the libraries take and return values.

// The input stream the scanner reads; standard input when still null at the first token.
extern TextInput* scannerInput;
// The value of the last token that sets one.
extern std::int32_t tokenValue;
// The first monitor clause of the description; set only by parseDescription.
extern MonitorEntry* descriptionRoot;
// Every placement of the run in order; it lives until the process ends.
extern PlacementSequence PlacementList;

// Binds the description file to the scanner; when it cannot be opened the
// scanner falls back to standard input.
void openInput(const char* path);
// Closes the stream scannerInput holds now.
void closeInput();

// Writes the message and a newline to standard error and ends the process with status 2.
[[noreturn]] void scannerFatal(const char* message);
// The scanner of the process: the next token of scannerInput, its value left in tokenValue.
std::int32_t nextToken();

// Writes "YYE: message" and a newline to standard output.
void reportParseError(const char* message);
// Parses the description from nextToken, leaves its tree in descriptionRoot
// and reports a syntax error or a full parse stack through reportParseError.
std::int32_t parseDescription();

// Divides every monitor from descriptionRoot, in chain order, into PlacementList.
DescriptionLayout layoutMonitors();
