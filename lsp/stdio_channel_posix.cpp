// The server's standard streams on POSIX systems: plain descriptors, polled
// to see whether more is waiting.

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "lsp/stdio_channel.h"

namespace {
constexpr std::size_t readSize = 1 << 16;
}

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
