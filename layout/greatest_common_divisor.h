#pragma once

// Euclid's algorithm on two magnitudes, for any unsigned integer type: the
// fractions' 64-bit intermediates and the pictures' 128-bit positions share it.
// The result is 0 only for 0 and 0.
template <typename Unsigned>
constexpr Unsigned greatestCommonDivisor(Unsigned a, Unsigned b) {
  while (b != 0) {
    Unsigned rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}
