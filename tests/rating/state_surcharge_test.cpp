#include "rating/state_surcharge.h"

#include <gtest/gtest.h>

namespace glrate::rating::surcharge {
namespace {

using Build = rating::StateSurcharge;

TEST(SurchargeAmountTest, CentsKeepTheSignWholeDollarsNeverGoNegative) {
  const struct {
    Build build;
    float a, b, c, rate;
    float expected;
  } kCases[] = {
      // 12,345.67 x 0.01 = 123.4567, to cents 123.46.
      {Build::kWestVirginia, 12000.0f, 345.67f, 0.0f, 0.01f, 123.46f},
      {Build::kWestVirginia, -12000.0f, -345.67f, 0.0f, 0.01f, -123.46f},
      // 12,345 x 0.0033 = 40.7385, to whole dollars 41.
      {Build::kNewJersey, 10000.0f, 2000.0f, 345.0f, 0.0033f, 41.0f},
      // A return premium base still gives a positive surcharge.
      {Build::kNewJersey, -12345.0f, 0.0f, 0.0f, 0.0033f, 41.0f},
      // 100 x 0.0033 = 0.33: below one half, nothing.
      {Build::kNewJersey, 100.0f, 0.0f, 0.0f, 0.0033f, 0.0f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a);
    EXPECT_FLOAT_EQ(SurchargeAmount(c.build, c.a, c.b, c.c, c.rate), c.expected);
  }
}

TEST(SurchargeChangeTest, ScaledByTheTermFactorRoundedByBuild) {
  const struct {
    Build build;
    int kind;
    float amount, prior, termFactor;
    float expected;
  } kCases[] = {
      // (123.46 - 100) x 0.5 = 11.73.
      {Build::kWestVirginia, 1, 123.46f, 100.0f, 0.5f, 11.73f},
      // The factor's sign is dropped: (0 - 100) x 0.25 = -25.
      {Build::kWestVirginia, 2, 0.0f, 100.0f, -0.25f, -25.0f},
      // (41 - 30) x 0.5 = 5.5, whole dollars 6; (41 - 50) x 0.5 = -4.5, -5.
      {Build::kNewJersey, 1, 41.0f, 30.0f, 0.5f, 6.0f},
      {Build::kNewJersey, 1, 41.0f, 50.0f, 0.5f, -5.0f},
      {Build::kWestVirginia, 3, 123.46f, 100.0f, 0.5f, 0.0f},
      {Build::kNewJersey, 3, 41.0f, 0.0f, 1.0f, 0.0f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.amount - c.prior);
    EXPECT_FLOAT_EQ(SurchargeChange(c.build, c.kind, c.amount, c.prior, c.termFactor), c.expected);
  }
}

SurchargeLine Line(int applies, int kind, int addFlag, int runMode, int lineCount) {
  SurchargeLine line;
  line.applies = applies;
  line.premiumA = 12000.0f;
  line.premiumB = 345.67f;
  line.rate = 0.01f;
  line.change = 7.0f;
  line.third = 99.0f;
  line.prior = 100.0f;
  line.added = 5.0f;
  line.termFactor = 0.5f;
  line.policyKind = kind;
  line.addFlag = addFlag;
  line.runMode = runMode;
  line.lineCount = lineCount;
  return line;
}

TEST(StateSurchargeTest, FillsLineZeroByTheRules) {
  const struct {
    const char* name;
    Build build;
    SurchargeLine in;
    std::string_view label;
    float amount, change;
    int lineCount;
  } kCases[] = {
      // 123.46; change (123.46 - 100) x 0.5 = 11.73, plus 5 added.
      {"applies with the add flag", Build::kWestVirginia, Line(1, 1, 1, 1, 0), kWestVirginiaText, 123.46f, 16.73f, 1},
      {"applies, lines already in use", Build::kWestVirginia, Line(1, 1, 0, 1, 4), kWestVirginiaText, 123.46f,
       11.73f, 4},
      // Not applying: amount 0, the change still counted, (0 - 100) x 0.5.
      {"does not apply", Build::kWestVirginia, Line(0, 2, 0, 1, 0), kWestVirginiaNotApplying, 0.0f, -50.0f, 0},
      {"run mode 3 keeps the change", Build::kWestVirginia, Line(1, 1, 1, 3, 0), kWestVirginiaText, 123.46f, 7.0f,
       1},
      {"full term: only the added amount", Build::kWestVirginia, Line(1, 3, 1, 0, 0), kWestVirginiaText, 123.46f,
       5.0f, 1},
      // 12,345.67 x 0.01 as whole dollars: 123; (123 - 100) x 0.5 = 11.5, 12.
      {"New Jersey", Build::kNewJersey, Line(1, 1, 0, 1, 0), kNewJerseyText, 123.0f, 12.0f, 1},
      {"New Jersey not applying", Build::kNewJersey, Line(2, 1, 0, 1, 0), kNewJerseyNotApplying, 0.0f, -50.0f, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SurchargeLine line = c.in;
    StateSurcharge(c.build, line);
    EXPECT_EQ(line.label, c.label);
    EXPECT_FLOAT_EQ(line.amount, c.amount);
    EXPECT_FLOAT_EQ(line.change, c.change);
    EXPECT_EQ(line.third, 0.0f);
    EXPECT_EQ(line.lineCount, c.lineCount);
  }
}

}  // namespace
}  // namespace glrate::rating::surcharge
