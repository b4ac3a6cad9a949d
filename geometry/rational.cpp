#include "geometry/rational.h"

#include "layout/greatest_common_divisor.h"

namespace {

__extension__ typedef unsigned __int128 RationalMagnitude;

RationalMagnitude magnitude(RationalInt v) {
  return v < 0 ? RationalMagnitude{0} - static_cast<RationalMagnitude>(v)
               : static_cast<RationalMagnitude>(v);
}

}  // namespace

int Rational::compare(std::int64_t v) const {
  RationalInt scaled = RationalInt{v} * den;
  return num < scaled ? -1 : num > scaled ? 1 : 0;
}

Rational normalized(RationalInt num, RationalInt den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const auto g = static_cast<RationalInt>(greatestCommonDivisor(magnitude(num), magnitude(den)));
  if (g > 1) {
    num /= g;
    den /= g;
  }
  return {num, den};
}

Rational operator+(Rational a, Rational b) {
  return normalized(a.num * b.den + b.num * a.den, a.den * b.den);
}
Rational operator-(Rational a, Rational b) {
  return normalized(a.num * b.den - b.num * a.den, a.den * b.den);
}
Rational operator*(Rational a, Rational b) { return normalized(a.num * b.num, a.den * b.den); }
Rational operator/(Rational a, Rational b) { return normalized(a.num * b.den, a.den * b.num); }
Rational operator-(Rational a) { return {-a.num, a.den}; }
