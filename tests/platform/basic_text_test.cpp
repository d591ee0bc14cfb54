#include "platform/basic_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/runtime_error.h"

namespace glrate::platform {
namespace {

using namespace std::string_literals;

void ExpectError(int number, const std::function<void()>& call) {
  EXPECT_THAT(call, testing::Throws<RuntimeError>(testing::Property(&RuntimeError::Number, number)));
}

TEST(BasicText, NumberTextFollowsStrOfSingle) {
  const struct {
    float x;
    const char* text;
  } cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.0f, " 1"},
      {-1.0f, "-1"},
      {100.0f, " 100"},
      {1.5f, " 1.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {0.1f, " .1"},
      {2.0f / 3.0f, " .6666667"},
      {1.0f / 3.0f, " .3333333"},
      {123.4567f, " 123.4567"},
      {123456.7f, " 123456.7"},
      // Seven digits before the point is the widest unscaled form.
      {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345670.0f, " 1.234567E+07"},
      {12345678.0f, " 1.234568E+07"},
      {-12345678.0f, "-1.234568E+07"},
      {100000000.0f, " 1E+08"},
      // Seven places after the point, counting the zeros before the digits.
      {0.001f, " .001"},
      {0.01f, " .01"},
      {0.1234567f, " .1234567"},
      {0.0123456f, " .0123456"},
      {0.01234567f, " 1.234567E-02"},
      {0.0000012f, " .0000012"},
      {0.0000001f, " .0000001"},
      {0.00000011f, " 1.1E-07"},
      {0.00000015f, " 1.5E-07"},
      {0.00000001f, " 1E-08"},
      {FLT_MAX, " 3.402823E+38"},
      {FLT_MIN, " 1.175494E-38"},
      {-FLT_MIN, "-1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      // Exact halves at the eighth digit go up in magnitude.
      {1234566.5f, " 1234567"},
      {12345665.0f, " 1.234567E+07"},
      {-1234566.5f, "-1234567"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText(c.x), c.text) << c.x;
  }
}

TEST(BasicText, NumberTextRejectsValuesNoSingleHolds) {
  ExpectError(err::kOverflow, [] { NumberText(std::numeric_limits<float>::infinity()); });
  ExpectError(err::kOverflow, [] { NumberText(-std::numeric_limits<float>::infinity()); });
  ExpectError(err::kOverflow, [] { NumberText(std::numeric_limits<float>::quiet_NaN()); });
}

TEST(BasicText, PrintedAndTrimmedForms) {
  const struct {
    float x;
    const char* printed;
    const char* trimmed;
  } cases[] = {
      {1.5f, " 1.5 ", "1.5"},
      {-2.0f, "-2 ", "-2"},
      {0.5f, " .5 ", ".5"},
      {0.0f, " 0 ", "0"},
      {1e-8f, " 1E-08 ", "1E-08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrintedNumber(c.x), c.printed) << c.x;
    EXPECT_EQ(NumberTextTrimmed(c.x), c.trimmed) << c.x;
  }
}

TEST(BasicText, DoubleNumberTextKeepsSixteenDigits) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {1.0 / 3.0, " .3333333333333333"},
      {0.1, " .1"},
      {-2.5, "-2.5"},
      {1234567890123456.0, " 1234567890123456"},
      {1e16, " 1D+16"},
      {1.5e-20, " 1.5D-20"},
      {-1e20, "-1D+20"},
      {0.0, " 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DoubleNumberText(c.x), c.text) << c.x;
  }
}

TEST(BasicText, SignificantDigitsRoundHalvesAwayFromZero) {
  const struct {
    double x;
    int count;
    const char* digits;
    int exponent;
  } cases[] = {
      {0.125, 2, "13", 0},
      {-0.125, 2, "13", 0},
      {2.5, 1, "3", 1},
      {999.5, 3, "100", 4},
      {2.675, 3, "267", 1},  // the double lies below 2.675
      {2.675, 16, "2675000000000000", 1},
      {0.0, 3, "000", 0},
      {1e-300, 2, "10", -299},
  };
  for (const auto& c : cases) {
    const DecimalDigits d = SignificantDigits(c.x, c.count);
    EXPECT_EQ(d.digits, c.digits) << c.x;
    EXPECT_EQ(d.exponent, c.exponent) << c.x;
  }
}

TEST(BasicText, ValReadsTheLeadingNumber) {
  const struct {
    std::string text;
    double value;
  } cases[] = {
      {"", 0},
      {"ABC", 0},
      {".", 0},
      {"-", 0},
      {"--5", 0},
      {"$5", 0},
      {"12", 12},
      {" 12 ", 12},
      {"1 2", 12},
      {" 1,250", 1},
      {"\t7\n", 7},
      {"-3.5", -3.5},
      {"+4", 4},
      {"- 4", -4},
      {".5", 0.5},
      {"5.", 5},
      {"1.2.3", 1.2},
      {"0.1", 0.1},
      {"12abc", 12},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D3", 1000},
      {"1d-2", 0.01},
      {"2.5E-2", 0.025},
      {"1 E 2", 100},
      {"1E", 1},
      {"1E+", 1},
      {"1E-400", 0},
      {"0E999999", 0},
      {"123456789012345678", 123456789012345678.0},
      {"1\0" "2"s, 1},
      {"&HFF", 255},
      {"&hff", 255},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&HFFFF&", 65535},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&O17", 15},
      {"&17", 15},
      {"&O8", 0},
      {"&", 0},
      {"&HG", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ValInRange(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(BasicText, ValRaisesOverflowPastTheDoubleRange) {
  ExpectError(err::kOverflow, [] { Val("1E400"); });
  ExpectError(err::kOverflow, [] { Val("-1D309"); });
  ExpectError(err::kOverflow, [] { Val("&H100000000"); });
  for (const char* text : {"1E400", "-1D309", "&H100000000"}) EXPECT_EQ(ValInRange(text), std::nullopt) << text;
}

TEST(BasicText, LeftRightMidClampToTheText) {
  const std::string s = "ABCDE";
  EXPECT_EQ(Left(s, 0), "");
  EXPECT_EQ(Left(s, 2), "AB");
  EXPECT_EQ(Left(s, 9), "ABCDE");
  EXPECT_EQ(Right(s, 0), "");
  EXPECT_EQ(Right(s, 2), "DE");
  EXPECT_EQ(Right(s, 9), "ABCDE");
  EXPECT_EQ(Mid(s, 2, 3), "BCD");
  EXPECT_EQ(Mid(s, 4, 9), "DE");
  EXPECT_EQ(Mid(s, 5, 0), "");
  EXPECT_EQ(Mid(s, 6, 1), "");
  EXPECT_EQ(Mid(s, 3), "CDE");
  EXPECT_EQ(Mid(s, 6), "");
  EXPECT_EQ(Mid("A\0B"s, 2, 2), "\0B"s);
  ExpectError(err::kIllegalFunctionCall, [&] { Left(s, -1); });
  ExpectError(err::kIllegalFunctionCall, [&] { Right(s, -1); });
  ExpectError(err::kIllegalFunctionCall, [&] { Mid(s, 0, 1); });
  ExpectError(err::kIllegalFunctionCall, [&] { Mid(s, 1, -1); });
  ExpectError(err::kIllegalFunctionCall, [&] { Mid(s, 0); });
}

TEST(BasicText, InstrFindsOneBasedPositions) {
  const struct {
    int start;
    std::string s;
    std::string key;
    int at;
  } cases[] = {
      {1, "ABCABC", "BC", 2},
      {3, "ABCABC", "BC", 5},
      {6, "ABCABC", "BC", 0},
      {1, "ABCABC", "X", 0},
      {1, "ABC", "ABCD", 0},
      {1, "ABC", "", 1},
      {3, "ABC", "", 3},
      {4, "ABC", "", 0},
      {1, "", "", 0},
      {1, "", "A", 0},
      {9, "ABC", "A", 0},
      {1, "A\0B"s, "\0"s, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Instr(c.start, c.s, c.key), c.at) << c.start << " " << c.s << " " << c.key;
  }
  EXPECT_EQ(Instr("ABCABC", "CA"), 3);
  EXPECT_EQ(Instr("ABC", ""), 1);
  ExpectError(err::kIllegalFunctionCall, [] { Instr(0, "ABC", "A"); });
}

TEST(BasicText, TrimsTakeOnlyBlanks) {
  const struct {
    std::string s;
    std::string left, right, both;
  } cases[] = {
      {"  AB  ", "AB  ", "  AB", "AB"},
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"\tA\t", "\tA\t", "\tA\t", "\tA\t"},
      {" \0A\0 "s, "\0A\0 "s, " \0A\0"s, "\0A\0"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LTrim(c.s), c.left);
    EXPECT_EQ(RTrim(c.s), c.right);
    EXPECT_EQ(Trim(c.s), c.both);
  }
}

TEST(BasicText, PaddingFillsFieldsLikeLsetAndRset) {
  const struct {
    std::string s;
    int width;
    std::string lset, rset;
  } cases[] = {
      {"AB", 5, "AB   ", "   AB"},
      {"ABCDE", 5, "ABCDE", "ABCDE"},
      {"ABCDEFG", 5, "ABCDE", "ABCDE"},
      {"", 3, "   ", "   "},
      {"AB", 0, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadRight(c.s, c.width), c.lset);
    EXPECT_EQ(PadLeft(c.s, c.width), c.rset);
  }
  ExpectError(err::kIllegalFunctionCall, [] { PadRight("A", -1); });
  ExpectError(err::kIllegalFunctionCall, [] { PadLeft("A", -1); });
}

TEST(BasicText, SpaceStringAndUpperCase) {
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Space(0), "");
  EXPECT_EQ(String(4, '*'), "****");
  EXPECT_EQ(String(2, '\0'), "\0\0"s);
  ExpectError(err::kIllegalFunctionCall, [] { Space(-1); });
  ExpectError(err::kIllegalFunctionCall, [] { String(-1, 'x'); });
  const struct {
    char in, out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'`', '`'},
               {'{', '{'}, {'\x84', '\x84'}, {'\0', '\0'}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToUpperAscii(c.in), c.out) << int(c.in);
  }
}

}  // namespace
}  // namespace glrate::platform
