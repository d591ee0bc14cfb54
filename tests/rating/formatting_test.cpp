#include "rating/formatting.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime_error.h"
#include "support/test_support.h"

using glrate::test_support::ErrorOf;

namespace glrate::rating {
namespace {

struct TextCase {
  double x;
  const char* expected;
};

TEST(FormattingTest, FormatNumber9RightAlignsTheNumberTextInNinePositions) {
  const TextCase cases[] = {
      {1234, "     1234"},       {-1234, "    -1234"},     {0, "        0"},
      {2.5, "      2.5"},        {123456789, "123456789"},  // the sign position is lost first
      {1234567890, "234567890"}, {-12345678, "-12345678"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FormatNumber9(c.x), c.expected) << c.x;
}

TEST(FormattingTest, FormatNumber9WritesWholeAmountsInFullAndFractionsAsTheirSingle) {
  // A whole amount: a blank (or "-") and every digit, right-aligned in 9, so
  // n digits stand after 8 - n blanks until the sign position is lost at 9.
  // A fraction, given as the single the block holds: STR$ of the single,
  // seven digits at most and no zero before the point, so 0.1 is " .1"
  // (7 blanks before ".1"), never the double expansion .1000000014901161.
  // 12345.67 as a single is 12345.669921875, seven digits 12345.67.
  const TextCase cases[] = {
      {1, "        1"},          {12, "       12"},         {123, "      123"},
      {1234, "     1234"},       {12345, "    12345"},      {123456, "   123456"},
      {1234567, "  1234567"},    {12345678, " 12345678"},   {123456789, "123456789"},
      {-1, "       -1"},         {-1234567, " -1234567"},   {-123456789, "123456789"},
      {0.1f, "       .1"},       {-0.1f, "      -.1"},      {0.3f, "       .3"},
      {1234.5f, "   1234.5"},    {12345.67f, " 12345.67"},  {-2.25f, "    -2.25"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FormatNumber9(c.x), c.expected) << c.x;
}

TEST(FormattingTest, FormatThousandsPutsTheCommasAtPositions4And8) {
  const TextCase cases[] = {
      {1234, "   ,  1,234"},    {0, "   ,   ,  0"},   {123456789, "123,456,789"},
      {1000000, "  1,000,000"}, {999, "   ,   ,999"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FormatThousands(c.x), c.expected) << c.x;
}

TEST(FormattingTest, FormatDollarsGroupsTheDigitsWithoutBlanks) {
  const TextCase cases[] = {
      {1234, "$1,234"},
      {123, "$123"},
      {1000000, "$1,000,000"},
      {12345678, "$12,345,678"},
      {0, "$0"},
      {5, "$5"},
      {12, "$12"},
      {1000, "$1,000"},
      {12345, "$12,345"},
      {123456, "$123,456"},
      {123456789, "$123,456,789"},
      {1234567890, "$1,234,567,890"},  // past nine digits: grouped in full
      {-1234, "-$1,234"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FormatDollars(c.x), c.expected) << c.x;
  // A whole amount held in a single keeps all its digits.
  EXPECT_EQ(FormatDollars(12345678.0f), "$12,345,678");
  EXPECT_EQ(FormatDollars(16000000.0f), "$16,000,000");
}

TEST(FormattingTest, FormatDollarsRightAlignsInARoundedWidth) {
  const struct {
    double x, w;
    const char* expected;
  } cases[] = {
      {1500, 8, "  $1,500"}, {1500, 6, "$1,500"},
      {1500, 3, "500"},      {1500, 7.5, "  $1,500"},  // 7.5 rounds to the even 8
      {1500, 6.5, "$1,500"},                           // and 6.5 to 6
      {1500, 0, ""},         {0, 4, "  $0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDollarsRight(c.x, c.w), c.expected) << c.w;
  EXPECT_EQ(ErrorOf([] { FormatDollarsRight(1500, -1); }), platform::err::kIllegalFunctionCall);
}

TEST(FormattingTest, NumberTextIsTheSinglesTextWithoutItsSignPosition) {
  const struct {
    float x;
    const char* expected;
  } cases[] = {
      {2.5f, "2.5"}, {10, "10"},       {0, "0"},        {0.5f, ".5"},
      {1.1f, "1.1"}, {16291, "16291"}, {-2.5f, "-2.5"},  // a negative number keeps its sign
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace glrate::rating
