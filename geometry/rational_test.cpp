#include "geometry/rational.h"

#include <gtest/gtest.h>

namespace {

void expectParts(Rational r, RationalInt num, RationalInt den) {
  EXPECT_TRUE(r.num == num && r.den == den)
      << static_cast<long long>(r.num) << "/" << static_cast<long long>(r.den);
}

TEST(Rational, OperatorsGiveLowestTermsWithAPositiveDenominator) {
  expectParts(normalized(6, -4), -3, 2);
  expectParts(normalized(0, -7), 0, 1);
  expectParts(Rational{1, 3} + Rational{2, 3}, 1, 1);
  expectParts(Rational{1, 6} - Rational{2, 3}, -1, 2);
  expectParts(Rational{-4, 9} * Rational{3, 2}, -2, 3);
  expectParts(Rational{1, 2} / Rational{-3, 4}, -2, 3);
  // Parts beyond 64 bits reduce exactly: (2^40 * 3^20) / (2^41 * 3^19) is 3/2.
  const RationalInt big = RationalInt{1} << 40;
  RationalInt threes = 1;
  for (int i = 0; i < 19; ++i) threes *= 3;
  expectParts(normalized(big * threes * 3, big * 2 * threes), 3, 2);
}

TEST(Rational, ComparesAndConvertsWithoutLowestTerms) {
  const Rational third{200, 600};  // as a window's edge is formed: not reduced
  EXPECT_EQ(third.sign(), 1);
  EXPECT_EQ((Rational{-2, 4}.sign()), -1);
  EXPECT_EQ((Rational{0, 5}.sign()), 0);
  EXPECT_EQ((Rational{600, 200}.compare(3)), 0);
  EXPECT_EQ((Rational{601, 200}.compare(3)), 1);
  EXPECT_EQ((Rational{-601, 200}.compare(-3)), -1);
  EXPECT_DOUBLE_EQ(third.toDouble(), 1.0 / 3);
}

}  // namespace
