// The rating steps and their application, on the sample's block and its
// class-rate, classification and multiplier files (glrate-sample lays them
// out once), with the current entry in slot 0 filled by each test.
//
// What the sample gives the tests (suite/sample): territories 001..004 with
// rate groups 1, 2, 2, 3; occurrence loss costs of class 10010: 0.280 (group
// 1) and products 0.158; multipliers of territory 001, group 0: premises
// occurrence 1.350, products occurrence 1.300; its increased-limits
// multipliers 1.000; territory 004's 1.050 (premises) and 1.030 (products);
// the protective class 16291: occurrence 4.096. Class 99999 is in no file.
#include "worksheet/rating_steps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handover/image.h"
#include "platform/channels.h"
#include "platform/mbf.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/loss_cost_multiplier.h"
#include "suite/suite_file.h"
#include "support/session.h"
#include "support/test_support.h"
#include "worksheet/class_lookup.h"
#include "worksheet/step_factor.h"
#include "worksheet/worksheet_fixture.h"

namespace glrate::worksheet {
namespace {

namespace fs = std::filesystem;

class SampleRatingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("glrate-ws-steps-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    ASSERT_EQ(test_support::LayOutSample(GLRATE_SAMPLE_EXECUTABLE, dir_), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  void SetUp() override { Start(rating::kWs18la); }

  void Start(const rating::BuildRules& rules) {
    ctx_.reset();
    multipliers_.reset();
    channels_ = std::make_unique<platform::Channels>();
    const suite::SuiteFile suite = suite::SuiteFile::Read((dir_ / "suite.toml").string());
    block_ = std::make_unique<handover::Image>(suite.Block());
    channels_->OpenRandom(platform::kMultiplierChannel, suite.MultiplierFile(), rating::kMultiplierRecordLength,
                          platform::Access::kReadOnly);
    multipliers_ = std::make_unique<rating::MultiplierFile>(*channels_, platform::kMultiplierChannel);
    B().SetInt("firstMultiplierRecord", {}, static_cast<std::int16_t>(multipliers_->ReadHeader(1).firstRecord));
    ctx_ = std::make_unique<RatingContext>(B(), *channels_, rules);
    ctx_->multipliers = multipliers_.get();
    ctx_->MultiplierNotFound = [this](int territory) { notFound_.push_back(territory); };
    B().SetInt("returnPremiumMode", {}, 0);
    Entry(0, 10010, 1);
  }

  handover::Image& B() { return *block_; }
  RatingContext& Ctx() { return *ctx_; }

  // Slot 0 holds entry 1 on subline b: class code, territory choice (the
  // sample's territory numbers are the choices), the class found.
  void Entry(int b, float code, int territory) {
    B().SetInt("entryIndex", {}, 0);
    B().SetInt("sublineIndex", {}, static_cast<std::int16_t>(b));
    B().SetInt("policyWords", {21}, 1);
    Word(0, 1);
    Word(1, b);
    B().SetReal("entryReals", {0, 0}, code);
    B().SetReal("workingReals", {0}, code);
    B().SetInt("workingWords", {4}, static_cast<std::int16_t>(territory));
    Word(4, territory);
    Word(5, territory);
    Word(6, 1);
    Word(8, 1);
    Word(9, 1);
    Word(16, 1);
    Word(17, 1);
    // The working set as the pass loads it from the slot.
    for (int k : {6, 8, 9, 16, 17}) B().SetInt("workingWords", {k}, 1);
  }
  void Word(int k, int v) { B().SetInt("entryWords", {0, k}, static_cast<std::int16_t>(v)); }
  float F(int r, int c) { return B().Real("FactorMatrix", {0, c, r}); }
  void SetF(int r, int c, float v) { B().SetReal("FactorMatrix", {0, c, r}, v); }
  float L(int k, int c) { return B().Real("LossCostMatrix", {0, c, k, 0}); }
  float M(int k, int c) { return B().Real("LossCostMatrix", {0, c, k, 1}); }
  void SetL(int k, int c, float v) { B().SetReal("LossCostMatrix", {0, c, k, 0}, v); }
  void SetM(int k, int c, float v) { B().SetReal("LossCostMatrix", {0, c, k, 1}, v); }
  void Step(int n) {
    RatingStepTable(Ctx(), n);
    ApplyStepFactor(Ctx());
  }

  static fs::path dir_;
  std::unique_ptr<platform::Channels> channels_;
  std::unique_ptr<handover::Image> block_;
  std::unique_ptr<rating::MultiplierFile> multipliers_;
  std::unique_ptr<RatingContext> ctx_;
  std::vector<int> notFound_;
};

fs::path SampleRatingTest::dir_;

TEST_F(SampleRatingTest, TheBaseRateIsTheClassRateTimesTheTerritorysMultiplier) {
  // Group 1 of territory 001: 0.280; column 16 (code 10010 exceeds no
  // threshold, occurrence, premises): 1.350. 0.28 x 1.35 = 0.378, above 0.249
  // and not above 9.99: two decimals, 0.38. L (1, 0) = 0.28, M (1, 0) = 1.35.
  // Column 2 follows column 0 (the sample's second rate set is on).
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 0), 0.38f);
  EXPECT_FLOAT_EQ(L(1, 0), 0.28f);
  EXPECT_FLOAT_EQ(M(1, 0), 1.35f);
  EXPECT_FLOAT_EQ(F(0, 2), 0.38f);
  EXPECT_EQ(B().Int("entryWords", {0, 8}), 1);
  EXPECT_TRUE(notFound_.empty());
  // Without multipliers the loss cost is the rate, and L and M become 0.
  B().SetInt("multiplierInUse", {}, 0);
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 0), 0.28f);
  EXPECT_EQ(L(1, 0), 0.0f);
  EXPECT_EQ(M(1, 0), 0.0f);
}

TEST_F(SampleRatingTest, EnteredLossCostsAndMultipliersTakePartInTheProduct) {
  // An entered multiplier -1.40 survives PickOverride (-1.40, 1.35, 0):
  // 0.28 x -1.40 = -0.392 -> by its magnitude two decimals, -0.39. An
  // entered loss cost -0.30 over the class rate 0.28: -0.30 x 1.35 = -0.405
  // -> -0.41.
  SetM(1, 0, -1.40f);
  Step(1);
  EXPECT_FLOAT_EQ(M(1, 0), -1.40f);
  EXPECT_FLOAT_EQ(F(0, 0), -0.39f);
  SetM(1, 0, 0.0f);
  SetF(0, 0, 0.0f);
  SetL(1, 0, -0.30f);
  Step(1);
  EXPECT_FLOAT_EQ(L(1, 0), -0.30f);
  EXPECT_FLOAT_EQ(F(0, 0), -0.41f);
}

TEST_F(SampleRatingTest, AFailedLookupNeverMultipliesTheStoredRateAgain) {
  // The entry's stored words say found (6 = 1, 8 = 1), but its class is no
  // longer in the file (99999, group 4: multiplier 1.410 at 16 + 4 x 24).
  // The working base rate holds the stored, already multiplied 0.39. The
  // fresh status 2 decides: the factor is the loss cost L (1, 0) = 0.28
  // (multipliers on), 0.28 x 1.41 = 0.3948 -> 0.39 again, not 0.39 x 1.41
  // = 0.5499 -> 0.55.
  Entry(0, 99999, 1);
  SetF(0, 0, 0.39f);
  B().SetReal("workingReals", {10}, 0.39f);
  SetL(1, 0, 0.28f);
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 0), 0.39f);
  EXPECT_EQ(B().Int("workingWords", {6}), 2);
}

TEST_F(SampleRatingTest, TheReductionCutsAFreshRateAtEveryRunAndAStoredOrEnteredRateOnce) {
  B().SetInt("LossCostReductionRule", {}, 1);
  // A fresh class rate: 0.38 x 0.995 = 0.3781 at every run (rounding off),
  // never 0.3781 x 0.995.
  for (int run = 0; run < 2; ++run) {
    Step(1);
    EXPECT_FLOAT_EQ(F(0, 0), 0.38f * 0.995f) << run;
  }
  EXPECT_EQ(B().Int("entryFlags", {0}) & 1, 1);
  // Rounded by size when roundReducedRate is set: 0.3781 -> 0.38.
  B().SetInt("roundReducedRate", {}, 1);
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 0), 0.38f);
  B().SetInt("roundReducedRate", {}, 0);
  // Without multipliers, a class not in the file and the stored rate 10.0
  // (computed, not entered): 9.95 on the first recompute and 9.95 on the
  // next two, not 9.90 and 9.85.
  B().SetInt("multiplierInUse", {}, 0);
  Entry(0, 99999, 1);
  B().SetInt("entryFlags", {0}, 0);
  SetF(0, 0, 10.0f);
  SetL(1, 0, 0.0f);
  for (int run = 0; run < 3; ++run) {
    Step(1);
    EXPECT_FLOAT_EQ(F(0, 0), 9.95f) << run;
  }
  // An entered rate -10.0 (the loss cost L): -9.95 once; L is zeroed
  // without multipliers, so later runs take the stored -9.95 and keep it.
  B().SetInt("entryFlags", {0}, 0);
  SetF(0, 0, 0.0f);
  SetL(1, 0, -10.0f);
  for (int run = 0; run < 2; ++run) {
    Step(1);
    EXPECT_FLOAT_EQ(F(0, 0), -9.95f) << run;
  }
}

TEST_F(SampleRatingTest, AProductsRateIsNeverReduced) {
  // Subline 1: products loss cost 0.158 (column 4), multiplier column
  // 16 + 4 = 20: 1.300. 0.158 x 1.3 = 0.2054, not above 0.249: 0.205.
  B().SetInt("LossCostReductionRule", {}, 1);
  Entry(1, 10010, 1);
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 0), 0.205f);
  EXPECT_EQ(B().Int("entryFlags", {0}) & 1, 0);
}

TEST_F(SampleRatingTest, AnEnteredProtectiveSecondRateIsReducedOnce) {
  // Subline 2, class 16291, with exposure in column 2 and no multipliers:
  // the entered -20.0 of column 2 is cut once to -19.9 (bit 1 set) and kept,
  // as it is -1 or below; column 0 takes the occurrence rate 4.096, reduced
  // to 4.07552 on every run.
  B().SetInt("multiplierInUse", {}, 0);
  B().SetInt("LossCostReductionRule", {}, 1);
  Entry(2, 16291, 1);
  SetF(12, 2, 5000.0f);
  SetF(0, 2, -20.0f);
  for (int run = 0; run < 2; ++run) {
    Step(1);
    EXPECT_FLOAT_EQ(F(0, 2), -19.9f) << run;
    EXPECT_FLOAT_EQ(F(0, 0), 4.096f * 0.995f) << run;
  }
  EXPECT_EQ(B().Int("entryFlags", {0}) & 2, 2);
  // A column-2 rate above -1 is column 0's, rounded by its size: 4.07552
  // -> 4.08.
  SetF(0, 2, -0.5f);
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 2), 4.08f);
}

TEST_F(SampleRatingTest, TheReleaseOneWorksheetCopiesColumnZerosRateOverAnEnteredOne) {
  // ws18cw: after every application column 2 is column 0's, the entered
  // -20 too; the other builds keep it (rounded by size: -20).
  for (const rating::BuildRules* rules : {&rating::kWs18cw, &rating::kWs18cw2}) {
    Start(*rules);
    SetF(0, 2, -20.0f);
    Step(1);
    EXPECT_FLOAT_EQ(F(0, 2), rules == &rating::kWs18cw ? 0.38f : -20.0f) << rules->ProgramName;
  }
}

TEST_F(SampleRatingTest, ATerritoryWithoutARecordIsReportedAndKeepsItsLossCost) {
  // Territory 9 has no record in line 1: the message (once, for column 0),
  // the unmultiplied 0.28, L and M as they were. Territory 0 takes the
  // line's first record (001): 0.38.
  Word(5, 9);
  SetL(1, 0, 0.5f);
  Step(1);
  EXPECT_EQ(notFound_, std::vector<int>{9});
  EXPECT_FLOAT_EQ(F(0, 0), 0.28f);
  EXPECT_FLOAT_EQ(L(1, 0), 0.5f);
  EXPECT_EQ(M(1, 0), 0.0f);
  Word(5, 0);
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 0), 0.38f);
  EXPECT_EQ(notFound_.size(), 1u);
}

TEST_F(SampleRatingTest, IncreasedLimitsOfBothKindsTakeTheirMultiplierAndBringTheDeductible) {
  // Limit table 1, limits kind 1: 1.295. Territory 004: multiplier at 256,
  // 1.05: 1.295 x 1.05 = 1.35975 -> 1.36 in columns 0, 1 and 2. Territory
  // 001 (1.000): 1.295 -> 1.30, cut to two decimals. Then step 6: deductible
  // kind 2 with factor 0.1 for limit table 1 -> row 5 = 0.1.
  B().SetInt("policyWords", {12}, 1);
  B().SetReal("limitFactorsKind1", {0, 0}, 1.295f);
  B().SetInt("deductibleKind", {0}, 2);
  B().SetReal("deductibleFactors", {0, 0}, 0.1f);
  Word(5, 4);
  RatingStepTable(Ctx(), 5);  // applies itself, sets up step 6
  ApplyStepFactor(Ctx());
  for (int c = 0; c <= 2; ++c) {
    EXPECT_FLOAT_EQ(F(4, c), 1.36f) << c;
    EXPECT_FLOAT_EQ(F(5, c), 0.1f) << c;
  }
  EXPECT_FLOAT_EQ(L(2, 0), 1.295f);
  EXPECT_FLOAT_EQ(M(2, 1), 1.05f);
  Word(5, 1);
  Step(5);
  EXPECT_FLOAT_EQ(F(4, 0), 1.30f);
  // Kind 2 by the class-code band (word 7 = 3): 1.40 x 1.05 = 1.47.
  B().SetInt("policyWords", {12}, 2);
  B().SetReal("limitFactorsKind2", {0, 0, 3}, 1.40f);
  Word(7, 3);
  Word(5, 4);
  Step(5);
  EXPECT_FLOAT_EQ(F(4, 0), 1.47f);
  // No deductible: rows 5 of columns 0 and 1 become 0 at once (an entered
  // -0.2 too) and word 6 of the subline 1.
  B().SetInt("deductibleKind", {0}, 1);
  SetF(5, 0, -0.2f);
  Step(6);
  EXPECT_EQ(F(5, 0), 0.0f);
  EXPECT_EQ(F(5, 1), 0.0f);
  EXPECT_EQ(B().Int("deductibleWords", {0, 6}), 1);
}

TEST_F(SampleRatingTest, ALimitTableOutsideOneToThreeIsErrorNineAndLeavesTheRow) {
  // Limit table 4 ("the user chooses", not resolved) or 0: no factor index;
  // the step is abandoned with error 9 and row 4 keeps its value.
  B().SetInt("policyWords", {12}, 1);
  SetF(4, 0, 1.7f);
  for (int li : {0, 4}) {
    Word(16, li);
    EXPECT_EQ(test_support::ErrorOf([&] { Step(5); }), 9) << li;
    EXPECT_FLOAT_EQ(F(4, 0), 1.7f) << li;
  }
}

TEST_F(SampleRatingTest, SublineAndExclusionSteps) {
  // exclusionFactors (13) 950 and (14) 900: 0.95 on premises, 0.9 on
  // products, 1 on protective; columns 0 and 2.
  B().SetInt("exclusionFactors", {13}, 950);
  B().SetInt("exclusionFactors", {14}, 900);
  const float expected[] = {0.95f, 0.9f, 1.0f};
  for (int b = 0; b <= 2; ++b) {
    Entry(b, 10010, 1);
    Step(2);
    EXPECT_FLOAT_EQ(F(1, 0), expected[b]) << b;
    EXPECT_FLOAT_EQ(F(1, 2), expected[b]) << b;
  }
  // Step 3 clears the exclusion amount and marks word 13, except on
  // premises under the premises exclusion (bit 8 of exclusionBits).
  Entry(0, 10010, 1);
  SetF(2, 0, 12.5f);
  Word(13, 1);
  B().SetInt("policyWords", {23}, 0x100);
  Step(3);
  EXPECT_FLOAT_EQ(F(2, 0), 12.5f);
  EXPECT_EQ(B().Int("entryWords", {0, 13}), 1);
  B().SetInt("policyWords", {23}, 0);
  Step(3);
  EXPECT_EQ(F(2, 0), 0.0f);
  EXPECT_EQ(B().Int("entryWords", {0, 13}), 2);
}

TEST_F(SampleRatingTest, TheYearFactorComesFromTheItemNineTableByFormAndSubline) {
  // itemNineYearText "2": column 1. Occurrence premises: row 0, 1.1; word 8
  // = 1 takes it for columns 0 and 2; the minimum mask bit 0 is clear: 1.
  B().SetText("itemNineYearText", {}, "2");
  B().SetReal("itemNineFactorTable", {0, 1}, 1.1f);
  B().SetReal("itemNineFactorTable", {4, 1}, 1.3f);
  Step(4);
  EXPECT_FLOAT_EQ(F(3, 0), 1.1f);
  EXPECT_FLOAT_EQ(F(3, 2), 1.1f);
  EXPECT_FLOAT_EQ(F(3, 1), 1.0f);
  // Claims-made products: row 3 + 1 = 4, 1.3; word 8 = 2 takes it by bit 1
  // of the rate mask, the minimum by bit 1 of its mask.
  Entry(1, 10010, 1);
  B().SetInt("policyWords", {21}, 2);
  Word(8, 2);
  B().SetInt("yearFactorRateMask", {}, 2);
  B().SetInt("yearFactorMinimumMask", {}, 2);
  Step(4);
  EXPECT_FLOAT_EQ(F(3, 0), 1.3f);
  EXPECT_FLOAT_EQ(F(3, 1), 1.3f);
  B().SetInt("yearFactorRateMask", {}, 1);
  Step(4);
  EXPECT_FLOAT_EQ(F(3, 0), 1.0f);
  // Rule text 1: the item applies as a modification factor instead: 1.0.
  B().SetText("itemNineRuleText", {}, platform::Le16(1));
  Step(4);
  EXPECT_FLOAT_EQ(F(3, 1), 1.0f);
  // A year outside the table: error 9, the row as it was.
  B().SetText("itemNineRuleText", {}, platform::Le16(0));
  B().SetText("itemNineYearText", {}, "7");
  SetF(3, 0, 1.25f);
  EXPECT_EQ(test_support::ErrorOf([&] { Step(4); }), 9);
  EXPECT_FLOAT_EQ(F(3, 0), 1.25f);
}

TEST(MaturityYearTest, YearsCountAcrossTheCentury) {
  // b < a: a - b + 1, at most 5; else 1. Years 80..99 are 19YY, 00..79 20YY.
  const struct {
    const char* policy;
    const char* start;
    int year;
  } cases[] = {{"06/15/98", "03/96", 3},  {"06/15/98", "03/89", 5},  {"06/15/98", "03/98", 1},
               {"06/15/98", "03/99", 1},  {"06/15/02", "03/98", 5},  {"06/15/02", "03/00", 3},
               {"06/15/00", "03/99", 2},  {"06/15/99", "03/02", 1},  {"06/15/05", "03/04", 2}};
  for (const auto& c : cases) EXPECT_EQ(MaturityYear(c.policy, c.start), c.year) << c.policy << " " << c.start;
}

TEST_F(SampleRatingTest, TheClaimsMadeFactorIsTheMaturityYearsFactor) {
  // "06/15/98" and "03/96": maturity year 3 into policy word 22. Claims-made
  // premises, band 3: row 1 of the table; 940 -> 0.94. Band 2: row 0, 900.
  // Products: row 2, 880. Occurrence: 1.
  B().SetText("policyDateText", {}, "06/15/98");
  B().SetText("policyTexts", {5}, "03/96");
  B().SetInt("claimsMadeFactorTable", {0, 3}, 900);
  B().SetInt("claimsMadeFactorTable", {1, 3}, 940);
  B().SetInt("claimsMadeFactorTable", {2, 3}, 880);
  Step(7);
  EXPECT_EQ(B().Int("policyWords", {22}), 3);
  EXPECT_FLOAT_EQ(F(6, 0), 1.0f);
  B().SetInt("policyWords", {21}, 2);
  Word(7, 3);
  Step(7);
  EXPECT_FLOAT_EQ(F(6, 0), 0.94f);
  EXPECT_FLOAT_EQ(F(6, 2), 0.94f);
  Word(7, 2);
  Step(7);
  EXPECT_FLOAT_EQ(F(6, 0), 0.9f);
  Entry(1, 10010, 1);
  B().SetInt("policyWords", {21}, 2);
  Step(7);
  EXPECT_FLOAT_EQ(F(6, 0), 0.88f);
}

TEST_F(SampleRatingTest, TheTransitionRatioBoundsTheFactor) {
  // Exposure 400,000 on a prior basis of 500,000: ratio Round5 (0.8) = 0.8.
  // Minimum 0.9, maximum 1.2: 0.8 < 0.9, factor Round3 (0.9 / 0.8) = 1.125.
  // The same ratios entered by hand (stored negative): 1.125 too. Ratio 0.5
  // (exposure 0 counts 1, prior 2) under minimum 0.8: 1.6. Between the
  // bounds: 1. Above the maximum 0.7: 0.7 / 0.8 = 0.875. No prior basis: no
  // ratio, factor 1.
  const struct {
    float exposure, prior, low, high;
    float ratio, factor;
  } cases[] = {{400000, 500000, 0.9f, 1.2f, 0.8f, 1.125f}, {400000, 500000, -0.9f, -1.2f, 0.8f, 1.125f},
               {0, 2, 0.8f, 1.2f, 0.5f, 1.6f},             {400000, 500000, 0.7f, 1.2f, 0.8f, 1.0f},
               {400000, 500000, 0.5f, 0.7f, 0.8f, 0.875f}, {400000, 0, 0.9f, 1.2f, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    B().SetReal("entryReals", {0, 2}, c.exposure);
    B().SetReal("workingReals", {1}, c.prior);
    B().SetReal("entryReals", {0, 3}, c.low);
    B().SetReal("entryReals", {0, 4}, c.high);
    TransitionRatio(Ctx());
    EXPECT_FLOAT_EQ(B().Real("entryReals", {0, 5}), c.ratio) << c.exposure << " " << c.low;
    EXPECT_FLOAT_EQ(B().Real("entryReals", {0, 6}), c.factor) << c.exposure << " " << c.low;
    EXPECT_FLOAT_EQ(B().Real("stepFactor"), c.factor);
    EXPECT_FLOAT_EQ(B().Real("entryReals", {0, 1}), c.prior);
  }
}

TEST_F(SampleRatingTest, TheLouisianaBuildRatesTheTransitionOnAdjustedPayroll) {
  // Table 25 (factorTables from (58, 0)): row 0 (premises) 800, row 1
  // (products) 1250 in transition year 1. Premises: the denominator
  // RoundWholeAbs (500,000 x 800 / 1000) = 400,000, ratio 1, factor 1.
  // Products with exposure: the numerator RoundWholeAbs (1250 x 400,000 /
  // 1000) = 500,000 over 500,000: ratio 1. ws18cw has no such rule: 0.8,
  // 1.125.
  B().SetInt("factorTables", {58, 0}, 800);
  B().SetInt("factorTables", {59, 0}, 1250);
  B().SetInt("policyWords", {30}, 1);
  Word(25, 1);
  B().SetReal("entryReals", {0, 2}, 400000.0f);
  B().SetReal("workingReals", {1}, 500000.0f);
  B().SetReal("entryReals", {0, 3}, 0.9f);
  B().SetReal("entryReals", {0, 4}, 1.2f);
  TransitionRatio(Ctx());
  EXPECT_EQ(B().Real("entryReals", {0, 7}), 400000.0f);
  EXPECT_FLOAT_EQ(B().Real("entryReals", {0, 6}), 1.0f);
  B().SetInt("sublineIndex", {}, 1);
  TransitionRatio(Ctx());
  EXPECT_EQ(B().Real("entryReals", {0, 7}), 500000.0f);
  EXPECT_FLOAT_EQ(B().Real("entryReals", {0, 5}), 1.0f);
  Start(rating::kWs18cw);
  B().SetInt("factorTables", {58, 0}, 800);
  Word(25, 1);
  B().SetReal("entryReals", {0, 2}, 400000.0f);
  B().SetReal("workingReals", {1}, 500000.0f);
  B().SetReal("entryReals", {0, 3}, 0.9f);
  B().SetReal("entryReals", {0, 4}, 1.2f);
  TransitionRatio(Ctx());
  EXPECT_FLOAT_EQ(B().Real("entryReals", {0, 6}), 1.125f);
}

TEST_F(SampleRatingTest, StepEightSetsTheProductsTransitionFlagFromClassWord19) {
  // Subline 1 with the transition answer 1: class word 19 of 2 or 3 sets
  // the flag, 0 or 1 clears it, others leave it. The flag 1 then rates the
  // transition (class 10010 is in no transition file: the stored ratios
  // 0.9 and 1.2 stay, exposure 400,000 on 500,000 -> 1.125 in row 7).
  Entry(1, 10010, 1);
  B().SetInt("workingWords", {12}, 1);
  B().SetReal("entryReals", {0, 2}, 400000.0f);
  B().SetReal("workingReals", {1}, 500000.0f);
  B().SetReal("entryReals", {0, 3}, 0.9f);
  B().SetReal("entryReals", {0, 4}, 1.2f);
  const struct {
    int word19, before, after;
  } cases[] = {{2, 0, 1}, {3, 0, 1}, {1, 1, 0}, {0, 1, 0}, {4, 0, 0}, {4, 1, 1}};
  for (const auto& c : cases) {
    Word(19, c.word19);
    Word(12, c.before);
    SetF(7, 0, 0.0f);
    Step(8);
    EXPECT_EQ(B().Int("entryWords", {0, 12}), c.after) << c.word19 << " " << c.before;
    EXPECT_FLOAT_EQ(F(7, 0), c.after == 1 ? 1.125f : 1.0f) << c.word19 << " " << c.before;
    // The ratios' lookup is not the entry's own: its status stays found.
    EXPECT_EQ(B().Int("workingWords", {6}), 1);
  }
}

TEST_F(SampleRatingTest, PolicyFactorsExposureAndTheResetRows) {
  B().SetReal("modificationFactors", {10}, 0.9f);
  B().SetReal("totals", {24}, 0.85f);
  B().SetReal("totals", {25}, 0.8f);
  Step(9);
  EXPECT_FLOAT_EQ(F(10, 0), 0.9f);
  EXPECT_FLOAT_EQ(F(10, 1), 0.8f);
  EXPECT_FLOAT_EQ(F(10, 2), 0.9f);
  Word(8, 2);  // a class rate of 0 takes the masked combination
  Step(9);
  EXPECT_FLOAT_EQ(F(10, 0), 0.85f);
  B().SetReal("entryReals", {0, 2}, 1234.0f);
  Step(10);
  EXPECT_EQ(F(12, 0), 1234.0f);
  // transitionRowSwitch 1 (the sample's): step 11 resets row 13, step 14
  // row 8, in columns 0 and 2.
  SetF(13, 0, 0.5f);
  SetF(8, 2, 0.5f);
  Step(11);
  Step(14);
  EXPECT_EQ(F(13, 0), 1.0f);
  EXPECT_EQ(F(8, 2), 1.0f);
}

TEST_F(SampleRatingTest, AnOverrideSurvivesWhereItDiffersAndGivesWayWhereItEqualsOrTheLockIsSet) {
  // Step 12, policy factor totals (27) = 1.0 into row 15 of columns 0, 1, 2:
  // the entered -1.2 differs from 1.0 and is kept; the entered -1.0 equals
  // it and is dropped for 1.0; the computed 0.7 is replaced. With
  // OverrideLock 1 the kept one gives way too.
  SetF(15, 0, -1.2f);
  SetF(15, 1, -1.0f);
  SetF(15, 2, 0.7f);
  Step(12);
  EXPECT_FLOAT_EQ(F(15, 0), -1.2f);
  EXPECT_FLOAT_EQ(F(15, 1), 1.0f);
  EXPECT_FLOAT_EQ(F(15, 2), 1.0f);
  B().SetInt("OverrideLock", {}, 1);
  Step(12);
  EXPECT_FLOAT_EQ(F(15, 0), 1.0f);
}

TEST_F(SampleRatingTest, TheMinimumRateColumnTakesTheSpecialCodeOrTheLimitTablesMinimum) {
  // A special code of the sample's class factor table (49451, 100000):
  // word 22 = 1, rate 100 on premises, 0 on products. Another class: table
  // 16 (from (46, 6)) at row 0, column 1: 150. The class not found (status
  // 2): the stored minimum rate 80.
  Entry(0, 49451, 1);
  Step(13);
  EXPECT_EQ(B().Int("entryWords", {0, 22}), 1);
  EXPECT_FLOAT_EQ(F(0, 1), 100.0f);
  Entry(1, 49451, 1);
  Step(13);
  EXPECT_EQ(F(0, 1), 0.0f);
  Entry(0, 10010, 1);
  B().SetInt("factorTables", {46, 7}, 150);
  Step(13);
  EXPECT_EQ(B().Int("entryWords", {0, 22}), 0);
  EXPECT_FLOAT_EQ(F(0, 1), 150.0f);
  B().SetReal("workingReals", {11}, 80.0f);
  B().SetInt("workingWords", {6}, 2);
  Step(13);
  EXPECT_FLOAT_EQ(F(0, 1), 80.0f);
  // An entered minimum (word 9 = 2) is rated again only after bit 3 of
  // policyChangeWord.
  Word(9, 2);
  SetF(0, 1, 55.0f);
  Step(13);
  EXPECT_FLOAT_EQ(F(0, 1), 55.0f);
  B().SetInt("stepWords", {40}, 8);
  Step(13);
  EXPECT_FLOAT_EQ(F(0, 1), 80.0f);
}

TEST_F(SampleRatingTest, AReturnPremiumRunRefreshesTheClassFromTheClassificationFile) {
  // Class 10010 of the sample's classification file: premium base "sales"
  // (index 3, letter S), limit tables 1 and 1, class words 0 and 0,
  // premises occurrence basic-limits rate 0.312 into entryExtraReals (0, 0),
  // which marks bit 3 of policyChangeWord.
  B().SetInt("returnPremiumMode", {}, -1);
  Word(15, 0);
  Word(16, 3);
  B().SetInt("stepWords", {40}, 0);
  LookUpClass(Ctx());
  EXPECT_EQ(B().Int("workingWords", {6}), 1);
  EXPECT_EQ(B().Int("entryWords", {0, 15}), 3);
  EXPECT_EQ(B().Text("entryTexts", {0, 2}), "S");
  EXPECT_EQ(B().Int("entryWords", {0, 16}), 1);
  EXPECT_FLOAT_EQ(B().Real("entryExtraReals", {0, 0}), 0.312f);
  EXPECT_EQ(B().Int("stepWords", {40}) & 8, 8);
  // The description: characters 51..128 of the record, blank-padded (no
  // continuation).
  std::string description = "Air Conditioning Equipment - dealers or distributors only";
  description.resize(78, ' ');
  EXPECT_EQ(B().Text("entryTexts", {0, 0}), description);
  // Entered values stay: the premium base (rule bit 0), the rate (bit 3)
  // and the description (bit 7).
  B().SetInt("stepWords", {40}, 0);
  B().SetInt("entryRuleBits", {0}, 1 | 8 | 128);
  Word(15, 5);
  B().SetReal("entryExtraReals", {0, 0}, 0.5f);
  B().SetText("entryTexts", {0, 0}, "typed");
  LookUpClass(Ctx());
  EXPECT_EQ(B().Int("entryWords", {0, 15}), 5);
  EXPECT_FLOAT_EQ(B().Real("entryExtraReals", {0, 0}), 0.5f);
  EXPECT_EQ(B().Text("entryTexts", {0, 0}), "typed");
  EXPECT_EQ(B().Int("stepWords", {40}) & 8, 0);
  // Under the lock after a policy change with bit 7 they give way.
  B().SetInt("OverrideLock", {}, 1);
  B().SetInt("stepWords", {40}, 128);
  LookUpClass(Ctx());
  EXPECT_EQ(B().Int("entryRuleBits", {0}), 0);
  EXPECT_EQ(B().Int("entryWords", {0, 15}), 3);
  // A class not in the file: status 2, nothing else.
  Entry(0, 99999, 1);
  LookUpClass(Ctx());
  EXPECT_EQ(B().Int("workingWords", {6}), 2);
}

TEST_F(SampleRatingTest, AReReadClassWithoutARateTakesItsBasicLimitsRateAndRatesItsMinimum) {
  // Class 12374 has no products loss cost (0.000): word 8 = 2. With the
  // class re-read in this run (bit 3 of policyChangeWord) and its products
  // occurrence basic-limits rate 0.6 (entryExtraReals (0, 2), k = 2 x 1 +
  // 1 - 1), that rate is applied to row 0 and taken as the class rate:
  // 0.6 x the products multiplier 1.300 (column 16 + 4) = 0.78. The re-read
  // also rates the special minimum (step 13): table 17's row 0, column 1
  // (from (46, 8)): 90. The companion (entry 2, in slot 1) takes slot 0's
  // carried rates; entry 7 is not in the group and nothing moves.
  Entry(1, 12374, 1);
  B().SetInt("stepWords", {40}, 8);
  B().SetReal("entryExtraReals", {0, 2}, 0.6f);
  B().SetInt("factorTables", {46, 9}, 90);
  Word(28, 1);
  Word(29, 2);
  B().SetInt("entryWords", {1, 0}, 2);
  B().SetReal("entryExtraReals", {1, 2}, 0.1f);
  Step(1);
  EXPECT_EQ(B().Int("entryWords", {0, 8}), 2);
  EXPECT_FLOAT_EQ(F(0, 0), 0.78f);
  EXPECT_FLOAT_EQ(F(0, 1), 90.0f);
  EXPECT_FLOAT_EQ(B().Real("entryExtraReals", {1, 2}), 0.6f);
  Word(29, 7);
  B().SetReal("entryExtraReals", {1, 2}, 0.1f);
  Step(1);
  EXPECT_FLOAT_EQ(B().Real("entryExtraReals", {1, 2}), 0.1f);
  // Without the re-read the zero rate stays: the stored base rate is the
  // factor (no loss cost: L (1, 0) = 0.6 from the first run, so the loss
  // cost, 0.78 again).
  B().SetInt("stepWords", {40}, 0);
  SetF(0, 1, 0.0f);
  Step(1);
  EXPECT_FLOAT_EQ(F(0, 0), 0.78f);
  EXPECT_EQ(F(0, 1), 0.0f);
}

// The older New Jersey build's block is of its own layout: an in-memory
// block with a one-class occurrence file and a transition file of its own.
class QzRatingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("glrate-ws-qz-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Record 1 is not a class; record 2 class 10010 with four values x 1000.
    std::string occurrence(20, '\0');
    occurrence += platform::FloatToMbf(10010.0f);
    for (float v : {280.0f, 250.0f, 220.0f, 158.0f}) occurrence += platform::FloatToMbf(v);
    test_support::Spit(dir_ / "OCC", occurrence);
    test_support::Spit(dir_ / "TRYR", std::string(68 * 2, '\0'));
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Fill(test::InMemoryBlock& b, float lossCost, int multipliers) {
    b.block.SetText("directories", {0}, dir_.string() + "/");
    b.block.SetText("fileNames", {5}, "OCC");
    b.block.SetText("fileNames", {14}, "TRYR");
    b.block.SetInt("rateFileSizes", {0, 0}, 1);
    b.block.SetInt("rateFileSizes", {0, 1}, 4);
    b.block.SetInt("rateFileSizes", {5, 0}, 1);
    b.block.SetInt("rateFileSizes", {5, 1}, 16);
    b.block.SetInt("policyWords", {21}, 1);
    b.block.SetInt("policyWords", {30}, 1);
    b.block.SetInt("productsRateColumn", {}, 4);
    b.block.SetInt("multiplierInUse", {}, static_cast<std::int16_t>(multipliers));
    b.Entry(0, 1, 1);
    b.block.SetReal("entryReals", {0, 0}, 99999.0f);  // not in the file
    b.block.SetReal("workingReals", {0}, 99999.0f);
    b.block.SetReal("LossCostMatrix", {0, 0, 1, 0}, lossCost);
    b.block.SetReal("FactorMatrix", {0, 0, 0}, 0.5f);
  }
  fs::path dir_;
};

TEST_F(QzRatingTest, StepOneTakesTheLossCostOnlyWithMultipliers) {
  // Class not found, multipliers off, an entered loss cost -0.3: edition 18
  // takes it (negative), the older New Jersey build the stored 0.5.
  for (const rating::BuildRules* rules : {&rating::kWs17qz, &rating::kWs18cw}) {
    test::InMemoryBlock b(*rules);
    Fill(b, -0.3f, 0);
    RatingStepTable(b.ctx, 1);
    ApplyStepFactor(b.ctx);
    EXPECT_FLOAT_EQ(b.F(0, 0), rules == &rating::kWs17qz ? 0.5f : -0.3f) << rules->ProgramName;
  }
}

TEST_F(QzRatingTest, StepEightSetsTheFlagForClassWord19OfTwoOrMore) {
  // Class word 19 = 4 with the transition answer 1: the older New Jersey
  // build sets the flag (4 >= 2), edition 18 leaves it (neither 2, 3 nor 0,
  // 1).
  for (const rating::BuildRules* rules : {&rating::kWs17qz, &rating::kWs18cw}) {
    test::InMemoryBlock b(*rules);
    Fill(b, 0.0f, 0);
    b.Entry(1, 1, 1);
    b.block.SetInt("workingWords", {12}, 1);
    b.block.SetInt("entryWords", {0, 19}, 4);
    b.block.SetInt("entryWords", {0, 12}, 0);
    RatingStepTable(b.ctx, 8);
    ApplyStepFactor(b.ctx);
    EXPECT_EQ(b.block.Int("entryWords", {0, 12}), rules == &rating::kWs17qz ? 1 : 0) << rules->ProgramName;
  }
}

TEST_F(QzRatingTest, TheOlderNewJerseyLookupRoundsByTheSignedProduct) {
  // A multiplier file of one record for line 1, territory "000", 1.35 at
  // byte 16. The entered loss cost -0.30 x 1.35 = -0.405: edition 18 rounds
  // by the magnitude 0.405 (two decimals, -0.41); the older New Jersey
  // build by the signed value, below 0.249: three decimals, -0.405.
  std::string header(384, '\0');
  header.replace(12 + 2, 2, platform::Le16(2));
  std::string record(384, ' ');
  record.replace(0, 2, platform::Le16(1));
  record.replace(2, 3, "000");
  record.replace(15, 4, platform::FloatToMbf(1.35f));
  test_support::Spit(dir_ / "LCM", header + record);
  for (const rating::BuildRules* rules : {&rating::kWs17qz, &rating::kWs18cw}) {
    test::InMemoryBlock b(*rules);
    Fill(b, 0.0f, 1);
    b.block.SetInt("controlWords", {3}, 1);
    b.block.SetInt("firstMultiplierRecord", {}, 2);
    b.channels.OpenRandom(platform::kMultiplierChannel, (dir_ / "LCM").string(), 384, platform::Access::kReadOnly);
    rating::MultiplierFile file(b.channels, platform::kMultiplierChannel);
    b.ctx.multipliers = &file;
    b.ctx.step.multiplierColumn = 16;
    const float rated = RateWithLossCostMultiplier(b.ctx, 1, 0, -0.30f);
    EXPECT_FLOAT_EQ(rated, rules == &rating::kWs17qz ? -0.405f : -0.41f) << rules->ProgramName;
    EXPECT_FLOAT_EQ(b.block.Real("LossCostMatrix", {0, 0, 1, 1}), 1.35f);
  }
}

}  // namespace
}  // namespace glrate::worksheet
