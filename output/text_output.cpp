#include "output/text_output.h"

#include <cerrno>
#include <unistd.h>

TextOutput::TextOutput(int fd) : fd_(fd), buffer_(new char[bufferSize]) {}

TextOutput::TextOutput(std::string& memory) : memory_(&memory), buffer_(new char[bufferSize]) {}

void TextOutput::flush() {
  const char* data = buffer_.get();
  std::size_t left = used_;
  used_ = 0;
  if (memory_ != nullptr) {
    memory_->append(data, left);
    return;
  }
  while (left > 0 && error_ == 0) {
    ssize_t n = ::write(fd_, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else {
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
}

void TextOutput::writeLarge(std::string_view text) {
  while (!text.empty()) {
    std::size_t piece = text.size() < bufferSize / 2 ? text.size() : bufferSize / 2;
    write(text.substr(0, piece));
    text.remove_prefix(piece);
  }
}

int TextOutput::finish() {
  flush();
  return error_;
}
