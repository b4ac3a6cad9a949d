#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/scanner.h"
#include "reader/text_reader.h"

// Whole inputs scanned or parsed, for the reader's tests and the fuzz targets.

struct ScannedToken {
  std::int32_t code;
  std::int32_t value;  // the scanner's value after the token
  friend bool operator==(const ScannedToken&, const ScannedToken&) = default;
};

// What scanning a whole input gave: every token up to and including the end,
// the fatal message, if scanning stopped on one, and the buffer's capacity then.
struct ScanOutcome {
  std::vector<ScannedToken> tokens;
  std::string fatal;
  std::int32_t finalCapacity = 0;
  friend bool operator==(const ScanOutcome&, const ScanOutcome&) = default;
};

// Scans text with a buffer of its own, the bytes delivered as PlannedSource
// delivers them.
ScanOutcome scanAll(const std::string& text, std::vector<std::size_t> readSizes = {},
                    bool failAtEnd = false);

// Parses text, read whole.
ReadDescription parseText(const std::string& text);
