#pragma once

#include <optional>
#include <string>
#include <string_view>

// The placeholder a mistyped one in a hand-written grid file most likely
// means: "[Monitor1Left]" for "[Monitor1Lft]", "[monitor1left]" or
// "[Montor1Left]". written runs from its '[' to its ']'.
std::optional<std::string> meantPlaceholder(std::string_view written);
