#include "inspection/close_word.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

bool sameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// Levenshtein distance over bytes, without regard to ASCII case.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (sameLetter(a[i - 1], b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::optional<std::string_view> closeWord(std::string_view word,
                                          std::span<const std::string_view> candidates) {
  if (word.size() < 3) return std::nullopt;
  std::optional<std::string_view> best;
  std::size_t bestDistance = 3;
  bool tie = false;
  for (std::string_view candidate : candidates) {
    // Each letter one word has beyond the other's length is an edit: a word
    // three longer or shorter is not close, however long it is.
    const std::size_t apart = word.size() > candidate.size() ? word.size() - candidate.size()
                                                             : candidate.size() - word.size();
    if (apart >= 3) continue;
    std::size_t d = editDistance(word, candidate);
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
      tie = false;
    } else if (d == bestDistance) {
      tie = true;
    }
  }
  if (tie || bestDistance == 0) return std::nullopt;
  return best;
}

// A keyword written in the case of a word the user typed: all lower, capitalised, or upper.
std::string inCaseOf(std::string_view keyword, std::string_view typed) {
  std::string out(keyword);
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  const bool anyUpper = std::any_of(typed.begin(), typed.end(), [](char c) {
    return std::isupper(static_cast<unsigned char>(c));
  });
  const bool anyLower = std::any_of(typed.begin(), typed.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c));
  });
  if (anyLower && !anyUpper) {
    std::transform(out.begin(), out.end(), out.begin(), lower);
  } else if (anyLower && std::isupper(static_cast<unsigned char>(typed[0])) && typed.size() > 1 &&
             std::none_of(typed.begin() + 1, typed.end(),
                          [](char c) { return std::isupper(static_cast<unsigned char>(c)); })) {
    std::transform(out.begin() + 1, out.end(), out.begin() + 1, lower);
  }
  return out;
}
