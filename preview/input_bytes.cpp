#include "preview/input_bytes.h"

#include <cerrno>
#include <memory>

#include "reader/text_input.h"

int readInput(const std::string& path, std::string& bytes) {
  // Standard input stays open for the whole run: "-" named again reads its end.
  static const std::unique_ptr<ByteSource> standardInput = standardInputSource();
  std::unique_ptr<ByteSource> file = path == "-" ? nullptr : openFileSource(path.c_str());
  ByteSource* source = path == "-" ? standardInput.get() : file.get();
  if (source == nullptr) return errno;
  static unsigned char block[1 << 16];
  for (;;) {
    long n = source->read(block, sizeof block);
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (bytes.size() + static_cast<std::size_t>(n) > largestInput) return -1;
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
  }
}
