#include "reader/scan_helpers.h"

#include "reader/text_reader.h"

ScanOutcome scanAll(const std::string& text, std::vector<std::size_t> readSizes, bool failAtEnd) {
  TextReader reader(text, {std::move(readSizes), failAtEnd});
  ScanOutcome outcome;
  for (;;) {
    std::int32_t code = reader.nextToken();
    if (reader.failure() != nullptr) {
      outcome.fatal = reader.failure();
      break;
    }
    outcome.tokens.push_back({code, reader.lastToken().value});
    if (reader.lastToken().atEnd) break;
  }
  outcome.finalCapacity = reader.bufferCapacity();
  return outcome;
}

ReadDescription parseText(const std::string& text) { return readDescription(text); }
