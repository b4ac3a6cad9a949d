#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Where raw input bytes come from: a file or the standard input (through the
// platform's own calls, in text_input_posix.cpp or text_input_windows.cpp), or
// memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes; returns how many, 0 at the end of input, -1 on failure.
  virtual long read(unsigned char* dest, std::size_t size) = 0;
  virtual bool isTerminal() const = 0;
};

// Delivers bytes held in memory, which must outlive it, as much as each read asks.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  long read(unsigned char* dest, std::size_t size) override;
  bool isTerminal() const override { return false; }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

// A stream read in text mode: each CR LF arrives as LF, and a byte 26 ends the
// input for good. Like the platform's buffered streams, it keeps an error
// indicator that stays set once a read has failed.
class TextInput {
 public:
  explicit TextInput(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

  // Reads up to size bytes of text, no more than one read of the source
  // delivers; returns 0 only at the end of input or on failure.
  std::size_t readBlock(unsigned char* dest, std::size_t size);
  // Reads one byte of text; -1 at the end of input or on failure.
  int readByte();

  bool failed() const { return failed_; }
  bool isTerminal() const { return source_->isTerminal(); }

 private:
  // Reads more raw bytes after those not yet taken; false at the end or on failure.
  bool fillRaw();

  static constexpr std::size_t rawSize = 1 << 16;
  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<unsigned char[]> raw_{new unsigned char[rawSize]};
  std::size_t rawPos_ = 0;
  std::size_t rawEnd_ = 0;
  std::size_t nextEndByte_ = 0;  // where the next byte 26 in raw_ is, or rawEnd_
  bool ended_ = false;           // a byte 26 was read
  bool failed_ = false;
};

// The platform's sources. The file at path (UTF-8) as the platform opens it
// for reading; null, with errno saying why, when it cannot be opened. A
// terminal or console gives a line at a time; a failed read leaves the
// reason in errno.
std::unique_ptr<ByteSource> openFileSource(const char* path);
std::unique_ptr<ByteSource> standardInputSource();
// Whether the standard input is a terminal or console, asked without taking it over.
bool standardInputIsTerminal();

// Opens the file at path for reading in text mode; null when it cannot be opened.
TextInput* openTextInput(const char* path);
// The standard input, read in text mode.
TextInput* standardTextInput();
void closeTextInput(TextInput* input);

// The bytes as text mode delivers them: CR LF as LF, cut at the first byte 26.
std::string textModeText(std::string_view bytes);
