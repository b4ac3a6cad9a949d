#include "reader/text_reader.h"

namespace {

struct ObservedReader {
  TextReader* reader;
  const std::function<void(const ReadToken&)>* observe;

  static Token next(void* self) {
    auto* s = static_cast<ObservedReader*>(self);
    std::int32_t code = s->reader->nextToken();
    if (*s->observe) (*s->observe)(s->reader->lastToken());
    return {code, s->reader->lastToken().value};
  }
};

}  // namespace

TextReader::TextReader(std::string_view bytes)
    : TextReader(std::make_unique<MemorySource>(bytes)) {}

TextReader::TextReader(std::unique_ptr<ByteSource> source)
    : input_(std::move(source)), buffer_(createScanBuffer(&input_)) {}

std::int32_t TextReader::nextToken() {
  if (!buffer_) {
    last_ = {0, 0, 0, 0, true};
    return 0;
  }
  std::int32_t code = scanToken(*buffer_);
  last_.code = code;
  last_.value = buffer_->value;
  last_.atEnd = code == 0 && (buffer_->held == 0 || buffer_->failure != nullptr);
  last_.offset = buffer_->tokenOffset();
  last_.length = last_.atEnd ? 0 : buffer_->tokenLength();
  return code;
}

ReadDescription TextReader::parse(const std::function<void(const ReadToken&)>& observe) {
  ObservedReader source{this, &observe};
  ParseOutcome outcome = parseTokens(ObservedReader::next, &source);
  return {outcome.result, std::move(outcome.tree), last_, std::move(outcome.expected), failure()};
}

const char* TextReader::failure() const { return buffer_ ? buffer_->failure : noScanBuffer; }

ReadDescription readDescription(std::string_view bytes,
                                const std::function<void(const ReadToken&)>& observe) {
  TextReader reader(bytes);
  return reader.parse(observe);
}
