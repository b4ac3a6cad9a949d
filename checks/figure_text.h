#pragma once

#include <string>

#include "geometry/rational.h"

// A pixel figure for a message: a whole number as it is; otherwise with two
// decimals, or as many more as it takes (up to twelve) for the figure not to
// read as a whole number, so that 1920.0000015 is not shown as 1920 beside
// an edge at 1920; past twelve, as a fraction. No trailing zeros.
std::string figureText(const Rational& value);
