#include "output/writeback.h"

#include <fcntl.h>
#include <unistd.h>

void startWritebackAsItGrows(int descriptor, std::uint64_t written) {
  const off_t after = ::lseek(descriptor, 0, SEEK_CUR);
  if (after < 0 || static_cast<std::uint64_t>(after) < written) return;
  const std::uint64_t end =
      writebackEnd(static_cast<std::uint64_t>(after) - written, static_cast<std::uint64_t>(after));
  // Pages already on their way to the disk, or written, are passed over.
  if (end != 0)
    (void)::sync_file_range(descriptor, 0, static_cast<off_t>(end), SYNC_FILE_RANGE_WRITE);
}
