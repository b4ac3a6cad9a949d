#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

// How deep a message's arrays and objects nest, found before the message is
// formed: copying, writing and freeing a formed message go as deep as it
// nests, so one nested deeper than any message needs is never formed.

struct NestingFound {
  bool tooDeep = false;
  // The message's own "id", when it came before the nesting went too deep; null otherwise.
  nlohmann::json id;
};

// Reads body up to its first array or object nested more than deepest levels
// down (the message itself is level 1). Text that is not JSON is not too deep:
// reading it as JSON says what is wrong.
NestingFound findNesting(std::string_view body, std::size_t deepest);
