#pragma once

#include <cstdint>
#include <string_view>

#include "reader/scanner.h"

// A keyword's token code as the language writes the keyword; empty for any other code.
inline std::string_view keywordName(std::int32_t code) {
  switch (code) {
    case MONITOR:
      return "MONITOR";
    case WINDOW:
      return "WINDOW";
    case HSTACK:
      return "HSTACK";
    case VSTACK:
      return "VSTACK";
    default:
      return {};
  }
}
