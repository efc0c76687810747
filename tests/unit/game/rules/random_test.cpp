/*
 * Checks the random generator against RANMAR's known results, then its seeding, its ranges and the
 * separate generator of the effects. The rules' generator is shared state that each draw moves on,
 * so every test seeds it first and compares sequences drawn from equal seeds. Comparisons are
 * exact, because a replay of the same seed needs the same numbers.
 */
#include "game/rules/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Moves the shared generator on by count draws; the caller seeds it beforehand.
std::vector<float> Draw(int count) {
  std::vector<float> values;
  values.reserve(size_t(count));
  for (int i = 0; i < count; ++i) values.push_back(RandomUniform());
  return values;
}

}  // namespace

TEST(Random, MatchesThePublishedRanmarTest) {
  RandomSeedPair(1802, 9373);
  for (int i = 0; i < 20000; ++i) RandomUniform();
  static const double expected[] = {6533892.0, 14220222.0, 7275067.0, 6172232.0, 8354498.0, 10633180.0};
  // Each draw is a multiple of 2^-24, so the product in double is a whole number and can be
  // compared without a tolerance.
  for (double e : expected) EXPECT_EQ(double(RandomUniform()) * 4096.0 * 4096.0, e);
}

// Seeds fold into 0 to 32000, both ends included. Negative ones wrap modulo 32000, so -1 becomes
// 31999; larger ones fold into 1 to 32000, so 64000 becomes 32000 and not 0.
TEST(Random, SeedFoldsIntoItsRange) {
  static const struct {
    const char* name;
    int32_t seed;
    int32_t same;
  } cases[] = {
      {"minus one", -1, 31999},
      {"minus 32000", -32000, 0},
      {"32001", 32001, 1},
      {"64000", 64000, 32000},
      {"int32 minimum", INT32_MIN, ((INT32_MIN % 32000) + 32000) % 32000},
      {"int32 maximum", INT32_MAX, (INT32_MAX - 32001) % 32000 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RandomSeed(c.seed);
    const std::vector<float> a = Draw(50);
    RandomSeed(c.same);
    EXPECT_EQ(a, Draw(50));
  }
}

TEST(Random, SeedIsRanmarWithComplementarySecondSeed) {
  static const int32_t seeds[] = {0, 1, 7, 12345, 31999, 32000};
  for (int32_t s : seeds) {
    SCOPED_TRACE(s);
    RandomSeed(s);
    const std::vector<float> a = Draw(100);
    RandomSeedPair(s, 32000 - s);
    EXPECT_EQ(a, Draw(100));
  }
  // 0 and 32000 are equal modulo 32000 but are different seeds: their pairs are (0, 32000) and
  // (32000, 0).
  RandomSeed(0);
  const std::vector<float> zero = Draw(20);
  RandomSeed(32000);
  EXPECT_NE(zero, Draw(20));
}

TEST(Random, RangesStayInsideTheirBounds) {
  RandomSeed(99);
  int ones = 0;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_EQ(RandomRange(7, 7), 7);
    const int32_t r = RandomRange(5, 100);
    ASSERT_GE(r, 5);
    ASSERT_LE(r, 100);
    const int32_t bit = RandomRange(0, 1);
    ASSERT_TRUE(bit == 0 || bit == 1);
    ones += bit;
    EXPECT_EQ(RandomBelow(1), 0u);
    ASSERT_LT(RandomBelow(10), 10u);
    const float u = RandomUniform();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
  // The spread of 20000 even draws is about 71, so 500 leaves seven times that.
  EXPECT_NEAR(ones, 10000, 500);
  // Extreme and bad arguments still give bounded answers.
  EXPECT_EQ(RandomBelow(0), 0u);
  const int32_t wide = RandomRange(INT32_MIN, INT32_MAX);
  EXPECT_GE(wide, INT32_MIN);
  // Floats just below 2^31 lie 128 apart, so a lower bound of INT32_MAX - 3 cannot be held
  // exactly.
  const int32_t top = RandomRange(INT32_MAX - 3, INT32_MAX);
  EXPECT_GE(top, INT32_MAX - 128);  // float rounding near 2^31
  const int32_t reversed = RandomRange(9, 3);
  EXPECT_GE(reversed, 3);
  EXPECT_LE(reversed, 9);
}

TEST(Random, RangeReachesBothEnds) {
  RandomSeed(3);
  bool low = false, high = false;
  for (int i = 0; i < 5000; ++i) {
    const int32_t r = RandomRange(0, 20);
    low |= r == 0;
    high |= r == 20;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
}

// The effects' generator is a second RANMAR: the same seed gives it the same
// numbers, and drawing from it leaves the rules' sequence where it was.
TEST(Random, EffectsDrawNothingFromTheRules) {
  RandomSeed(4242);
  std::vector<int32_t> rules;
  for (int i = 0; i < 200; ++i) rules.push_back(RandomRange(0, 1000));

  RandomSeed(4242);
  EffectsRandomSeed(4242);
  for (int i = 0; i < 200; ++i) {
    // Zero to four effect draws come between the rules' draws, so a shared state would shift the
    // sequence at once.
    for (int k = 0; k < i % 5; ++k) EffectsRandomRange(0, 100);
    EXPECT_EQ(RandomRange(0, 1000), rules[size_t(i)]) << "draw " << i;
  }

  EffectsRandomSeed(4242);
  RandomSeed(1);  // seeding the rules' generator leaves the effects' alone
  for (int i = 0; i < 200; ++i) EXPECT_EQ(EffectsRandomRange(0, 1000), rules[size_t(i)]) << "draw " << i;
}
