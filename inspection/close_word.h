#pragma once

#include <optional>
#include <span>
#include <string_view>

// The one candidate a mistyped word is close to, ignoring the case of ASCII
// letters: fewer than three edits away, and not as close to any other.
// Words shorter than three letters and exact matches have none.
std::optional<std::string_view> closeWord(std::string_view word,
                                          std::span<const std::string_view> candidates);
