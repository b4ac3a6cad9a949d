#include "tests/support/scan_helpers.h"

#include <memory>

#include "reader/text_reader.h"
#include "tests/support/planned_source.h"

ScanOutcome scanAll(const std::string& text, std::vector<std::size_t> readSizes, bool failAtEnd) {
  TextInput input(std::make_unique<PlannedSource>(text, std::move(readSizes), failAtEnd));
  std::unique_ptr<ScanBuffer> buffer = createScanBuffer(&input);
  ScanOutcome outcome;
  for (;;) {
    std::int32_t code = scanToken(*buffer);
    if (buffer->failure != nullptr) {
      outcome.fatal = buffer->failure;
      break;
    }
    outcome.tokens.push_back({code, buffer->value});
    // The end of input empties the buffer; a NUL byte within the input does not.
    if (code == 0 && buffer->held == 0) break;
  }
  outcome.finalCapacity = buffer->capacity;
  return outcome;
}

ReadDescription parseText(const std::string& text) { return readDescription(text); }
