#include "layout/fraction.h"

#include <limits>

namespace {

__extension__ typedef __int128 WideInt;
__extension__ typedef unsigned __int128 WideUnsigned;

constexpr bool fitsInt32(WideInt v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

std::uint64_t gcd64(std::uint64_t big, std::uint64_t small) {
  while (small != 0) {
    std::uint64_t rest = big % small;
    big = small;
    small = rest;
  }
  return big;
}

WideUnsigned gcdWide(WideUnsigned big, WideUnsigned small) {
  // Most operands fit in 64 bits after a step or two; finish there, where division is cheap.
  while (small != 0 && (big >> 64) != 0) {
    WideUnsigned rest = big % small;
    big = small;
    small = rest;
  }
  return small == 0 ? big : gcd64(static_cast<std::uint64_t>(big), static_cast<std::uint64_t>(small));
}

WideUnsigned magnitude(WideInt v) { return v < 0 ? -static_cast<WideUnsigned>(v) : static_cast<WideUnsigned>(v); }

constexpr bool fitsInt64(WideInt v) {
  return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

std::uint64_t magnitude64(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The inverse of an odd number modulo 2^64, by Newton's iteration: each step
// doubles the number of correct low bits, from 5 to more than 64.
std::uint64_t inverseModulo2To64(std::uint64_t odd) {
  std::uint64_t x = (3 * odd) ^ 2;
  for (int step = 0; step < 4; ++step) x *= 2 - odd * x;
  return x;
}

// v / g for a g that divides v exactly: a shift for the power of two in g and a
// multiplication by the inverse of its odd part, much faster than division.
std::int64_t divideExactly(std::int64_t v, int twos, std::uint64_t oddInverse) {
  std::uint64_t q = (magnitude64(v) >> twos) * oddInverse;
  return v < 0 ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

// Stein's binary method finds the same divisor as Euclid's with shifts and
// subtractions; division is slow enough on common processors to make it faster.
std::uint32_t binaryGcd32(std::uint32_t a, std::uint32_t b) {
  if (a == 0 || b == 0) return a | b;
  int shift = __builtin_ctz(a | b);
  a >>= __builtin_ctz(a);
  do {
    b >>= __builtin_ctz(b);
    std::uint32_t low = a < b ? a : b;
    b = (a < b ? b : a) - low;
    a = low;
  } while (b != 0);
  return a << shift;
}

std::uint64_t gcdOfMagnitudes(std::uint64_t a, std::uint64_t b) {
  if (a == 1 || b == 1) return 1;  // the most common case: a whole number of pixels
  std::uint64_t big = a > b ? a : b;
  std::uint64_t small = a > b ? b : a;
  if ((big >> 32) == 0) return binaryGcd32(static_cast<std::uint32_t>(big), static_cast<std::uint32_t>(small));
  return gcd64(big, small);
}

// The common case: every part fits in 64 bits.
Fraction reduceNarrow(std::int64_t num, std::int64_t den) {
  if (num == 0) {
    // The divisor is |den| itself: what is left is the sign.
    if (den == 0) return overflowFraction;  // 0/0 has no value
    return {0, den < 0 ? -1 : 1};
  }
  std::uint64_t g = gcdOfMagnitudes(magnitude64(num), magnitude64(den));
  std::int64_t reducedNum = num;
  std::int64_t reducedDen = den;
  if (g != 1) {
    int twos = __builtin_ctzll(g);
    std::uint64_t oddInverse = inverseModulo2To64(g >> twos);
    reducedNum = divideExactly(num, twos, oddInverse);
    reducedDen = divideExactly(den, twos, oddInverse);
  }
  if (!fitsInt32(reducedNum) || !fitsInt32(reducedDen)) return overflowFraction;
  return {static_cast<std::int32_t>(reducedNum), static_cast<std::int32_t>(reducedDen)};
}

Fraction reduceWide(WideInt num, WideInt den) {
  if (fitsInt64(num) && fitsInt64(den)) return reduceNarrow(static_cast<std::int64_t>(num), static_cast<std::int64_t>(den));
  WideUnsigned a = magnitude(num);
  WideUnsigned b = magnitude(den);
  WideUnsigned g = a > b ? gcdWide(a, b) : gcdWide(b, a);
  if (g == 0) return overflowFraction;  // 0/0 has no value
  WideInt reducedNum = num / static_cast<WideInt>(g);
  WideInt reducedDen = den / static_cast<WideInt>(g);
  if (!fitsInt32(reducedNum) || !fitsInt32(reducedDen)) return overflowFraction;
  return {static_cast<std::int32_t>(reducedNum), static_cast<std::int32_t>(reducedDen)};
}

}  // namespace

Fraction reduceFraction(std::int64_t num, std::int64_t den) { return reduceNarrow(num, den); }

// Products of two 32-bit values always fit in 64 bits; a sum of two such
// products leaves them only when both are (-2^31)^2, and a product with a
// 64-bit amount or total may; those take the wide path.
Fraction addFractions(Fraction a, Fraction b) {
  // Siblings share denominators. With a positive one, (a + b)/d reduces to the
  // same lowest terms, positive denominator and all, as the cross-multiplied
  // (a*d + b*d)/(d*d), from far smaller numbers.
  if (a.den == b.den && a.den > 0) return reduceNarrow(std::int64_t{a.num} + b.num, a.den);
  std::int64_t sum;
  if (__builtin_add_overflow(std::int64_t{a.num} * b.den, std::int64_t{b.num} * a.den, &sum)) {
    return reduceWide(WideInt{a.num} * b.den + WideInt{b.num} * a.den, WideInt{a.den} * b.den);
  }
  return reduceNarrow(sum, std::int64_t{a.den} * b.den);
}

// Unlike a sum, this difference always fits in 64 bits: leaving them would take
// a product of +2^62 less one of -2^62, and no 32-bit factors give -2^62.
Fraction subtractFractions(Fraction a, Fraction b) {
  return reduceNarrow(std::int64_t{a.num} * b.den - std::int64_t{b.num} * a.den, std::int64_t{a.den} * b.den);
}

Fraction scaleFraction(Fraction f, std::int64_t amount, std::int64_t total) {
  std::int64_t num;
  std::int64_t den;
  if (__builtin_mul_overflow(std::int64_t{f.num}, amount, &num) || __builtin_mul_overflow(std::int64_t{f.den}, total, &den)) {
    return reduceWide(WideInt{f.num} * amount, WideInt{f.den} * total);
  }
  return reduceNarrow(num, den);
}
