#include "worksheet/number_functions.h"

#include <gtest/gtest.h>

#include "rating/rounding.h"

namespace glrate::worksheet {
namespace {

TEST(NumberFunctionsTest, RoundMinOneGivesAtLeastOneAndRoundsWithTheHalfAbove) {
  // 1 when ABS(x) < 0.5 (0, 0.3, 0.49995), else INT(ABS(x) + 0.50010007):
  // 0.5 gives INT(1.0001) = 1, 1.5 gives INT(2.0001) = 2, and -2.4999 gives
  // INT(3.00000007) = 3, the sign dropped.
  const struct {
    float x;
    float expected;
  } cases[] = {{0.0f, 1.0f}, {0.3f, 1.0f}, {0.49995f, 1.0f}, {0.5f, 1.0f}, {1.5f, 2.0f}, {-2.4999f, 3.0f}};
  for (const auto& c : cases) EXPECT_EQ(rating::RoundMinOne(c.x), c.expected) << c.x;
}

TEST(NumberFunctionsTest, MagnitudeClassCountsTheBoundsTheSignedValueExceeds) {
  // Bounds 0.249, 9.99, 99.99, each strictly; a negative value exceeds none.
  const struct {
    float x;
    int expected;
  } cases[] = {{0.249f, 0}, {0.25f, 1}, {9.99f, 1}, {10.0f, 2}, {99.99f, 2}, {100.0f, 3}, {-5.0f, 0}, {-500.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(rating::MagnitudeClass(c.x), c.expected) << c.x;
}

TEST(NumberFunctionsTest, CodingTextTakesTheLastTwoDigits) {
  // "(" + RIGHT("00" + NumberText, 2) + ")": 0 -> "000" -> (00); 7 -> (07);
  // 12 -> (12); 123 -> "00123" -> (23); -12: the minus is not among the
  // last two, (12).
  const struct {
    float x;
    const char* expected;
  } cases[] = {{0.0f, "(00)"}, {7.0f, "(07)"}, {12.0f, "(12)"}, {123.0f, "(23)"}, {-12.0f, "(12)"}};
  for (const auto& c : cases) EXPECT_EQ(CodingText(c.x), c.expected) << c.x;
}

TEST(NumberFunctionsTest, CutAtDoubleBlankEndsBeforeTheFirstTwoBlanks) {
  // p = INSTR(s + "  ", "  "); LEFT(s, p - 1). A single trailing blank
  // meets the two appended ones: "TRAILING " + "  " has "  " at 9, so 8
  // characters stay.
  EXPECT_EQ(CutAtDoubleBlank("DEMO MUTUAL  INSURANCE"), "DEMO MUTUAL");
  EXPECT_EQ(CutAtDoubleBlank("ONE BLANK ONLY"), "ONE BLANK ONLY");
  EXPECT_EQ(CutAtDoubleBlank("  LEADING"), "");
  EXPECT_EQ(CutAtDoubleBlank("TRAILING "), "TRAILING");
  EXPECT_EQ(CutAtDoubleBlank(""), "");
}

TEST(NumberFunctionsTest, Round5KeepsFiveDecimalsInDoublePrecision) {
  // 0.000004999 x 100000 = 0.4999 (to within the single's 1e-8), and
  // 0.4999 + 0.5001001 = 1.0000001: INT gives 1, so 0.00001. 0.000004998
  // gives 0.9999 + ...: 0. The result is a double: 0.8f widened is
  // 0.800000011920929, x 100000 = 80000.0012 + 0.5001 -> 80000 -> the
  // double 0.8, which no single equals.
  EXPECT_EQ(Round5(0.000004999f), 0.00001);
  EXPECT_EQ(Round5(0.000004998f), 0.0);
  EXPECT_EQ(Round5(-0.000004999f), -0.00001);
  EXPECT_EQ(Round5(0.8f), 0.8);
  EXPECT_NE(Round5(0.8f), static_cast<double>(0.8f));
  // 1 / 3 as a single is 0.3333333432674408; x 100000 = 33333.334 + 0.5001
  // -> 33333 -> 0.33333.
  EXPECT_EQ(Round5(1.0f / 3.0f), 0.33333);
}

}  // namespace
}  // namespace glrate::worksheet
