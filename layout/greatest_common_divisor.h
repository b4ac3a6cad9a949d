#pragma once

// The greatest common divisor of two magnitudes, for any unsigned integer type:
// the fractions' 32- and 64-bit intermediates and the pictures' 128-bit
// positions share it. The result is 0 only for 0 and 0.
//
// Stein's binary method finds the same divisor as Euclid's with shifts and
// subtractions; division is slow enough on common processors to make it the
// faster of the two by far.

template <typename Unsigned>
int trailingZeros(Unsigned v) {  // v must not be 0
  if constexpr (sizeof(Unsigned) > sizeof(unsigned long long)) {
    const auto low = static_cast<unsigned long long>(v);
    return low != 0 ? __builtin_ctzll(low)
                    : 64 + __builtin_ctzll(static_cast<unsigned long long>(v >> 64));
  } else {
    return __builtin_ctzll(v);
  }
}

template <typename Unsigned>
Unsigned greatestCommonDivisor(Unsigned a, Unsigned b) {
  if (a == 0 || b == 0) return a | b;
  const int shift = trailingZeros<Unsigned>(a | b);
  a >>= trailingZeros(a);
  do {
    b >>= trailingZeros(b);
    if (a > b) {
      const Unsigned larger = a;
      a = b;
      b = larger;
    }
    b -= a;
  } while (b != 0);
  return a << shift;
}
