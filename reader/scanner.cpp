#include "reader/scanner.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

ScanBuffer::~ScanBuffer() { std::free(storage); }

std::unique_ptr<ScanBuffer> createScanBuffer(TextInput* stream) {
  std::unique_ptr<ScanBuffer> buffer(new (std::nothrow) ScanBuffer);
  if (!buffer) return nullptr;
  buffer->capacity = ScanBuffer::initialCapacity;
  buffer->storage = static_cast<unsigned char*>(std::malloc(ScanBuffer::initialCapacity + 2));
  if (buffer->storage == nullptr) return nullptr;
  resetBuffer(*buffer, stream);
  return buffer;
}

void resetBuffer(ScanBuffer& buffer, TextInput* stream) {
  buffer.discarded += buffer.position;
  buffer.held = 0;
  buffer.storage[0] = 0;
  buffer.storage[1] = 0;
  buffer.position = 0;
  buffer.tokenStart = 0;
  buffer.endPending = false;
  buffer.stream = stream;
  buffer.interactive = stream != nullptr && stream->isTerminal();
}

namespace {

enum class Refill { More, NoMore, EndOfInput, Failed };

constexpr const char* bufferOverflow = "fatal error - scanner input buffer overflow";
constexpr const char* inputFailed = "input in flex scanner failed";

bool growStorage(ScanBuffer& b) {
  std::int64_t grown = std::int64_t{b.capacity} * 2;
  if (grown > INT32_MAX - 2) grown = std::int64_t{b.capacity} + b.capacity / 8;
  void* storage = grown > INT32_MAX - 2
                      ? nullptr
                      : std::realloc(b.storage, static_cast<std::size_t>(grown) + 2);
  if (storage == nullptr) {
    b.failure = bufferOverflow;
    return false;
  }
  b.storage = static_cast<unsigned char*>(storage);
  b.capacity = static_cast<std::int32_t>(grown);
  return true;
}

// Reads up to limit bytes after the held ones: a line at a time from a terminal.
std::int32_t readInput(ScanBuffer& b, unsigned char* dest, std::int32_t limit) {
  if (!b.interactive) {
    std::int32_t n =
        static_cast<std::int32_t>(b.stream->readBlock(dest, static_cast<std::size_t>(limit)));
    if (n == 0 && b.stream->failed()) b.failure = inputFailed;
    return n;
  }
  std::int32_t n = 0;
  while (n < limit) {
    int c = b.stream->readByte();
    if (c < 0) {
      if (b.stream->failed()) b.failure = inputFailed;
      break;
    }
    dest[n++] = static_cast<unsigned char>(c);
    if (c == '\n') break;
  }
  return n;
}

// Called when matching meets the end marker: keeps the unfinished token, from
// position on, at the front of storage and reads more after it.
Refill refillBuffer(ScanBuffer& b) {
  if (b.failure != nullptr) return Refill::Failed;
  std::int32_t moved = b.held - b.position;
  std::memmove(b.storage, b.storage + b.position, static_cast<std::size_t>(moved));
  b.discarded += b.position;
  b.position = 0;
  b.tokenStart = 0;
  std::int32_t delivered = 0;
  if (!b.endPending) {
    while (b.capacity - moved - 1 <= 0) {
      if (!growStorage(b)) return Refill::Failed;
    }
    std::int32_t room = b.capacity - moved - 1;
    delivered = readInput(b, b.storage + moved,
                          room < ScanBuffer::readLimit ? room : ScanBuffer::readLimit);
    if (b.failure != nullptr) return Refill::Failed;
  }
  if (delivered == 0 && moved == 0) {
    resetBuffer(b, b.stream);
    return Refill::EndOfInput;
  }
  if (delivered == 0) b.endPending = true;
  b.held = moved + delivered;
  b.storage[b.held] = 0;
  b.storage[b.held + 1] = 0;
  return delivered == 0 ? Refill::NoMore : Refill::More;
}

// The byte at offset from the token's start, reading more input when the end
// marker is reached; -1 when the input has no more bytes for this token.
inline int peek(ScanBuffer& b, std::int32_t offset) {
  std::int32_t at = b.position + offset;
  unsigned char c = b.storage[at];
  if (c != 0 || at < b.held) return c;
  if (refillBuffer(b) != Refill::More) return -1;
  return b.storage[b.position + offset];
}

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the rest of a keyword, in lower case, follows its first letter in either case.
bool matchesKeywordRest(ScanBuffer& b, std::string_view rest) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    int c = peek(b, static_cast<std::int32_t>(i) + 1);
    if (c < 0 || (c | 0x20) != rest[i]) return false;
  }
  return true;
}

std::int32_t keywordOrCharacter(ScanBuffer& b, int first, std::string_view rest,
                                std::int32_t code) {
  if (!matchesKeywordRest(b, rest)) {
    b.position += 1;
    return first;
  }
  b.position += 1 + static_cast<std::int32_t>(rest.size());
  b.value = code;
  return code;
}

std::int32_t number(ScanBuffer& b, int first) {
  std::uint32_t value = static_cast<std::uint32_t>(first - '0');
  std::int32_t length = 1;
  int c;
  while (isDigit(c = peek(b, length))) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    ++length;
  }
  b.value = static_cast<std::int32_t>(value);
  if (c == '!') {
    b.position += length + 1;
    return FIXED_NUMBER;
  }
  b.position += length;
  return NUMBER;
}

// After a number sign: true when a newline ends the comment, which is then consumed up to it.
bool skipComment(ScanBuffer& b) {
  std::int32_t length = 1;
  for (;;) {
    // Every byte before held is input, NUL bytes included, so the search may run to held.
    std::int32_t at = b.position + length;
    if (at < b.held) {
      const void* newline =
          std::memchr(b.storage + at, '\n', static_cast<std::size_t>(b.held - at));
      if (newline != nullptr) {
        b.position =
            static_cast<std::int32_t>(static_cast<const unsigned char*>(newline) - b.storage);
        return true;
      }
      length = b.held - b.position;
    }
    if (refillBuffer(b) != Refill::More) return false;
  }
}

void skipBlanks(ScanBuffer& b) {
  std::int32_t length = 1;
  for (;;) {
    const unsigned char* start = b.storage + b.position;
    const unsigned char* p = start + length;
    while (isBlank(*p)) ++p;  // stops at a NUL: an input byte or the end marker
    length = static_cast<std::int32_t>(p - start);
    if (*p != 0 || b.position + length < b.held || refillBuffer(b) != Refill::More) break;
  }
  b.position += length;
}

std::int32_t matchToken(ScanBuffer& b) {
  for (;;) {
    b.tokenStart = b.position;
    int c = b.storage[b.position];
    if (c == 0 && b.position == b.held) {
      Refill refill = refillBuffer(b);
      if (refill == Refill::EndOfInput || refill == Refill::Failed) return 0;
      continue;
    }
    switch (c) {
      case 'M':
      case 'm':
        return keywordOrCharacter(b, c, "onitor", MONITOR);
      case 'H':
      case 'h':
        return keywordOrCharacter(b, c, "stack", HSTACK);
      case 'V':
      case 'v':
        return keywordOrCharacter(b, c, "stack", VSTACK);
      case 'W':
      case 'w':
        return keywordOrCharacter(b, c, "indow", WINDOW);
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        return number(b, c);
      case '(':
        b.position += 1;
        return b.value = LPAREN;
      case ')':
        b.position += 1;
        return b.value = RPAREN;
      case '#':
        if (skipComment(b)) continue;
        b.position += 1;  // no newline follows: the number sign stands alone
        return c;
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        skipBlanks(b);
        continue;
      default:
        b.position += 1;
        return c;
    }
  }
}

}  // namespace

std::int32_t scanToken(ScanBuffer& b) {
  // A token that a failed read broke off is no token: the input ends there.
  std::int32_t code = matchToken(b);
  return b.failure != nullptr ? 0 : code;
}
