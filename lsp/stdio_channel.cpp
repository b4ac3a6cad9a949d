#include "lsp/stdio_channel.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace {
constexpr std::size_t readSize = 1 << 16;
}

#ifdef _WIN32

void prepareStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool readStandardInput(std::string& into) {
  char block[readSize];
  const int n = _read(_fileno(stdin), block, static_cast<unsigned>(sizeof block));
  if (n <= 0) return false;
  into.append(block, static_cast<std::size_t>(n));
  return true;
}

bool standardInputWaiting() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (GetFileType(input) != FILE_TYPE_PIPE)
    return true;  // a file or console: reading does not wait long
  DWORD available = 0;
  // A pipe whose writer has gone fails here: a read then ends at once too.
  if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return true;
  return available > 0;
}

bool writeStandardOutput(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const int n = _write(_fileno(stdout), bytes.data() + written,
                         static_cast<unsigned>(bytes.size() - written));
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

#else

void prepareStandardStreams() {}

bool readStandardInput(std::string& into) {
  char block[readSize];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into.append(block, static_cast<std::size_t>(n));
    return true;
  }
}

bool standardInputWaiting() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0;
}

bool writeStandardOutput(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

#endif
