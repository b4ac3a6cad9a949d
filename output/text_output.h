#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// A buffered output stream in text mode: every "\n" written reaches the file as
// CR LF. Bytes go out in large blocks; the first failure is kept and reported
// by finish().
class TextOutput {
 public:
  static constexpr std::size_t bufferSize = 1 << 18;
  // What a line end is in the file.
  static constexpr std::string_view lineEnd = "\r\n";

  // Writes to an open descriptor, which stays open.
  explicit TextOutput(int fd);
  // Appends to a string in memory.
  explicit TextOutput(std::string& memory);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void write(std::string_view text) {
    // Worst case every byte is a line end and doubles.
    if (text.size() * 2 > bufferSize - used_) {
      flush();
      if (text.size() * 2 > bufferSize) return writeLarge(text);
    }
    char* out = buffer_.get() + used_;
    for (;;) {
      const void* newline = std::memchr(text.data(), '\n', text.size());
      std::size_t run = newline == nullptr ? text.size()
                                           : static_cast<std::size_t>(static_cast<const char*>(newline) - text.data());
      std::memcpy(out, text.data(), run);
      out += run;
      if (newline == nullptr) break;
      *out++ = '\r';
      *out++ = '\n';
      text.remove_prefix(run + 1);
    }
    used_ = static_cast<std::size_t>(out - buffer_.get());
  }

  // Room for n bytes of text already in file form (line ends as lineEnd),
  // written in place and handed back with commit; n is at most bufferSize.
  char* reserve(std::size_t n) {
    if (n > bufferSize - used_) flush();
    return buffer_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Flushes and returns 0, or the errno of the first failure.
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
