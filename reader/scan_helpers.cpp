#include "reader/scan_helpers.h"

#include "reader/layout_tree.h"
#include "reader/text_reader.h"

ScanOutcome scanAll(const std::string& text, std::vector<std::size_t> readSizes, bool failAtEnd) {
  TextReader reader(text, {std::move(readSizes), failAtEnd});
  ScanOutcome outcome;
  tokenValue = -1;
  for (;;) {
    std::int32_t code = reader.nextToken();
    if (reader.failure() != nullptr) {
      outcome.fatal = reader.failure();
      break;
    }
    outcome.tokens.push_back({code, tokenValue});
    if (reader.lastToken().atEnd) break;
  }
  outcome.finalCapacity = reader.bufferCapacity();
  return outcome;
}

std::int32_t parseText(const std::string& text) {
  releaseDescription();
  TextReader reader(text);
  return reader.parse();
}
