#include "output/text_output.h"

TextOutput::TextOutput(ByteSink& sink) : sink_(&sink), buffer_(new char[bufferSize]) {}

TextOutput::TextOutput(std::string& memory)
    : memorySink_(&memory), sink_(&memorySink_), buffer_(new char[bufferSize]) {}

void TextOutput::flush() {
  if (used_ == 0) return;
  sink_->write(std::string_view(buffer_.get(), used_));
  used_ = 0;
}
