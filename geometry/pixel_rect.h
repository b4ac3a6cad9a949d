#pragma once

#include <cstdint>
#include <string>

#include "geometry/rational.h"
#include "layout/fraction.h"

// share x dimension + pixels + origin in desktop pixels: where a Measure of a
// placement lands on a monitor whose dimension along the Measure's axis starts
// at origin. It is not reduced, so that a window's edges cost no greatest
// common divisor. The fractions' denominators must not be 0.
Rational pixelValue(Fraction share, Fraction pixels, std::int64_t dimension, std::int64_t origin);

// A window's rectangle in desktop pixels: its four edges, and its width and
// height formed apart from them, so that no sum of two values is needed.
struct PixelRect {
  Rational left, top, right, bottom;
  Rational width, height;
};

// A number as the pictures and messages write it: at most two decimals, no
// trailing zeros ("960", "213.33").
std::string pixelText(double value);
