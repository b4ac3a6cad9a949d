#include "layout/fraction.h"

#include <limits>

#include "layout/greatest_common_divisor.h"

namespace {

// Products of 32-bit parts fit in 64 bits, and so does almost every sum of two
// of them; what does not (a sum of two products of -2^31, a product with an
// amount or total beyond 32 bits) is computed in 128.
__extension__ typedef __int128 WideInt;
__extension__ typedef unsigned __int128 WideUnsigned;

template <typename Unsigned, typename Signed>
Unsigned magnitude(Signed v) {
  return v < 0 ? Unsigned{0} - static_cast<Unsigned>(v) : static_cast<Unsigned>(v);
}

// A reduced part with its sign back, when it fits in 32 bits.
template <typename Unsigned>
bool narrowed(Unsigned magnitude, bool negative, std::int32_t& part) {
  constexpr Unsigned largest = std::numeric_limits<std::int32_t>::max();
  if (magnitude > largest + (negative ? 1 : 0)) return false;
  part = negative ? static_cast<std::int32_t>(Unsigned{0} - magnitude)
                  : static_cast<std::int32_t>(magnitude);
  return true;
}

template <typename Unsigned, typename Signed>
Fraction reduced(Signed num, Signed den) {
  Unsigned numMagnitude = magnitude<Unsigned>(num);
  Unsigned denMagnitude = magnitude<Unsigned>(den);
  // Whole numbers and zero, the most common values by far, need no search for a divisor.
  const Unsigned g = denMagnitude == 1   ? 1
                     : numMagnitude == 0 ? denMagnitude
                                         : greatestCommonDivisor(numMagnitude, denMagnitude);
  if (g == 0) return overflowFraction;  // 0/0 has no value
  if (g != 1) {
    numMagnitude /= g;
    denMagnitude /= g;
  }
  Fraction result;
  if (!narrowed(numMagnitude, num < 0, result.num) ||
      !narrowed(denMagnitude, den < 0, result.den)) {
    return overflowFraction;
  }
  return result;
}

}  // namespace

Fraction reduceFraction(std::int64_t num, std::int64_t den) {
  // Division is the cost here, and it is far cheaper on 32-bit operands.
  constexpr auto fits = [](std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
  };
  if (fits(num) && fits(den)) {
    return reduced<std::uint32_t>(static_cast<std::int32_t>(num), static_cast<std::int32_t>(den));
  }
  return reduced<std::uint64_t>(num, den);
}

Fraction addFractions(Fraction a, Fraction b) {
  std::int64_t sum;
  if (__builtin_add_overflow(std::int64_t{a.num} * b.den, std::int64_t{b.num} * a.den, &sum)) {
    return reduced<WideUnsigned>(WideInt{a.num} * b.den + WideInt{b.num} * a.den,
                                 WideInt{a.den} * b.den);
  }
  return reduceFraction(sum, std::int64_t{a.den} * b.den);
}

// Unlike a sum, this difference always fits in 64 bits: leaving them would take
// a product of +2^62 less one of -2^62, and no 32-bit factors give -2^62.
Fraction subtractFractions(Fraction a, Fraction b) {
  return reduceFraction(std::int64_t{a.num} * b.den - std::int64_t{b.num} * a.den,
                        std::int64_t{a.den} * b.den);
}

Fraction scaleFraction(Fraction f, std::int64_t amount, std::int64_t total) {
  std::int64_t num;
  std::int64_t den;
  if (__builtin_mul_overflow(std::int64_t{f.num}, amount, &num) ||
      __builtin_mul_overflow(std::int64_t{f.den}, total, &den)) {
    return reduced<WideUnsigned>(WideInt{f.num} * amount, WideInt{f.den} * total);
  }
  return reduceFraction(num, den);
}
