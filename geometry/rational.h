#pragma once

#include <cstdint>

// An exact rational with 128-bit parts and a positive denominator: edges
// evaluated for real monitors, whose 32-bit fractions times pixel sizes fit
// with room to spare. What the operators return is in lowest terms; a value
// built otherwise need not be, and compares and converts all the same.
__extension__ typedef __int128 RationalInt;

struct Rational {
  RationalInt num = 0;
  RationalInt den = 1;

  static Rational of(RationalInt n) { return {n, 1}; }
  int sign() const { return num > 0 ? 1 : num < 0 ? -1 : 0; }
  // -1, 0 or 1 as this value is below, at or above v.
  int compare(std::int64_t v) const;
  double toDouble() const { return static_cast<double>(num) / static_cast<double>(den); }
};

Rational normalized(RationalInt num, RationalInt den);  // den must not be 0
Rational operator+(Rational a, Rational b);
Rational operator-(Rational a, Rational b);
Rational operator*(Rational a, Rational b);
Rational operator/(Rational a, Rational b);  // b must not be 0
Rational operator-(Rational a);
