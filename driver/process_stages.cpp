#include "driver/process_stages.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "reader/parser.h"
#include "reader/scanner.h"

TextInput* scannerInput = nullptr;
std::int32_t tokenValue = 0;
MonitorEntry* descriptionRoot = nullptr;
PlacementSequence PlacementList;

namespace {

// Created at the first token and kept until the process ends.
ScanBuffer* processBuffer = nullptr;

Token processToken(void*) {
  std::int32_t code = nextToken();
  return {code, tokenValue};
}

}  // namespace

void openInput(const char* path) { scannerInput = openTextInput(path); }

void closeInput() { closeTextInput(scannerInput); }

void scannerFatal(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::exit(2);
}

std::int32_t nextToken() {
  if (processBuffer == nullptr) {
    if (scannerInput == nullptr) scannerInput = standardTextInput();
    processBuffer = createScanBuffer(scannerInput).release();
    if (processBuffer == nullptr) scannerFatal(noScanBuffer);
  }
  std::int32_t code = scanToken(*processBuffer);
  if (processBuffer->failure != nullptr) scannerFatal(processBuffer->failure);
  tokenValue = processBuffer->value;
  return code;
}

void reportParseError(const char* message) { std::printf("YYE: %s\n", message); }

std::int32_t parseDescription() {
  ParseOutcome outcome = parseTokens(processToken, nullptr);
  descriptionRoot = outcome.tree.release();
  if (const char* message = parseErrorMessage(outcome.result)) reportParseError(message);
  return outcome.result;
}

DescriptionLayout layoutMonitors() {
  DescriptionLayout layout = layoutDescription(descriptionRoot);
  PlacementList = std::move(layout.placements);
  return layout;
}
