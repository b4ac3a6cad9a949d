#include "reader/text_reader.h"

#include "reader/layout_tree.h"
#include "reader/parser.h"

namespace {

constexpr const char* noBuffer = "out of dynamic memory in yy_create_buffer()";

struct ObservedReader {
  TextReader* reader;
  const std::function<void(const ReadToken&)>* observe;

  static std::int32_t next(void* self) {
    auto* s = static_cast<ObservedReader*>(self);
    std::int32_t code = s->reader->nextToken();
    if (*s->observe) (*s->observe)(s->reader->lastToken());
    return code;
  }
};

}  // namespace

TextReader::TextReader(std::string_view bytes) : TextReader(std::make_unique<MemorySource>(bytes)) {}

TextReader::TextReader(std::unique_ptr<ByteSource> source)
    : input_(std::move(source)), buffer_(createScanBuffer(&input_)) {}

std::int32_t TextReader::nextToken() {
  if (!buffer_) {
    last_ = {0, tokenValue, 0, 0, true};
    return 0;
  }
  std::int32_t code = scanToken(*buffer_);
  last_.code = code;
  last_.value = tokenValue;
  last_.atEnd = code == 0 && (buffer_->held == 0 || buffer_->failure != nullptr);
  last_.offset = buffer_->tokenOffset();
  last_.length = last_.atEnd ? 0 : buffer_->tokenLength();
  return code;
}

std::int32_t TextReader::parse(const std::function<void(const ReadToken&)>& observe) {
  ObservedReader source{this, &observe};
  return parseTokens(ObservedReader::next, &source);
}

const char* TextReader::failure() const { return buffer_ ? buffer_->failure : noBuffer; }
