// The reader's byte sources on POSIX systems: descriptors.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "reader/text_input.h"

namespace {

class DescriptorSource : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  ~DescriptorSource() override { ::close(fd_); }
  DescriptorSource(const DescriptorSource&) = delete;
  DescriptorSource& operator=(const DescriptorSource&) = delete;

  long read(unsigned char* dest, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, dest, size);
      if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
  }
  // A terminal in canonical mode hands over a line per read of its own.
  bool isTerminal() const override { return ::isatty(fd_) == 1; }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> openFileSource(const char* path) {
  // A folder opens here, and reading it then fails.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<DescriptorSource>(fd);
}

std::unique_ptr<ByteSource> standardInputSource() {
  return std::make_unique<DescriptorSource>(STDIN_FILENO);
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
