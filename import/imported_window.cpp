#include "import/imported_window.h"

namespace {

int compareFractions(Fraction a, Fraction b) {
  const std::int64_t left = std::int64_t{a.num} * b.den;
  const std::int64_t right = std::int64_t{b.num} * a.den;
  return left < right ? -1 : left > right ? 1 : 0;
}

}  // namespace

int comparePositions(Measure a, Measure b) {
  const int share = compareFractions(a.share, b.share);
  return share != 0 ? share : compareFractions(a.pixels, b.pixels);
}

Measure measureBetween(Measure a, Measure b) {
  return {subtractFractions(b.share, a.share), subtractFractions(b.pixels, a.pixels)};
}
