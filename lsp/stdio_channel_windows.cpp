// The server's standard streams on Windows. Standard input is read by a
// thread of its own, blocking in ReadFile, into bytes held for the server:
// whether more is waiting is then what that thread has read, the same for a
// pipe, a console or a file, with no call that asks a handle without reading
// it (PeekNamedPipe holds only for pipes, and a failure there tells nothing).

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <new>

#include "lsp/stdio_channel.h"

namespace {

constexpr std::size_t readSize = 1 << 16;
// The reader waits while this much is held and not taken, so that a client
// sending faster than the server answers does not fill the memory.
constexpr std::size_t mostHeld = std::size_t{1} << 24;

struct HeldInput {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  std::string bytes;
  bool ended = false;
  bool outOfMemory = false;  // the reader could not hold what it read
};

HeldInput held;
bool readerRunning = false;

// One read of standard input; false at its end or on failure. A read of no
// bytes ends a file or a console; on a pipe it is a write of no bytes while
// the writer stays connected, which the pipe's state then shows, and the end
// otherwise (a pipe whose state cannot be asked has no such writes).
bool readOnce(HANDLE input, bool pipe, char* block, DWORD& n) {
  for (;;) {
    n = 0;
    if (!::ReadFile(input, block, static_cast<DWORD>(readSize), &n, nullptr)) return false;
    if (n > 0) return true;
    DWORD available = 0;
    if (!pipe || !::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return false;
  }
}

DWORD WINAPI readStandardInputAhead(LPVOID) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const bool pipe = ::GetFileType(input) == FILE_TYPE_PIPE;
  std::unique_ptr<char[]> block(new (std::nothrow) char[readSize]);
  for (bool more = true; more;) {
    DWORD n = 0;
    more = block != nullptr && readOnce(input, pipe, block.get(), n);
    ::AcquireSRWLockExclusive(&held.lock);
    if (block == nullptr) held.outOfMemory = true;
    while (more && held.bytes.size() >= mostHeld)
      ::SleepConditionVariableSRW(&held.changed, &held.lock, INFINITE, 0);
    if (more) {
      try {
        held.bytes.append(block.get(), n);
      } catch (const std::bad_alloc&) {
        held.outOfMemory = true;
        more = false;
      }
    }
    held.ended = !more;
    ::WakeAllConditionVariable(&held.changed);
    ::ReleaseSRWLockExclusive(&held.lock);
  }
  return 0;
}

}  // namespace

void prepareStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  // Without a thread of its own, input is read as it is asked for, and
  // nothing is ever said to be waiting.
  const HANDLE reader = ::CreateThread(nullptr, 0, readStandardInputAhead, nullptr, 0, nullptr);
  readerRunning = reader != nullptr;
  if (readerRunning) ::CloseHandle(reader);
}

bool readStandardInput(std::string& into) {
  if (!readerRunning) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char block[readSize];
    DWORD n = 0;
    if (!readOnce(input, ::GetFileType(input) == FILE_TYPE_PIPE, block, n)) return false;
    into.append(block, n);
    return true;
  }
  ::AcquireSRWLockExclusive(&held.lock);
  while (held.bytes.empty() && !held.ended)
    ::SleepConditionVariableSRW(&held.changed, &held.lock, INFINITE, 0);
  const bool taken = !held.bytes.empty();
  const bool outOfMemory = !taken && held.outOfMemory;
  if (taken) {
    if (into.empty()) {
      into.swap(held.bytes);
    } else {
      into.append(held.bytes);
    }
    held.bytes.clear();
    ::WakeAllConditionVariable(&held.changed);
  }
  ::ReleaseSRWLockExclusive(&held.lock);
  // Input that could not be held is not taken for its end.
  if (outOfMemory) throw std::bad_alloc();
  return taken;
}

bool standardInputWaiting() {
  if (!readerRunning) return false;
  ::AcquireSRWLockShared(&held.lock);
  const bool waiting = !held.bytes.empty() || held.ended;
  ::ReleaseSRWLockShared(&held.lock);
  return waiting;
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
