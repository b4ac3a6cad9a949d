#include "geometry/rational.h"

RationalInt greatestCommonDivisor(RationalInt a, RationalInt b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    RationalInt rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

Rational normalized(RationalInt num, RationalInt den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  RationalInt g = greatestCommonDivisor(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  return {num, den};
}

Rational operator+(Rational a, Rational b) { return normalized(a.num * b.den + b.num * a.den, a.den * b.den); }
Rational operator-(Rational a, Rational b) { return normalized(a.num * b.den - b.num * a.den, a.den * b.den); }
Rational operator*(Rational a, Rational b) { return normalized(a.num * b.num, a.den * b.den); }
Rational operator/(Rational a, Rational b) { return normalized(a.num * b.den, a.den * b.num); }
Rational operator-(Rational a) { return {-a.num, a.den}; }
