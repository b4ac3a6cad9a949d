#include "layout/fraction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "layout/greatest_common_divisor.h"

namespace {

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

struct ReduceCase {
  std::int64_t num, den;
  Fraction expected;
};

TEST(ReduceFraction, KeepsEachSignWhereItStands) {
  const ReduceCase cases[] = {
      {6, 4, {3, 2}},
      {-6, 4, {-3, 2}},
      {6, -4, {3, -2}},
      {12, 18, {2, 3}},
      {-900, 9, {-100, 1}},
      {0, 7, {0, 1}},
      {0, -7, {0, -1}},
      {5, 1, {5, 1}},
      {int32Min, 1, {int32Min, 1}},
      {int32Min, int32Min, {-1, -1}},
      {int32Max, int32Max, {1, 1}},
      {int32Min, 2, {-(1 << 30), 1}},
  };
  for (const ReduceCase& c : cases) {
    EXPECT_EQ(reduceFraction(c.num, c.den), c.expected) << c.num << "/" << c.den;
  }
}

TEST(ReduceFraction, ZeroOverZeroAndResultsBeyond32BitsAreMarked) {
  EXPECT_TRUE(isOverflow(reduceFraction(0, 0)));
  EXPECT_TRUE(isOverflow(reduceFraction(std::int64_t{int32Max} + 1, 1)));
  EXPECT_TRUE(isOverflow(reduceFraction(1, std::int64_t{int32Max} * 4)));
  EXPECT_EQ(reduceFraction(std::int64_t{int32Max} * 4, 4), (Fraction{int32Max, 1}));
}

template <typename Unsigned>
Unsigned euclid(Unsigned a, Unsigned b) {
  while (b != 0) {
    Unsigned rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

template <typename Unsigned>
void expectSameAsEuclid(Unsigned a, Unsigned b) {
  EXPECT_TRUE(greatestCommonDivisor(a, b) == euclid(a, b))
      << static_cast<unsigned long long>(a) << ", " << static_cast<unsigned long long>(b);
}

TEST(GreatestCommonDivisor, AgreesWithEuclidAtEveryWidth) {
  const std::uint64_t values[] = {0,
                                  1,
                                  2,
                                  3,
                                  12,
                                  18,
                                  1024,
                                  3 << 20,
                                  2147483648u,
                                  4294967295u,
                                  std::uint64_t{1} << 63,
                                  18446744073709551615u,
                                  600851475143};
  for (std::uint64_t a : values) {
    for (std::uint64_t b : values) {
      expectSameAsEuclid(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b));
      expectSameAsEuclid(a, b);
      __extension__ typedef unsigned __int128 Wide;
      expectSameAsEuclid(Wide{a} << 64 | b, Wide{b} << 60);
    }
  }
  std::mt19937_64 random(18);
  for (int i = 0; i < 1000; ++i) {
    const std::uint64_t common = random() >> (random() % 64);
    expectSameAsEuclid((random() >> 40) * common, (random() >> 40) * common);
  }
}

TEST(MakeFraction, IsNotReduced) {
  EXPECT_EQ(makeFraction(0), (Fraction{0, 1}));
  EXPECT_EQ(makeFraction(5), (Fraction{5, 1}));
}

TEST(AddFractions, CrossMultipliesThenReducesOnce) {
  EXPECT_EQ(addFractions({1, 3}, {2, 3}), (Fraction{1, 1}));
  EXPECT_EQ(addFractions({-100, 3}, {-200, 3}), (Fraction{-100, 1}));
  EXPECT_EQ(addFractions({1, 2}, {1, 3}), (Fraction{5, 6}));
  EXPECT_EQ(addFractions({1, 6}, {1, 3}), (Fraction{1, 2}));
  EXPECT_EQ(addFractions({7, 9}, {0, 1}), (Fraction{7, 9}));
  EXPECT_EQ(addFractions({1, 6}, {3, 6}), (Fraction{2, 3}));
  // Equal negative denominators multiply to a positive one: the sign moves up.
  EXPECT_EQ(addFractions({1, -2}, {1, -2}), (Fraction{-1, 1}));
  EXPECT_EQ(addFractions({-1, -3}, {2, -3}), (Fraction{-1, 3}));
}

TEST(AddFractions, IsTheSameInEitherOrder) {
  const Fraction values[] = {{0, 1},    {1, 1},        {-1, 3},       {2, 3}, {5, -7},
                             {-200, 3}, {int32Max, 2}, {int32Min, 3}, {9, 4}};
  for (Fraction a : values) {
    for (Fraction b : values) EXPECT_EQ(addFractions(a, b), addFractions(b, a));
  }
}

TEST(AddFractions, IsExactWhenOnlyIntermediatesLeave32Bits) {
  // 65536^2 does not fit in 32 bits, but the sum reduces to something that does.
  EXPECT_EQ(addFractions({1, 65536}, {65535, 65536}), (Fraction{1, 1}));
  EXPECT_EQ(addFractions({int32Max, 1}, {int32Min, 1}), (Fraction{-1, 1}));
  EXPECT_TRUE(isOverflow(addFractions({int32Max, 1}, {1, 1})));
  EXPECT_TRUE(isOverflow(addFractions({1, 65537}, {1, 65539})));
  // Each cross product is 2^62, so their sum needs more than 64 bits.
  EXPECT_EQ(addFractions({int32Min, int32Min}, {int32Min, int32Min}), (Fraction{2, 1}));
}

TEST(SubtractFractions, TakesTheDifferenceOfTheCrossProducts) {
  EXPECT_EQ(subtractFractions({0, 1}, makeFraction(100)), (Fraction{-100, 1}));
  EXPECT_EQ(subtractFractions({-50, 3}, makeFraction(10)), (Fraction{-80, 3}));
  EXPECT_TRUE(isOverflow(subtractFractions({int32Min, 1}, makeFraction(1))));
}

TEST(ScaleFraction, MultipliesWithoutReducingTheRatioFirst) {
  EXPECT_EQ(scaleFraction({1, 1}, 1, 3), (Fraction{1, 3}));
  EXPECT_EQ(scaleFraction({-100, 1}, 2, 3), (Fraction{-200, 3}));
  EXPECT_EQ(scaleFraction({-30, 1}, 2, 6), (Fraction{-10, 1}));
  EXPECT_EQ(scaleFraction({2, 3}, 2, 6), (Fraction{2, 9}));
  EXPECT_EQ(scaleFraction({1, 1}, -1, -2), (Fraction{-1, -2}));
  // A total beyond 32 bits still gives the exact share.
  EXPECT_EQ(scaleFraction({1, 1}, int32Max, 2 * std::int64_t{int32Max}), (Fraction{1, 2}));
  // The denominator's product needs more than 64 bits; the result does not.
  EXPECT_EQ(scaleFraction({1 << 20, int32Max}, int32Max, std::int64_t{1} << 40),
            (Fraction{1, 1 << 20}));
}

}  // namespace
