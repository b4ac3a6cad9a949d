#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A buffered output stream in text mode: every "\n" written reaches the file as
// CR LF. Bytes go out in large blocks; the first failure is kept and reported
// by finish().
class TextOutput {
 public:
  static constexpr std::size_t bufferSize = 1 << 18;

  // Writes to an open descriptor, which the stream closes when it finishes.
  explicit TextOutput(int fd);
  // Appends to a string in memory.
  explicit TextOutput(std::string& memory);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  ~TextOutput();

  void write(std::string_view text) {
    // Worst case every byte is a line end and doubles.
    if (text.size() * 2 > bufferSize - used_) {
      flush();
      if (text.size() * 2 > bufferSize) return writeLarge(text);
    }
    char* out = buffer_.get() + used_;
    for (char c : text) {
      if (c == '\n') *out++ = '\r';
      *out++ = c;
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
  }

  // Flushes, closes the descriptor and returns 0, or the errno of the first failure.
  int finish();

 private:
  void flush();
  void writeLarge(std::string_view text);

  int fd_ = -1;
  std::string* memory_ = nullptr;
  int error_ = 0;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};
