#pragma once

#include <cstdint>

// Exact rational arithmetic on 32-bit signed parts. Intermediates are computed
// wide, so a result is exact whenever its reduced form fits in 32 bits; one that
// does not comes back as the marker {0, 0}, which no operation otherwise
// returns for operands with nonzero denominators.

struct Fraction {
  std::int32_t num;
  std::int32_t den;
  friend bool operator==(Fraction, Fraction) = default;
};

// A position or extent worth share x monitor dimension + pixels.
struct Measure {
  Fraction share;
  Fraction pixels;
  friend bool operator==(Measure, Measure) = default;
};

inline constexpr Fraction overflowFraction{0, 0};

// True for the marker of a result that does not fit in 32 bits.
constexpr bool isOverflow(Fraction f) { return f.den == 0 && f.num == 0; }

// {n, 1}, not reduced.
constexpr Fraction makeFraction(std::int32_t n) { return {n, 1}; }

// num/den in lowest terms by Euclid on the magnitudes; each part keeps its sign.
Fraction reduceFraction(std::int64_t num, std::int64_t den);

// reduceFraction(a.num*b.den + b.num*a.den, a.den*b.den); symmetric bit for bit.
Fraction addFractions(Fraction a, Fraction b);

// a + b, shares and pixel terms summed apart: a window's right edge is its
// left + width, its bottom edge its top + height.
inline Measure addMeasures(Measure a, Measure b) {
  return {addFractions(a.share, b.share), addFractions(a.pixels, b.pixels)};
}

// reduceFraction(a.num*b.den - b.num*a.den, a.den*b.den).
Fraction subtractFractions(Fraction a, Fraction b);

// reduceFraction(f.num*amount, f.den*total): f times amount/total, reduced once.
Fraction scaleFraction(Fraction f, std::int64_t amount, std::int64_t total);
