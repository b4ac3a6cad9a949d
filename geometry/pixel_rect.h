#pragma once

#include <cstdint>
#include <string>

#include "geometry/rational.h"
#include "layout/fraction.h"

// A position or length on the desktop in pixels, exactly num/den with den > 0.
// It is not reduced, so that a window's edges cost no greatest common divisor:
// every value here comes from 32-bit fractions and monitor sizes, and fits.
struct PixelValue {
  RationalInt num = 0;
  RationalInt den = 1;

  static PixelValue of(const Rational& r) { return {r.num, r.den}; }
  double toDouble() const { return static_cast<double>(num) / static_cast<double>(den); }
  int sign() const { return num > 0 ? 1 : num < 0 ? -1 : 0; }
  // -1, 0 or 1 as this value is below, at or above v.
  int compare(std::int64_t v) const;
};

// share x dimension + pixels + origin: where a Measure of a placement lands on
// a monitor whose dimension along the Measure's axis starts at origin. The
// fractions' denominators must not be 0.
PixelValue pixelValue(Fraction share, Fraction pixels, std::int64_t dimension, std::int64_t origin);

// A window's rectangle in desktop pixels: its four edges, and its width and
// height formed apart from them, so that no sum of two values is needed.
struct PixelRect {
  PixelValue left, top, right, bottom;
  PixelValue width, height;
};

// A number as the pictures and messages write it: at most two decimals, no
// trailing zeros ("960", "213.33").
std::string pixelText(double value);
