#include "geometry/pixel_rect.h"

#include <charconv>
#include <cstdio>

Rational pixelValue(Fraction share, Fraction pixels, std::int64_t dimension, std::int64_t origin) {
  // share.num/share.den * dimension + pixels.num/pixels.den + origin over share.den * pixels.den.
  RationalInt den = RationalInt{share.den} * pixels.den;
  RationalInt num = RationalInt{share.num} * dimension * pixels.den +
                    RationalInt{pixels.num} * share.den + RationalInt{origin} * den;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return {num, den};
}

std::string pixelText(double value) {
  char text[64];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
#else
  // Without floating-point to_chars the C library writes the same digits, if slower.
  char* end = text + std::snprintf(text, sizeof text, "%.2f", value);
#endif
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  std::string s(text, end);
  return s == "-0" ? "0" : s;
}
