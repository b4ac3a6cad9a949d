#pragma once

#include <cstddef>
#include <string>

// The server's standard input and output as the protocol needs them: bytes
// exactly as sent (no text-mode translation), reads that return what has
// come, and a way to see whether more is waiting without waiting for it.
// What differs between the platforms lives behind this.

// Readies standard input and output to carry bytes exactly as sent; called once, first.
void prepareStandardStreams();
// Reads what is there, waiting for at least one byte; false at the end of input or on failure.
bool readStandardInput(std::string& into);
// Whether bytes are waiting on standard input (or it has ended), so that a read would not wait.
bool standardInputWaiting();
// Writes all of bytes to standard output; false when it cannot.
bool writeStandardOutput(const std::string& bytes);
