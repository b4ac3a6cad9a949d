#pragma once

#include <cstdint>

// Starting the disk's writes of a new file while it is still being written.
// ext4 writes out a new file's data inside the rename that puts it over an
// existing file (so that a crash leaves the old contents or the new, whole);
// started as the file grows, those writes run while the rest is formed and
// the rename finds little left to do. Nothing waits for the disk here, and
// what reaches the disk before the rename is what would have reached it.
//
// Only POSIX needs it: Windows' cache manager writes a file's data behind the
// writer on its own, and Win32 has no call that starts those writes without
// waiting for them.

// Writes are started for whole steps of the file, from its start.
inline constexpr std::uint64_t writebackStep = std::uint64_t{64} << 20;

// Where the writes to start end once the file grew from `before` to `after`
// bytes: the last multiple of writebackStep that it reached, or 0 when it
// reached none.
constexpr std::uint64_t writebackEnd(std::uint64_t before, std::uint64_t after) {
  const std::uint64_t reached = after / writebackStep * writebackStep;
  return reached > before ? reached : 0;
}

// After `written` bytes were written at the end of the file open as
// `descriptor`, the writes of every step they completed are started. A system
// that cannot start them is left to write the file when it would have.
void startWritebackAsItGrows(int descriptor, std::uint64_t written);
