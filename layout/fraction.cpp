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

// The common case: every part fits in 64 bits, where division is cheap.
Fraction reduceNarrow(std::int64_t num, std::int64_t den) {
  std::uint64_t a = magnitude64(num);
  std::uint64_t b = magnitude64(den);
  std::uint64_t g = a > b ? gcd64(a, b) : gcd64(b, a);
  if (g == 0) return overflowFraction;  // 0/0 has no value
  // Dividing the most negative 64-bit value by g = 1 overflows; it cannot fit 32 bits anyway.
  if (g == 1) {
    if (!fitsInt32(num) || !fitsInt32(den)) return overflowFraction;
    return {static_cast<std::int32_t>(num), static_cast<std::int32_t>(den)};
  }
  std::int64_t reducedNum = num / static_cast<std::int64_t>(g);
  std::int64_t reducedDen = den / static_cast<std::int64_t>(g);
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

Fraction addFractions(Fraction a, Fraction b) {
  return reduceWide(WideInt{a.num} * b.den + WideInt{b.num} * a.den, WideInt{a.den} * b.den);
}

Fraction subtractFractions(Fraction a, Fraction b) {
  return reduceWide(WideInt{a.num} * b.den - WideInt{b.num} * a.den, WideInt{a.den} * b.den);
}

Fraction scaleFraction(Fraction f, std::int64_t amount, std::int64_t total) {
  return reduceWide(WideInt{f.num} * amount, WideInt{f.den} * total);
}
