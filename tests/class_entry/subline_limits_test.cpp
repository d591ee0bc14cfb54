// The limit step's lookups and fills on the sample's block and tables.
#include "class_entry/subline_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_support.h"
#include "rating/build_rules.h"

namespace glrate::class_entry {
namespace {

class SublineLimitsTest : public EntryProgramTest {
 protected:
  void SetList(const std::vector<int>& amounts) {
    B().SetInt("amountList", {0}, static_cast<std::int16_t>(amounts.size()));
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      B().SetInt("amountList", {static_cast<int>(i) + 1}, static_cast<std::int16_t>(amounts[i]));
    }
  }
  std::vector<int> List() {
    std::vector<int> list;
    for (int i = 1; i <= B().Int("amountList", {0}); ++i) list.push_back(B().Int("amountList", {i}));
    return list;
  }
  void Limit(int s, int L, int p) {
    B().SetInt("sublineIndex", {}, static_cast<std::int16_t>(s));
    B().SetInt("limitNumber", {}, static_cast<std::int16_t>(L));
    B().SetInt("limitPart", {}, static_cast<std::int16_t>(p));
  }
};

TEST_F(SublineLimitsTest, FindAmountChoiceGivesTheFirstPositionOrTheOtherAmount) {
  // The sample's occurrence list (table 13, row 1): 100, 300, 500, 1,000.
  SetList({100, 300, 500, 1000, 300});
  struct Case {
    int amount, position, source;
  } cases[] = {{100, 1, 1}, {1000, 4, 1}, {300, 2, 1}, {750, 6, 2}, {0, 6, 2}};
  for (const Case& c : cases) {
    const AmountChoice choice = FindAmountChoice(B(), c.amount);
    EXPECT_EQ(choice.howSet, 2) << c.amount;
    EXPECT_EQ(choice.position, c.position) << c.amount;
    EXPECT_EQ(choice.source, c.source) << c.amount;
  }
}

TEST_F(SublineLimitsTest, LimitFactorsNeededBeyondTheStandardPairsOrForAnOtherAmount) {
  struct Case {
    int L, a, b;
    bool needed;
  } cases[] = {{0, 1, 5, true},  {0, 2, 7, true},  {0, 3, 8, true},  {1, 4, 10, true},
               {0, 1, 4, false}, {1, 2, 6, false}, {0, 3, 7, false}, {0, 4, 9, false},
               {0, 5, 12, false}};  // a position of 5 or more never asks
  for (const Case& c : cases) {
    for (int L = 0; L <= 1; ++L) {
      for (int w = 1; w <= 6; ++w) B().SetInt("limitChoiceWords", {2, L, w}, 0);
    }
    B().SetInt("limitChoiceWords", {2, c.L, 3}, static_cast<std::int16_t>(c.a));
    B().SetInt("limitChoiceWords", {2, c.L, 4}, static_cast<std::int16_t>(c.b));
    EXPECT_EQ(LimitFactorsNeeded(B(), 2), c.needed) << c.L << " " << c.a << " " << c.b;
  }
  // A standard pair with the second part typed: source word 6 is 2.
  B().SetInt("limitChoiceWords", {2, 0, 3}, 1);
  B().SetInt("limitChoiceWords", {2, 0, 4}, 1);
  EXPECT_FALSE(LimitFactorsNeeded(B(), 2));
  B().SetInt("limitChoiceWords", {2, 1, 6}, 2);
  EXPECT_TRUE(LimitFactorsNeeded(B(), 2));
  EXPECT_FALSE(LimitFactorsNeeded(B(), 0));  // another subline's words
}

TEST_F(SublineLimitsTest, BuildAmountChoicesRightJustifiesToTheLastAmountAndOffersTheOtherAmount) {
  // The aggregates of list 13 in thousands; the last, $2,000,000, is 10
  // characters wide.
  SetList({200, 300, 500, 600, 1000, 2000});
  B().SetInt("amountUnit", {}, 1000);
  BuildAmountChoices(B());
  const char* expected[] = {"  $200,000", "  $300,000", "  $500,000", "  $600,000", "$1,000,000", "$2,000,000"};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(B().Text("fieldStrings", {i}), expected[i - 1]) << i;
  EXPECT_EQ(B().Text("fieldStrings", {7}), "Other Amount");  // substitution 52 of the sample
  // The deductibles of table 7 in tens of dollars, $250 to $5,000.
  SetList({25, 50, 100, 250, 500});
  B().SetInt("amountUnit", {}, 10);
  BuildAmountChoices(B());
  EXPECT_EQ(B().Text("fieldStrings", {1}), "  $250");
  EXPECT_EQ(B().Text("fieldStrings", {3}), "$1,000");
  EXPECT_EQ(B().Text("fieldStrings", {6}), "Other Amount");
}

TEST_F(SublineLimitsTest, StoreLimitWordsWritesHowSetPositionAndSourceOfThePart) {
  // Part p's words are p, p + 2 and p + 4 of (s, L).
  Limit(1, 1, 2);
  StoreLimitWords(B(), {2, 7, 2});
  EXPECT_EQ(B().Int("limitChoiceWords", {1, 1, 2}), 2);
  EXPECT_EQ(B().Int("limitChoiceWords", {1, 1, 4}), 7);
  EXPECT_EQ(B().Int("limitChoiceWords", {1, 1, 6}), 2);
  EXPECT_EQ(B().Int("limitChoiceWords", {1, 1, 1}), 0);
  EXPECT_EQ(B().Int("limitChoiceWords", {1, 0, 4}), 0);
  EXPECT_EQ(B().Int("limitChoiceWords", {1, 1, 0}), 13);  // the list's table stays
  Limit(0, 0, 1);
  StoreLimitWords(B(), {1, 4, 1});
  EXPECT_EQ(B().Int("limitChoiceWords", {0, 0, 1}), 1);
  EXPECT_EQ(B().Int("limitChoiceWords", {0, 0, 3}), 4);
  EXPECT_EQ(B().Int("limitChoiceWords", {0, 0, 5}), 1);
  EXPECT_EQ(B().Int("limitChoiceWords", {0, 0, 2}), 0);
}

TEST_F(SublineLimitsTest, FillOptionIndexTableTakesTheDeductibleTableOrInEdition17TheLimitList) {
  // Table 7: directory count 4, so 5 rows, column 0 the amounts in tens.
  B().SetInt("sublineIndex", {}, 0);
  B().SetInt("deductibleWords", {0, 0}, 7);
  FillOptionIndexTable(B(), rating::kCe18cw);
  EXPECT_EQ(List(), (std::vector<int>{25, 50, 100, 250, 500}));
  // Edition 17: the limit list of (s, L, p), table 13, row 1 for part 1 and
  // row 0 for part 2, the count in column 0.
  UseBuild("ce17cw");
  Limit(1, 0, 1);
  FillOptionIndexTable(B(), rating::kCe17cw);
  EXPECT_EQ(List(), (std::vector<int>{100, 300, 500, 1000}));
  Limit(1, 1, 2);
  FillOptionIndexTable(B(), rating::kCe17cw);
  EXPECT_EQ(List(), (std::vector<int>{200, 300, 500, 600, 1000, 2000}));
}

}  // namespace
}  // namespace glrate::class_entry
