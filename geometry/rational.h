#pragma once

#include <cstdint>

// An exact rational with 128-bit parts, kept in lowest terms with a positive
// denominator. Evaluating an edge for a real monitor multiplies 32-bit parts by
// pixel sizes, which fits with room to spare.
__extension__ typedef __int128 RationalInt;

struct Rational {
  RationalInt num = 0;
  RationalInt den = 1;

  static Rational of(RationalInt n) { return {n, 1}; }
};

// The greatest common divisor of the magnitudes; 0 only for 0 and 0.
RationalInt greatestCommonDivisor(RationalInt a, RationalInt b);

Rational normalized(RationalInt num, RationalInt den);  // den must not be 0
Rational operator+(Rational a, Rational b);
Rational operator-(Rational a, Rational b);
Rational operator*(Rational a, Rational b);
Rational operator/(Rational a, Rational b);  // b must not be 0
Rational operator-(Rational a);
