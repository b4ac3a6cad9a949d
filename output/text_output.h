#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Where a TextOutput's blocks go. A sink that can fail keeps its first failure
// itself and reports it when its owner asks.
class ByteSink {
 public:
  virtual void write(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// A buffered output stream of text already in file form: every line end is
// written as lineEnd by whoever forms the text. Bytes go out in large blocks.
class TextOutput {
 public:
  static constexpr std::size_t bufferSize = 1 << 20;
  // What a line end is in the file.
  static constexpr std::string_view lineEnd = "\r\n";

  // Hands the blocks to a sink, which outlives the output.
  explicit TextOutput(ByteSink& sink);
  // Appends to a string in memory.
  explicit TextOutput(std::string& memory);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void write(std::string_view text) {
    if (text.size() > bufferSize - used_) {
      flush();
      if (text.size() > bufferSize) return sink_->write(text);
    }
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // Room for n bytes, written in place and handed back with commit; n is at
  // most bufferSize.
  char* reserve(std::size_t n) {
    if (n > bufferSize - used_) flush();
    return buffer_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Hands what is buffered to the sink.
  void finish() { flush(); }

 private:
  class StringSink final : public ByteSink {
   public:
    explicit StringSink(std::string* memory) : memory_(memory) {}
    void write(std::string_view bytes) override { memory_->append(bytes); }

   private:
    std::string* memory_;
  };

  void flush();

  StringSink memorySink_{nullptr};
  ByteSink* sink_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

// The file form of a text known at compile time: every "\n" as TextOutput::lineEnd.
constexpr std::size_t fileFormSize(std::string_view text) {
  std::size_t size = text.size();
  for (char c : text) size += c == '\n' ? TextOutput::lineEnd.size() - 1 : 0;
  return size;
}

template <std::size_t size>
constexpr std::array<char, size> fileForm(std::string_view text) {
  std::array<char, size> form{};
  std::size_t at = 0;
  for (char c : text) {
    if (c != '\n') {
      form[at++] = c;
      continue;
    }
    for (char e : TextOutput::lineEnd) form[at++] = e;
  }
  return form;
}
