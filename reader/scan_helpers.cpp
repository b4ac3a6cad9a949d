#include "reader/scan_helpers.h"

#include <memory>

#include "reader/layout_tree.h"
#include "reader/parser.h"

namespace {

struct ScanStopped {
  std::string message;
};

[[noreturn]] void throwFatal(const char* message) { throw ScanStopped{message}; }

std::int32_t scanFromBuffer(void* buffer) { return scanToken(*static_cast<ScanBuffer*>(buffer)); }

}  // namespace

ScanOutcome scanAll(const std::string& text, std::vector<std::size_t> readSizes, bool failAtEnd) {
  TextInput input(std::make_unique<MemorySource>(text, std::move(readSizes), failAtEnd));
  std::unique_ptr<ScanBuffer> buffer = createScanBuffer(&input);
  buffer->fatal = throwFatal;
  ScanOutcome outcome;
  tokenValue = -1;
  try {
    for (;;) {
      std::int32_t code = scanToken(*buffer);
      outcome.tokens.push_back({code, tokenValue});
      if (code == 0 && buffer->held == 0) break;  // the end of input, not a NUL byte
    }
  } catch (const ScanStopped& stopped) {
    outcome.fatal = stopped.message;
  }
  outcome.finalCapacity = buffer->capacity;
  return outcome;
}

std::int32_t parseText(const std::string& text) {
  TextInput input(std::make_unique<MemorySource>(text));
  std::unique_ptr<ScanBuffer> buffer = createScanBuffer(&input);
  descriptionRoot = nullptr;
  return parseTokens(scanFromBuffer, buffer.get());
}
