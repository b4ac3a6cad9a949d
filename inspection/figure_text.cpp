#include "inspection/figure_text.h"

#include "geometry/pixel_rect.h"

namespace {

std::string digitsOf(RationalInt n) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n > 0);
  return text;
}

}  // namespace

std::string figureText(const Rational& given) {
  // Most figures read right with two decimals, and need no exact division.
  std::string rounded = pixelText(given.toDouble());
  if (rounded.find('.') != std::string::npos) return rounded;
  const Rational value = normalized(given.num, given.den);
  const bool negative = value.num < 0;
  const RationalInt magnitude = negative ? -value.num : value.num;
  const std::string sign = negative ? "-" : "";
  RationalInt whole = magnitude / value.den;
  const RationalInt rest = magnitude % value.den;
  if (rest == 0) return rounded;
  // Decimals of the rest alone, which stays below a denominator this small, cannot overflow.
  constexpr RationalInt largestDecimalDenominator = RationalInt{1} << 80;
  RationalInt scale = 100;
  for (int decimals = 2; decimals <= 12 && value.den < largestDecimalDenominator;
       ++decimals, scale *= 10) {
    // Rounded half up to this many decimals.
    RationalInt scaled = (rest * scale * 2 + value.den) / (value.den * 2);
    if (scaled == 0 || scaled == scale) continue;
    std::string fraction = digitsOf(scaled);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    while (fraction.back() == '0') fraction.pop_back();
    return sign + digitsOf(whole) + "." + fraction;
  }
  return sign + digitsOf(magnitude) + "/" + digitsOf(value.den);
}
