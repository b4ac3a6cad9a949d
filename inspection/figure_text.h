#pragma once

#include <string>

#include "geometry/rational.h"

// A pixel figure for a message: as pixelText writes it, at most two decimals,
// unless that reads as a whole number and the figure is not one: then with as
// many decimals as it takes (up to twelve) not to, so that 1920.0000015 is not
// shown as 1920 beside an edge at 1920; past twelve, as a fraction.
std::string figureText(const Rational& value);
