#include "checks/figure_text.h"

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
  const Rational value = normalized(given.num, given.den);
  const bool negative = value.num < 0;
  const RationalInt magnitude = negative ? -value.num : value.num;
  const std::string sign = negative ? "-" : "";
  if (magnitude % value.den == 0) return sign + digitsOf(magnitude / value.den);
  RationalInt scale = 100;
  for (int decimals = 2; decimals <= 12; ++decimals, scale *= 10) {
    // Rounded half up to this many decimals.
    const RationalInt scaled = (magnitude * scale * 2 + value.den) / (value.den * 2);
    if (scaled % scale == 0) continue;
    std::string fraction = digitsOf(scaled % scale);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    while (fraction.back() == '0') fraction.pop_back();
    return sign + digitsOf(scaled / scale) + "." + fraction;
  }
  return sign + digitsOf(magnitude) + "/" + digitsOf(value.den);
}
