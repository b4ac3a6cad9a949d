#pragma once

#include <cstdint>
#include <memory>

#include "reader/text_input.h"

// Token codes: 0 is the end of input, 0 to 255 a character token (the byte's value).
enum TokenCode : std::int32_t {
  MONITOR = 258,
  WINDOW = 259,
  HSTACK = 260,
  VSTACK = 261,
  LPAREN = 262,
  RPAREN = 263,
  NUMBER = 264,
  FIXED_NUMBER = 265,
};

// The fatal message when no scanner buffer can be had.
inline constexpr const char* noScanBuffer = "out of dynamic memory in yy_create_buffer()";

// The scanner's one input buffer: the held bytes, followed by two NUL end markers.
struct ScanBuffer {
  static constexpr std::int32_t initialCapacity = 16384;
  static constexpr std::int32_t readLimit = 8192;

  TextInput* stream = nullptr;
  unsigned char* storage = nullptr;  // capacity + 2 bytes
  std::int32_t capacity = 0;
  std::int32_t held = 0;
  bool interactive = false;   // a terminal: read a line at a time
  bool endPending = false;    // a read delivered nothing while a token was unfinished
  std::int32_t position = 0;  // where the next token begins
  // The value of the last token that sets one; character tokens and the end keep it.
  std::int32_t value = 0;
  std::int32_t tokenStart = 0;  // where the token returned last began
  std::int64_t discarded = 0;   // input bytes moved out of storage so far
  // Set when reading cannot go on: the fatal message. Scanning then returns
  // nothing but the end of input; the process scanner ends the run with it.
  const char* failure = nullptr;

  ScanBuffer() = default;
  ScanBuffer(const ScanBuffer&) = delete;
  ScanBuffer& operator=(const ScanBuffer&) = delete;
  ~ScanBuffer();

  // Offset in the input text (as text mode delivers it) of the token returned last.
  std::int64_t tokenOffset() const { return discarded + tokenStart; }
  // How many bytes of the input text the token returned last took.
  std::int32_t tokenLength() const { return position - tokenStart; }
};

// A buffer for stream with the initial capacity; null when it cannot be allocated.
std::unique_ptr<ScanBuffer> createScanBuffer(TextInput* stream);

// Empties the buffer and binds it to stream, asking anew whether it is a terminal.
void resetBuffer(ScanBuffer& buffer, TextInput* stream);

// Scans the next token from the buffer and returns its code, setting
// buffer.value. After a failure (buffer.failure set) it returns 0 and reads
// nothing more.
std::int32_t scanToken(ScanBuffer& buffer);
