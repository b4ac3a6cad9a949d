#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The one candidate a mistyped word is close to, ignoring the case of ASCII
// letters: fewer than three edits away, and not as close to any other.
// Words shorter than three letters and exact matches have none.
std::optional<std::string_view> closeWord(std::string_view word,
                                          std::span<const std::string_view> candidates);

// The keyword written in the case of a word typed: all lower, capitalised, or upper.
std::string inCaseOf(std::string_view keyword, std::string_view typed);
