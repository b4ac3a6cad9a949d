// The server's standard streams on Windows: binary mode, and a pipe peeked
// at to see whether more is waiting.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "lsp/stdio_channel.h"

namespace {
constexpr std::size_t readSize = 1 << 16;
}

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
