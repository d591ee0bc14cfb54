#include "worksheet/limit_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_support.h"
#include "worksheet/worksheet_fixture.h"

namespace glrate::worksheet {
namespace {

// The caller's tables of these tests:
//  13, the limit list: row 0 (part 2, aggregates) n = 2: 200, 500; row 1
//      (part 1, each occurrence) n = 2: 100, 300 (thousands).
//  1..3, the limit factors of limit tables 1..3 on sublines 0 and 2, at
//      row 2 x (part-2 position), column (part-1 position) - 1, factor x 100;
//      row + 1 of table 1 the code word; column 0 also the limit code row.
//  14, the limits kind 2 combination: band 0 A 60, B 40, C 5; band 1 A 100,
//      B 0, C 0; bands 2..4 A 0, B 0, C 0.
//  7, the deductibles of kind 2 on subline 0: count 2 (rows 0..2), each
//      [amount / 10, code, f1, f2, f3 x 1000].
class LimitTablesTest : public ::testing::Test, public test::InMemoryBlock {
 protected:
  void SetUp() override {
    PlaceTable(13, 40, 0, {{2, 200, 500}, {2, 100, 300}});
    const int base[] = {0, 50, 60, 70};
    for (int t = 1; t <= 3; ++t) {
      const int k = 10 * t;  // 10, 20, 30
      PlaceTable(t, base[t], 0,
                 {{0, 0}, {0, 0}, {100 + k, 105 + k}, {3, 4}, {1 + k / 10 + 10, 115 + k}, {7, 8}});
    }
    PlaceTable(14, 80, 0, {{60, 40, 5}, {100, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    PlaceTable(7, 90, 0, {{25, 1, 900, 920, 940}, {50, 2, 850, 870, 890}, {100, 3, 800, 820, 840}}, 2);
    for (int b = 0; b <= 2; ++b) block.SetInt("limitChoiceWords", {b, 0, 0}, 13);
    for (int b = 0; b <= 2; ++b) block.SetInt("limitChoiceWords", {b, 1, 0}, 13);
    block.SetInt("policyWords", {0}, 1);
    block.SetInt("policyWords", {12}, 1);
    // Limit 0 of sublines 0 and 2: 300 each occurrence, 500 aggregate.
    block.SetInt("policyWords", {13}, 300);
    block.SetInt("policyWords", {14}, 500);
  }
  float Kind1(int b, int i) { return block.Real("limitFactorsKind1", {b, i}); }
  int Choice(int b, int L, int w) { return block.Int("limitChoiceWords", {b, L, w}); }
  int CodeRow(int t) { return block.Int("sublineResultWords", {3, t - 1}); }
};

TEST_F(LimitTablesTest, BothListedPartsSelectTheFactorsTheCodeWordAndTheCodeRows) {
  // 500 is aggregate position 2, 300 occurrence position 2: r = 4, c = 1.
  // Tables 1..3 at (4, 1): 125, 135, 145 -> 1.25, 1.35, 1.45; the code word
  // from table 1 at (5, 1): 8. The code rows: column 0 of row 4: 12, 13, 14.
  // Stored factors: -1.30 entered survives (lock 0, differs from 1.25); 0.9
  // is computed and replaced by 1.35; -1.45 equals the new 1.45 and is
  // dropped.
  block.SetReal("limitFactorsKind1", {0, 0}, -1.30f);
  block.SetReal("limitFactorsKind1", {0, 1}, 0.9f);
  block.SetReal("limitFactorsKind1", {0, 2}, -1.45f);
  LoadLimitFactorTables(ctx);
  EXPECT_FLOAT_EQ(Kind1(0, 0), -1.30f);
  EXPECT_FLOAT_EQ(Kind1(0, 1), 1.35f);
  EXPECT_FLOAT_EQ(Kind1(0, 2), 1.45f);
  // Words 1..6: how set 2, positions 2 and 2, found 1 and 1; word 8 = 8.
  EXPECT_EQ(Choice(0, 0, 1), 2);
  EXPECT_EQ(Choice(0, 0, 2), 2);
  EXPECT_EQ(Choice(0, 0, 3), 2);
  EXPECT_EQ(Choice(0, 0, 4), 2);
  EXPECT_EQ(Choice(0, 0, 5), 1);
  EXPECT_EQ(Choice(0, 0, 6), 1);
  EXPECT_EQ(Choice(0, 0, 8), 8);
  EXPECT_EQ(CodeRow(1), 12);
  EXPECT_EQ(CodeRow(2), 13);
  EXPECT_EQ(CodeRow(3), 14);
  // With the lock set the table's value replaces the entered one.
  block.SetInt("OverrideLock", {}, 1);
  LoadLimitFactorTables(ctx);
  EXPECT_FLOAT_EQ(Kind1(0, 0), 1.25f);
}

TEST_F(LimitTablesTest, ALimitNotListedStoresNoFactorAndTakesTheThresholdRow) {
  // Aggregate 150 is not in the list (n = 2): position 3, flag 2. No
  // factors; the first threshold above 150 is 200: row 4 gives 12, 13, 14.
  block.SetInt("policyWords", {14}, 150);
  block.SetReal("limitFactorsKind1", {0, 0}, 2.5f);
  LoadLimitFactorTables(ctx);
  EXPECT_EQ(Choice(0, 0, 4), 3);
  EXPECT_EQ(Choice(0, 0, 6), 2);
  EXPECT_EQ(Choice(0, 0, 5), 1);
  EXPECT_FLOAT_EQ(Kind1(0, 0), 2.5f);
  EXPECT_EQ(CodeRow(1), 12);
  // Aggregate 400: no threshold above it, and 2 x 3 = 6 is below 10:
  // nothing is stored.
  for (int t = 1; t <= 3; ++t) block.SetInt("sublineResultWords", {3, t - 1}, -7);
  block.SetInt("policyWords", {14}, 400);
  LoadLimitFactorTables(ctx);
  EXPECT_EQ(CodeRow(1), -7);
  EXPECT_EQ(CodeRow(3), -7);
}

TEST_F(LimitTablesTest, ASublineNotInUseKeepsEverythingButWordsOneToSix) {
  for (int status : {0, 6, 7}) {
    block.SetInt("policyWords", {0}, static_cast<std::int16_t>(status));
    for (int w = 1; w <= 8; ++w) block.SetInt("limitChoiceWords", {0, 0, w}, 9);
    block.SetReal("limitFactorsKind1", {0, 1}, 3.0f);
    LoadLimitFactorTables(ctx);
    for (int w = 1; w <= 6; ++w) EXPECT_EQ(Choice(0, 0, w), 0) << status << " " << w;
    EXPECT_EQ(Choice(0, 0, 7), 9);
    EXPECT_EQ(Choice(0, 0, 8), 9);
    EXPECT_FLOAT_EQ(Kind1(0, 1), 3.0f);
  }
}

TEST_F(LimitTablesTest, LimitsKindTwoCombinesBothLimitsByBand) {
  // Limit 1: 100 each occurrence (position 1), 200 aggregate (position 1):
  // r = 2, c = 0: tables 1..3 at (2, 0): 110, 120, 130 -> 1.1, 1.2, 1.3; its
  // code word from (3, 0): 3. Limit 0 as above: 1.25, 1.35, 1.45.
  // Band 0: Round3 (60 x 1.25 / 100 + 40 x 1.1 / 100) + 5 / 100 = 1.19 + 0.05
  // = 1.24; 0.81 + 0.48 = 1.29 + 0.05 = 1.34; 0.87 + 0.52 = 1.39 + 0.05 = 1.44.
  // Band 1: A 100: limit 0's factors themselves. Band 2: 0 (A = B = C = 0).
  // The code rows are limit 1's: column 0 of row 2, 110, 120, 130, over
  // limit 0's.
  block.SetInt("policyWords", {12}, 2);
  block.SetInt("policyWords", {15}, 100);
  block.SetInt("policyWords", {16}, 200);
  LoadLimitFactorTables(ctx);
  const float band0[] = {1.24f, 1.34f, 1.44f};
  const float band1[] = {1.25f, 1.35f, 1.45f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(block.Real("limitFactorsKind2", {0, i, 0}), band0[i]) << i;
    EXPECT_FLOAT_EQ(block.Real("limitFactorsKind2", {0, i, 1}), band1[i]) << i;
    EXPECT_FLOAT_EQ(block.Real("limitFactorsKind2", {0, i, 2}), 0.0f) << i;
  }
  EXPECT_EQ(Choice(0, 1, 8), 3);
  EXPECT_EQ(Choice(0, 0, 8), 8);
  EXPECT_EQ(CodeRow(1), 110);
  EXPECT_EQ(CodeRow(3), 130);
  // Kind 2 leaves the kind-1 factors alone.
  EXPECT_FLOAT_EQ(Kind1(0, 0), 0.0f);
}

TEST_F(LimitTablesTest, APositionOrTableOutsideTheTablesIsErrorNine) {
  // An aggregate list of 28 amounts with 500 at position 28: r = 56, and
  // table 1's row 56 is factorTables (50 + 56), past its last row 100. The
  // refresh is abandoned with error 9 (for the trap), never a stray read.
  std::vector<int> aggregates(29, 0);
  aggregates[0] = 28;
  aggregates[28] = 500;
  PlaceTable(13, 40, 0, {aggregates, {2, 100, 300}});
  EXPECT_EQ(test_support::ErrorOf([&] { LoadLimitFactorTables(ctx); }), 9);
  // A list table id that the map does not hold.
  PlaceTable(13, 40, 0, {{2, 200, 500}, {2, 100, 300}});
  EXPECT_EQ(test_support::ErrorOf([&] { LoadLimitFactorTables(ctx); }), 0);
  block.SetInt("limitChoiceWords", {0, 0, 0}, 40);
  EXPECT_EQ(test_support::ErrorOf([&] { LoadLimitFactorTables(ctx); }), 9);
}

class DeductibleTablesTest : public LimitTablesTest {
 protected:
  void SetUp() override {
    LimitTablesTest::SetUp();
    block.SetInt("deductibleKind", {0}, 2);     // table 2 + 5 = 7
    block.SetInt("deductibleWords", {0, 7}, 1);  // in force
    block.SetInt("deductibleWords", {0, 5}, 50); // $500
    block.SetInt("deductibleWords", {0, 4}, 2);
  }
  float Factor(int f) { return block.Real("deductibleFactors", {0, f}); }
  int Word(int b, int w) { return block.Int("deductibleWords", {b, w}); }
};

TEST_F(DeductibleTablesTest, AListedAmountRefreshesTheFactorsAndTheCodeWord) {
  // 50 is row 1 of table 7 (rows 0..2, count 2 + 1): position 2, found;
  // factors 850, 870, 890 / 1000; word 6 = 2; word 0 the table id 7.
  LoadDeductibleFactorTables(ctx);
  EXPECT_EQ(Word(0, 0), 7);
  EXPECT_EQ(Word(0, 2), 2);
  EXPECT_EQ(Word(0, 3), 1);
  EXPECT_FLOAT_EQ(Factor(0), 0.85f);
  EXPECT_FLOAT_EQ(Factor(1), 0.87f);
  EXPECT_FLOAT_EQ(Factor(2), 0.89f);
  EXPECT_EQ(Word(0, 6), 2);
}

TEST_F(DeductibleTablesTest, AnEnteredFactorGivesWayOnlyToTheLockWhileAPolicyChangeIsPending) {
  // -0.80 entered differs from 0.85: kept unless the lock is 1 and
  // policyChangeWord is not 0 (without a pending change the lock counts as 0).
  const struct {
    int lock;
    int change;
    float kept;
  } cases[] = {{0, 0, -0.80f}, {1, 0, -0.80f}, {0, 4, -0.80f}, {1, 4, 0.85f}};
  for (const auto& c : cases) {
    block.SetReal("deductibleFactors", {0, 0}, -0.80f);
    block.SetInt("OverrideLock", {}, static_cast<std::int16_t>(c.lock));
    block.SetInt("stepWords", {40}, static_cast<std::int16_t>(c.change));
    LoadDeductibleFactorTables(ctx);
    EXPECT_FLOAT_EQ(Factor(0), c.kept) << c.lock << " " << c.change;
    EXPECT_EQ(block.Int("OverrideLock"), c.lock);
  }
}

TEST_F(DeductibleTablesTest, AMissingAmountKeepsTheFactorsAndBasisOneKeepsThemToo) {
  block.SetReal("deductibleFactors", {0, 1}, 0.5f);
  block.SetInt("deductibleWords", {0, 5}, 70);  // not in the table: position 4
  LoadDeductibleFactorTables(ctx);
  EXPECT_EQ(Word(0, 2), 4);
  EXPECT_EQ(Word(0, 3), 2);
  EXPECT_FLOAT_EQ(Factor(1), 0.5f);
  // Basis 1: found, word 6 refreshed, the factors not.
  block.SetInt("deductibleWords", {0, 5}, 100);
  block.SetInt("deductibleWords", {0, 4}, 1);
  LoadDeductibleFactorTables(ctx);
  EXPECT_FLOAT_EQ(Factor(1), 0.5f);
  EXPECT_EQ(Word(0, 6), 3);
}

TEST_F(DeductibleTablesTest, ProtectiveAndADeductibleNotInForceAreNotRefreshed) {
  // Subline 2 is never touched; subline 0 of kind 1 (none) or change code 0
  // only has words 0..3 cleared.
  for (int w = 0; w <= 6; ++w) block.SetInt("deductibleWords", {2, w}, 9);
  block.SetInt("deductibleKind", {2}, 2);
  block.SetInt("deductibleWords", {2, 7}, 1);
  block.SetInt("deductibleWords", {0, 7}, 0);
  block.SetInt("deductibleWords", {0, 6}, 5);
  LoadDeductibleFactorTables(ctx);
  for (int w = 0; w <= 6; ++w) EXPECT_EQ(Word(2, w), 9) << w;
  EXPECT_EQ(Word(0, 0), 0);
  EXPECT_EQ(Word(0, 6), 5);
  EXPECT_FLOAT_EQ(Factor(0), 0.0f);
}

}  // namespace
}  // namespace glrate::worksheet
