#include "reader/text_input.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr unsigned char endOfFileByte = 26;
}

long MemorySource::read(unsigned char* dest, std::size_t size) {
  const std::size_t n = std::min(bytes_.size() - offset_, size);
  std::memcpy(dest, bytes_.data() + offset_, n);
  offset_ += n;
  return static_cast<long>(n);
}

bool TextInput::fillRaw() {
  std::size_t kept = rawEnd_ - rawPos_;
  std::memmove(raw_.get(), raw_.get() + rawPos_, kept);
  rawPos_ = 0;
  rawEnd_ = kept;
  long n = source_->read(raw_.get() + kept, rawSize - kept);
  if (n < 0) failed_ = true;
  if (n > 0) rawEnd_ += static_cast<std::size_t>(n);
  const void* endByte = std::memchr(raw_.get(), endOfFileByte, rawEnd_);
  nextEndByte_ =
      endByte == nullptr
          ? rawEnd_
          : static_cast<std::size_t>(static_cast<const unsigned char*>(endByte) - raw_.get());
  return n > 0;
}

std::size_t TextInput::readBlock(unsigned char* dest, std::size_t size) {
  std::size_t n = 0;
  while (n < size && !ended_) {
    if (rawPos_ == rawEnd_) {
      if (n > 0 || !fillRaw()) break;
    }
    if (rawPos_ == nextEndByte_) {
      ended_ = true;
      break;
    }
    // Most bytes pass unchanged: copy the run up to the next CR at once.
    const unsigned char* from = raw_.get() + rawPos_;
    std::size_t available = std::min(nextEndByte_ - rawPos_, size - n);
    const void* cr = std::memchr(from, '\r', available);
    std::size_t run = cr == nullptr
                          ? available
                          : static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - from);
    std::memcpy(dest + n, from, run);
    n += run;
    rawPos_ += run;
    if (run == available) continue;
    // Whether this CR starts a CR LF pair depends on the byte after it.
    if (rawPos_ + 1 == rawEnd_ && n == 0) fillRaw();
    if (rawPos_ + 1 == rawEnd_ && n > 0) break;
    unsigned char c = '\r';
    if (rawPos_ + 1 < rawEnd_ && raw_[rawPos_ + 1] == '\n') {
      ++rawPos_;
      c = '\n';
    }
    dest[n++] = c;
    ++rawPos_;
  }
  return n;
}

int TextInput::readByte() {
  unsigned char c;
  return readBlock(&c, 1) == 1 ? c : -1;
}

TextInput* openTextInput(const char* path) {
  std::unique_ptr<ByteSource> file = openFileSource(path);
  return file == nullptr ? nullptr : new TextInput(std::move(file));
}

TextInput* standardTextInput() { return new TextInput(standardInputSource()); }

void closeTextInput(TextInput* input) { delete input; }

std::string textModeText(std::string_view bytes) {
  TextInput input(std::make_unique<MemorySource>(bytes));
  std::string text;
  text.reserve(bytes.size());
  unsigned char block[8192];
  while (std::size_t n = input.readBlock(block, sizeof block))
    text.append(reinterpret_cast<const char*>(block), n);
  return text;
}
