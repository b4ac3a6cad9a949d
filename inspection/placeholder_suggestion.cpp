#include "inspection/placeholder_suggestion.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <span>

#include "inspection/close_word.h"
#include "layout/placeholder.h"

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The candidate word is, ignoring case, or is close to.
std::optional<std::string_view> meant(std::string_view word,
                                      std::span<const std::string_view> candidates) {
  for (std::string_view c : candidates) {
    if (sameIgnoringCase(word, c)) return c;
  }
  return closeWord(word, candidates);
}

}  // namespace

std::optional<std::string> meantPlaceholder(std::string_view written) {
  if (written.size() < 2 || written.front() != '[' || written.back() != ']') return std::nullopt;
  std::string_view inside = written.substr(1, written.size() - 2);
  std::size_t digits = inside.find_first_of("-0123456789");
  if (digits == std::string_view::npos) return std::nullopt;
  std::size_t name = inside.find_first_not_of("0123456789", digits + 1);
  if (name == std::string_view::npos) return std::nullopt;
  // A monitor number the reader cannot take (beyond 32 bits, a lone '-') makes
  // no placeholder of any name, so nothing close can be offered.
  const std::string_view number = inside.substr(digits, name - digits);
  std::int32_t value = 0;
  const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (failure != std::errc() || end != number.data() + number.size()) return std::nullopt;
  constexpr std::string_view monitor[] = {"Monitor"};
  const std::optional<std::string_view> prefix = meant(inside.substr(0, digits), monitor);
  const std::optional<std::string_view> placeholder = meant(inside.substr(name), placeholderNames);
  if (!prefix || !placeholder) return std::nullopt;
  // Appended piece by piece: GCC 12 warns falsely of a literal joined to a string in release
  // builds.
  std::string meant(1, '[');
  meant.append(*prefix).append(number).append(*placeholder).append(1, ']');
  return meant;
}
