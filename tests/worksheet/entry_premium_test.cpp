#include "worksheet/entry_premium.h"

#include <gtest/gtest.h>

#include <vector>

#include "worksheet/worksheet_fixture.h"

namespace glrate::worksheet {
namespace {

// Rows 0..17 of a column whose factors are all 1 but the ones given: the
// base rate (row 0), the exclusion (2), the deductible (5) and the rows the
// chain computes 0, and the exposure (12).
std::vector<float> Chain(float base, float exposure) {
  return {base, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 0, exposure, 1, 0, 1, 0, 0};
}

class EntryPremiumTest : public ::testing::Test, public test::InMemoryBlock {
 protected:
  void SetUp() override {
    Entry(0, 1, 1);
    block.SetInt("policyKind", {}, 3);
    block.SetInt("entryWords", {0, 10}, 1);  // premium base code 1: no divisor
    Column(0, Chain(1, 1));
    Column(1, Chain(1, 1));
  }
};

TEST_F(EntryPremiumTest, ThePremiumOfPerTenUnitsIsRoundedToWholeDollars) {
  // Code 3 divides by 10. r = |2.5| x |1| - 0 = 2.5; x 1 x (1 - 0) = 2.5;
  // row 9 = Round3 (1 x 1 x 1 x 2.5) = 2.5; row 11 = Round3 (2.5 x 1) =
  // 2.5; row 14 = RoundWholeAbs (2.5 x 1001 x 1 / 10 = 250.25) = 250; row 16
  // = RoundMinOne (250 x 1) = 250; row 17 = 0.
  block.SetInt("entryWords", {0, 10}, 3);
  Column(0, Chain(2.5f, 1001));
  block.SetReal("FactorMatrix", {0, 0, 17}, 9.0f);
  // The minimum: rate 100, no divisor: 100 all through.
  Column(1, Chain(100, 1));
  ComputeEntryPremium(ctx);
  EXPECT_FLOAT_EQ(F(9, 0), 2.5f);
  EXPECT_FLOAT_EQ(F(11, 0), 2.5f);
  EXPECT_EQ(F(14, 0), 250.0f);
  EXPECT_EQ(F(16, 0), 250.0f);
  EXPECT_EQ(F(17, 0), 0.0f);
  EXPECT_EQ(F(16, 1), 100.0f);
  // The subline premium and minimum, with the entry that carries it.
  EXPECT_EQ(block.Real("totals", {0}), 250.0f);
  EXPECT_EQ(block.Real("totals", {1}), 100.0f);
  EXPECT_EQ(block.Real("totals", {17}), 100.0f);
  EXPECT_EQ(block.Int("sublineResultWords", {0, 7}), 1);
  EXPECT_EQ(block.Int("entryWords", {0, 11}), 2);  // an exposure
}

TEST_F(EntryPremiumTest, NoPremiumIsBelowOne) {
  // Row 14 = RoundWholeAbs (1 x 1 x 1) = 1; row 16 = RoundMinOne (1 x the
  // policy modifier): 0.3, 0.4999 and 0.5 give 1, 1.5 gives INT (2.0001) = 2.
  const struct {
    float modifier;
    float premium;
  } cases[] = {{0.3f, 1}, {0.4999f, 1}, {0.5f, 1}, {1.5f, 2}, {2.4999f, 3}};
  for (const auto& c : cases) {
    block.SetReal("FactorMatrix", {0, 0, 15}, c.modifier);
    ComputeColumnPremiums(ctx);
    EXPECT_EQ(F(16, 0), c.premium) << c.modifier;
  }
}

TEST_F(EntryPremiumTest, AnEnteredBaseRateCountsByItsMagnitude) {
  // |-2.5| = 2.5: the same 250 as the entered rate's magnitude.
  block.SetInt("entryWords", {0, 10}, 3);
  Column(0, Chain(-2.5f, 1001));
  ComputeColumnPremiums(ctx);
  EXPECT_EQ(F(16, 0), 250.0f);
}

TEST_F(EntryPremiumTest, AnExclusionOrDeductibleAboveWhatItReducesLeavesNothingToCharge) {
  // Code 5 (per 1000), exposure 1000. An exclusion of 3 on a rate of 1:
  // |1| x |1| - |3| = -2 is floored at 0, row 9 = 0, row 14 = 0 and the
  // premium RoundMinOne (0) = 1 (without the floor RoundWholeAbs (-2 x 1000
  // / 1000) would make it 2). A deductible factor 0.8 above a limits factor
  // 0.5 likewise: 0.5 - 0.8 floored at 0.
  block.SetInt("entryWords", {0, 10}, 5);
  Column(0, Chain(1, 1000));
  block.SetReal("FactorMatrix", {0, 0, 2}, 3.0f);
  ComputeColumnPremiums(ctx);
  EXPECT_EQ(F(9, 0), 0.0f);
  EXPECT_EQ(F(14, 0), 0.0f);
  EXPECT_EQ(F(16, 0), 1.0f);
  Column(0, Chain(4, 1000));
  block.SetReal("FactorMatrix", {0, 0, 4}, 0.5f);
  block.SetReal("FactorMatrix", {0, 0, 5}, 0.8f);
  ComputeColumnPremiums(ctx);
  EXPECT_EQ(F(9, 0), 0.0f);
  EXPECT_EQ(F(16, 0), 1.0f);
  // A deductible below the limits factor still reduces: 4 x (1.25 - 0.25)
  // = 4 -> 4 x 1000 / 1000 = 4.
  block.SetReal("FactorMatrix", {0, 0, 4}, 1.25f);
  block.SetReal("FactorMatrix", {0, 0, 5}, 0.25f);
  ComputeColumnPremiums(ctx);
  EXPECT_EQ(F(16, 0), 4.0f);
}

TEST_F(EntryPremiumTest, AnEntryWithoutExposureHasNoPremiumAndKeepsItsMinimumUnlessTheCallerSaysSo) {
  // Exposure 0: row 16 = RoundMinOne (0) = 1, then PickOverride (1, 0) = 0;
  // the minimum column's own exposure row is 1, so its 100 stays unless
  // zeroMinimumWithoutExposure is 2.
  Column(0, Chain(2, 0));
  Column(1, Chain(100, 1));
  for (int zero : {0, 2}) {
    block.SetInt("zeroMinimumWithoutExposure", {}, static_cast<std::int16_t>(zero));
    block.SetReal("totals", {0}, 0.0f);
    block.SetReal("totals", {1}, 0.0f);
    ComputeEntryPremium(ctx);
    EXPECT_EQ(block.Int("entryWords", {0, 11}), 1);
    EXPECT_EQ(F(16, 0), 0.0f);
    EXPECT_EQ(F(16, 1), zero == 2 ? 0.0f : 100.0f) << zero;
    EXPECT_EQ(block.Real("totals", {1}), zero == 2 ? 0.0f : 100.0f) << zero;
  }
}

TEST_F(EntryPremiumTest, TheFirstOfTwoEqualMinimumsCarriesTheSublineAndOverrideThreeChargesNone) {
  // Entries 1 and 2 on subline 1 with minimums 100 and 100: the second is
  // not strictly larger, so entry 1 keeps (1, 7); a third of 120 takes it.
  Column(1, Chain(100, 1));
  for (int e : {1, 2}) {
    Entry(1, e, 1);
    ComputeEntryPremium(ctx);
  }
  EXPECT_EQ(block.Int("sublineResultWords", {1, 7}), 1);
  EXPECT_EQ(block.Real("totals", {5}), 100.0f);
  EXPECT_EQ(block.Real("totals", {18}), 100.0f);
  EXPECT_EQ(block.Real("totals", {4}), 2.0f);  // two premiums of 1
  Column(1, Chain(120, 1));
  Entry(1, 3, 1);
  ComputeEntryPremium(ctx);
  EXPECT_EQ(block.Int("sublineResultWords", {1, 7}), 3);
  EXPECT_EQ(block.Real("totals", {5}), 120.0f);
  // The subline's minimum override word 3: the minimum is 0 and no entry
  // carries it, whatever the entries' minimums.
  block.SetInt("sublineResultWords", {1, 2}, 3);
  Column(1, Chain(150, 1));
  Entry(1, 4, 1);
  ComputeEntryPremium(ctx);
  EXPECT_EQ(block.Real("totals", {5}), 0.0f);
  EXPECT_EQ(block.Int("sublineResultWords", {1, 7}), 0);
  EXPECT_EQ(block.Real("totals", {18}), 150.0f);
}

TEST_F(EntryPremiumTest, ASpecialCombinedMinimumIsACandidateOfItsOwn) {
  // Minimum kind 1 on subline 1: row 16 = RoundWholeAbs (0.3) = 0 (no
  // premium of at least 1), and the candidate goes to totals (21) with the
  // entry in (1, 6), not to the subline minimum.
  Entry(1, 5, 1);
  block.SetInt("entryWords", {0, 22}, 1);
  Column(1, Chain(0.3f, 1));
  ComputeEntryPremium(ctx);
  EXPECT_EQ(F(16, 1), 0.0f);
  Column(1, Chain(75, 1));
  ComputeEntryPremium(ctx);
  EXPECT_EQ(block.Real("totals", {21}), 75.0f);
  EXPECT_EQ(block.Int("sublineResultWords", {1, 6}), 5);
  EXPECT_EQ(block.Real("totals", {5}), 0.0f);
  EXPECT_EQ(block.Int("sublineResultWords", {1, 7}), 0);
}

TEST_F(EntryPremiumTest, AnEnteredMinimumRateThatStep13ReplacedComesBack) {
  // Word 9 = 2 and the rate stored before the steps 40 > 0: row 0 of
  // column 1 becomes 40 again and the minimum is 40.
  block.SetInt("entryWords", {0, 9}, 2);
  Column(1, Chain(100, 1));
  ComputeMinimumColumnPremium(ctx, 40.0f);
  EXPECT_EQ(F(0, 1), 40.0f);
  EXPECT_EQ(F(16, 1), 40.0f);
}

TEST_F(EntryPremiumTest, ARemovedEntryIsPricedOnlyOnACancellation) {
  Entry(0, 1, 6);
  Column(0, Chain(3, 1));
  ComputeEntryPremium(ctx);
  EXPECT_EQ(F(16, 0), 0.0f);
  EXPECT_EQ(block.Real("totals", {0}), 0.0f);
  block.SetInt("policyKind", {}, 4);
  ComputeEntryPremium(ctx);
  EXPECT_EQ(F(16, 0), 3.0f);
  EXPECT_EQ(block.Real("totals", {0}), 3.0f);
  // No entry at all: nothing is computed or added.
  Entry(0, 1, 0);
  Column(0, Chain(5, 1));
  ComputeEntryPremium(ctx);
  EXPECT_EQ(F(16, 0), 0.0f);
  EXPECT_EQ(block.Real("totals", {0}), 3.0f);
}

TEST_F(EntryPremiumTest, TheSecondColumnCountsOnProtectiveWithItsOwnExposure) {
  // Subline 2 with the second rate set: column 2's premium 7 x 1 = 7 joins
  // totals (8) beside column 0's 2; without exposure in column 2 it is 0.
  Entry(2, 1, 1);
  block.SetInt("secondColumnFlag", {}, 1);
  Column(0, Chain(2, 1));
  Column(2, Chain(7, 1));
  ComputeEntryPremium(ctx);
  EXPECT_EQ(F(16, 2), 7.0f);
  EXPECT_EQ(block.Real("totals", {8}), 9.0f);
  block.SetReal("FactorMatrix", {0, 2, 12}, 0.0f);
  ComputeEntryPremium(ctx);
  EXPECT_EQ(F(16, 2), 0.0f);
  EXPECT_EQ(block.Real("totals", {8}), 11.0f);
}

TEST(EntryPremiumQzTest, TheOlderNewJerseyBuildKeepsTheRateRowUnrounded) {
  // Rate 0.1234, policy factor 10, exposure 1000 (code 1). Row 9: 0.1234
  // (QZ) or Round3 = 0.123; row 11 = Round3 (1.234) = 1.234 or Round3 (1.23)
  // = 1.23; row 14: 1234 or 1230.
  for (const rating::BuildRules* rules : {&rating::kWs17qz, &rating::kWs18cw}) {
    test::InMemoryBlock b(*rules);
    b.Entry(0, 1, 1);
    b.block.SetInt("entryWords", {0, 10}, 1);
    b.Column(0, Chain(0.1234f, 1000));
    b.block.SetReal("FactorMatrix", {0, 0, 10}, 10.0f);
    ComputeColumnPremiums(b.ctx);
    const bool qz = rules == &rating::kWs17qz;
    EXPECT_FLOAT_EQ(b.F(9, 0), qz ? 0.1234f : 0.123f) << rules->ProgramName;
    EXPECT_EQ(b.F(16, 0), qz ? 1234.0f : 1230.0f) << rules->ProgramName;
  }
}

}  // namespace
}  // namespace glrate::worksheet
