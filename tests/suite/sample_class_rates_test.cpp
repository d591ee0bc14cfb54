// The class rate lookups on the sample's own class-rate files and tables, as
// glrate-sample lays them out; the expected values are the plain rates of
// suite/sample/rates.txt and the minimums of the suite file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "rating/class_rate_file.h"
#include "rating/class_rates.h"
#include "suite/sample_kit.h"
#include "suite/suite_file.h"

namespace glrate::suite::sample {
namespace {

namespace fs = std::filesystem;
using rating::kRateFound;
using rating::kRateNotFound;

class SampleClassRatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("glrate-sample-rates-" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    LayOutSample(dir_->string(), GLRATE_SAMPLE_SUITE, "");
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }

  SampleClassRatesTest() : block_(SuiteFile::Read((*dir_ / "suite.toml").string()).Block()) {
    block_.SetInt("entryIndex", {}, 0);
  }
  void Entry(int source, int subline, float code, int form = 1) {
    block_.SetInt("rateSource", {}, source);
    block_.SetInt("sublineIndex", {}, subline);
    block_.SetReal("workingReals", {0}, code);
    block_.SetInt("policyWords", {21}, form);
    block_.SetReal("workingReals", {10}, 0);
    block_.SetReal("workingReals", {25}, 0);
    rating::ReadClassRates(block_, channels_, rating::kCe18la);
  }

  static fs::path* dir_;
  handover::Image block_;
  platform::Channels channels_;
};
fs::path* SampleClassRatesTest::dir_ = nullptr;

TEST_F(SampleClassRatesTest, LossCostsOfTheSampleClasses) {
  // 68606 in Jefferson Parish, territory 2 of rate group 2.
  block_.SetInt("workingWords", {4}, 2);
  Entry(rating::kSourceLossCost, 0, 68606);
  EXPECT_EQ(block_.Int("workingWords", {6}), kRateFound);
  EXPECT_FLOAT_EQ(block_.Real("workingReals", {10}), 0.249f);
  EXPECT_EQ(block_.Int("workingWords", {8}), 1);
  Entry(rating::kSourceLossCost, 0, 68606, 2);
  EXPECT_FLOAT_EQ(block_.Real("workingReals", {10}), 0.274f);
  // Products: the fourth value.
  Entry(rating::kSourceLossCost, 1, 10150);
  EXPECT_FLOAT_EQ(block_.Real("workingReals", {10}), 0.332f);
  // A protective special class, claims-made: its loss cost is also its
  // excess rate.
  Entry(rating::kSourceLossCost, 2, 27111, 2);
  EXPECT_FLOAT_EQ(block_.Real("workingReals", {10}), 36.08f);
  EXPECT_FLOAT_EQ(block_.Real("workingReals", {25}), 36.08f);
  // The class the company rates: all zeros, so the rate chain asks.
  Entry(rating::kSourceLossCost, 0, 99975);
  EXPECT_EQ(block_.Int("workingWords", {8}), 2);
  Entry(rating::kSourceLossCost, 0, 12345);
  EXPECT_EQ(block_.Int("workingWords", {6}), kRateNotFound);
}

TEST_F(SampleClassRatesTest, TransitionRatiosAndTheExclusionRate) {
  // 68606, Remainder of State (rate group 3), year 2.
  block_.SetInt("workingWords", {4}, 4);
  block_.SetInt("policyWords", {30}, 2);
  Entry(rating::kSourceRatiosByColumn, 0, 68606);
  EXPECT_FLOAT_EQ(block_.Real("entryReals", {0, 3}), 0.83f);
  EXPECT_FLOAT_EQ(block_.Real("entryReals", {0, 4}), 1.17f);
  // 10150 on products, year 3.
  block_.SetInt("entryWords", {0, 19}, 3);
  block_.SetInt("policyWords", {30}, 3);
  Entry(rating::kSourceRatiosByYear, 1, 10150);
  EXPECT_FLOAT_EQ(block_.Real("entryReals", {0, 3}), 0.9f);
  EXPECT_FLOAT_EQ(block_.Real("entryReals", {0, 4}), 1.1f);
  Entry(rating::kSourceSingleRate, 0, 63010);
  EXPECT_FLOAT_EQ(block_.Real("stepFactor"), 6.3f);
}

TEST_F(SampleClassRatesTest, MinimumPremiums) {
  const struct {
    float code;
    int subline, limitTable;
    float minimum;
    int kind, notAsked;
  } cases[] = {
      {68606, 0, 1, 125, 1, 0},  // vacant factories, $125
      {61212, 1, 1, 0, 1, -1},
      {10150, 0, 2, 300, 0, 0},  // premises, limit table 2
      {10150, 1, 3, 400, 0, 0},  // products, limit table 3
  };
  for (const auto& c : cases) {
    block_.SetReal("workingReals", {0}, c.code);
    block_.SetInt("sublineIndex", {}, c.subline);
    block_.SetInt("workingWords", {16}, c.limitTable);
    block_.SetInt("workingWords", {17}, c.limitTable);
    rating::LookUpClassMinimum(block_);
    EXPECT_FLOAT_EQ(block_.Real("stepFactor"), c.minimum) << c.code;
    EXPECT_EQ(block_.Int("entryWords", {0, 22}), c.kind) << c.code;
    EXPECT_EQ(block_.Int("minimumNotAsked"), c.notAsked) << c.code;
  }
}

}  // namespace
}  // namespace glrate::suite::sample
