// The territory list and choice and the transition exposure question, in the
// test process on the sample's block and files.
#include "class_entry/entry_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_support.h"
#include "rating/class_rates.h"
#include "rating/working_set.h"
#include "support/test_support.h"

namespace glrate::class_entry {
namespace {

namespace ww = rating::working_word;
namespace wr = rating::working_real;
namespace wt = rating::working_text;
using ::testing::HasSubstr;
using ::testing::Not;

class EntryOptionsTest : public EntryProgramTest {
 protected:
  // n territories of subline 1 from row 0: codes 001.., names "Name1".. and,
  // when given, second names "Part1"..
  void Territories(int n, bool second_names) {
    for (int i = 0; i < n; ++i) {
      const std::string number = std::to_string(i + 1);
      B().SetText("territoryTable", {i, 0}, std::string(3 - number.size(), '0') + number);
      B().SetText("territoryTable", {i, 1}, "Name" + number);
      B().SetText("territoryTable", {i, 2}, second_names ? "Part" + number : "");
    }
    B().SetInt("territoryFirst", {1}, 0);
    B().SetInt("territoryCount", {1}, static_cast<std::int16_t>(n));
    B().SetInt("sublineIndex", {}, 1);
  }
  std::vector<int> Places(int n) {
    std::vector<int> places;
    for (int j = 0; j <= n; ++j) places.push_back(B().Int("amountList", {j}));
    return places;
  }
};

// The sample's four territories each take three lines: "Territory Code",
// the code, the first name, then the second. Its places (801, 901, ... from
// row 8 in the first column, 841, ... in the second, 2301 at the end) give
// every third one: 801, 1101, 1401, 1701 and 2001 for the answer.
TEST_F(EntryOptionsTest, TheSamplesTerritoriesListWithThreeLinesEach) {
  Start("");
  BuildTerritoryList(B(), 0);
  EXPECT_EQ(B().Text("fieldStrings", {0}), "Territory Code 001\rOrleans\rParish");
  EXPECT_EQ(B().Text("fieldStrings", {3}), "Territory Code 004\rRemainder\rof State");
  EXPECT_EQ(Places(4), (std::vector<int>{801, 1101, 1401, 1701, 2001}));
}

// Twelve without second names: two lines each, so the eighth (place 14,
// row 22) ends the first column and the ninth starts the second at 841.
TEST_F(EntryOptionsTest, MoreThanTenWithoutSecondNamesTakeTwoLinesAndWrap) {
  Territories(12, false);
  Start("");
  BuildTerritoryList(B(), 1);
  EXPECT_EQ(B().Text("fieldStrings", {0}), "Territory Code 001\rName1");
  EXPECT_EQ(Places(12), (std::vector<int>{801, 1001, 1201, 1401, 1601, 1801, 2001, 2201, 841, 1041, 1241, 1441,
                                          1641}));
}

// Fourteen take one line each, "code name".
TEST_F(EntryOptionsTest, MoreThanThirteenTakeOneLineEach) {
  Territories(14, false);
  Start("");
  BuildTerritoryList(B(), 1);
  EXPECT_EQ(B().Text("fieldStrings", {4}), "005 Name5");
  EXPECT_EQ(B().Int("amountList", {13}), 2101);
  EXPECT_EQ(B().Int("amountList", {14}), 2201);
}

// Thirty with second names take two lines each: the first fifteen places
// hold eight, the second column from 841 the next eight, and the rest go
// to the end word 2301; nothing is read past the place table.
TEST_F(EntryOptionsTest, AListLongerThanItsPlacesEndsAtTheEndWord) {
  Territories(30, true);
  Start("");
  BuildTerritoryList(B(), 1);
  const std::vector<int> places = Places(30);
  EXPECT_EQ(places[7], 2201);
  EXPECT_EQ(places[8], 841);
  EXPECT_EQ(places[15], 2241);
  for (int j = 16; j <= 30; ++j) EXPECT_EQ(places[j], 2301) << j;
  EXPECT_EQ(B().Text("fieldStrings", {29}), "030 Name30\rPart30");
}

TEST_F(EntryOptionsTest, ASublineWithoutTerritoriesOrTooManyIsAnError) {
  Start("");
  B().SetInt("territoryCount", {1}, 0);
  EXPECT_EQ(test_support::ErrorOf([&] { BuildTerritoryList(B(), 1); }), 5);
  B().SetInt("territoryCount", {1}, 32);
  EXPECT_EQ(test_support::ErrorOf([&] { BuildTerritoryList(B(), 1); }), 9);
  B().SetInt("territoryFirst", {1}, 28);
  B().SetInt("territoryCount", {1}, 3);
  EXPECT_EQ(test_support::ErrorOf([&] { BuildTerritoryList(B(), 1); }), 9);
}

// One territory asks nothing; its code's value is the territory number.
TEST_F(EntryOptionsTest, ASingleTerritoryIsTakenWithoutAPrompt) {
  B().SetText("territoryTable", {5, 0}, "007");
  B().SetText("territoryTable", {5, 1}, "A");
  B().SetText("territoryTable", {5, 2}, "B");
  B().SetInt("territoryFirst", {2}, 5);
  B().SetInt("territoryCount", {2}, 1);
  B().SetInt("sublineIndex", {}, 2);
  Start("");
  ASSERT_TRUE(Run(ChooseTerritory));
  EXPECT_EQ(Word(ww::territoryChoice), 1);
  EXPECT_EQ(Word(ww::territoryNumber), 7);
  EXPECT_EQ(Text(wt::territoryName), "A B");
  EXPECT_THAT(Screens(), Not(HasSubstr("Select Territory")));
}

// A choice that names no territory of the subline (a companion's, taken from
// its premises entry) is shown as none and Enter does not keep it.
TEST_F(EntryOptionsTest, AChoiceOutsideTheSublinesTerritoriesMustBeMade) {
  B().SetInt("workingWords", {ww::territoryChoice}, 9);
  Start("<Enter>4");
  ASSERT_TRUE(Run(ChooseTerritory));
  EXPECT_EQ(Word(ww::territoryChoice), 4);
  EXPECT_EQ(Word(ww::territoryNumber), 4);
  EXPECT_EQ(Text(wt::territoryName), "Remainder of State");
  EXPECT_THAT(Screens(), HasSubstr("Territory Code 003 East Baton Rouge Parish"));
}

TEST_F(EntryOptionsTest, F1AtTheTerritoryKeepsTheEntrysTerritory) {
  B().SetInt("workingWords", {ww::territoryChoice}, 2);
  B().SetInt("workingWords", {ww::territoryNumber}, 2);
  Start("<F1>");
  ASSERT_TRUE(Run(ChooseTerritory));
  EXPECT_EQ(B().Text("replyText"), "|1");
  EXPECT_EQ(Word(ww::territoryNumber), 2);
}

// When the transition exposure is asked, and which rate source the ratios
// will come from: class word 19 names the sublines that take ratios by year
// (1 premises, 2 products, 3 both; source 4), classBits bit 0 the premises
// ratios by column (source 2); never without an exposure or on subline 2.
// The answer 2 clears the old exposure; rateSource 9 marks "not set".
TEST_F(EntryOptionsTest, WhenTheTransitionExposureIsAsked) {
  const struct {
    int word19, bits, subline, flag;
    bool asked;
    int source;
  } cases[] = {
      {1, 0, 0, 2, true, 4},  {3, 0, 0, 2, true, 4},  {2, 0, 0, 2, false, 4}, {2, 0, 1, 2, true, 4},
      {3, 0, 1, 2, true, 4},  {1, 0, 1, 2, false, 4}, {0, 1, 0, 2, true, 2},  {0, 1, 1, 2, false, 4},
      {0, 0, 0, 2, false, 9}, {1, 1, 0, 1, false, 9}, {3, 1, 2, 2, false, 9}, {2, 1, 0, 2, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("word 19 " + std::to_string(c.word19) + " bits " + std::to_string(c.bits) + " subline " +
                 std::to_string(c.subline) + " flag " + std::to_string(c.flag));
    UseBuild("ce18la");
    B().SetInt("sublineIndex", {}, static_cast<std::int16_t>(c.subline));
    B().SetInt("workingWords", {ww::classWord19}, static_cast<std::int16_t>(c.word19));
    B().SetInt("workingWords", {ww::classWord26}, 1);
    B().SetInt("workingWords", {ww::classBits}, static_cast<std::int16_t>(c.bits));
    B().SetInt("workingWords", {ww::exposureFlag}, static_cast<std::int16_t>(c.flag));
    B().SetInt("workingWords", {ww::transitionAnswer}, 1);
    B().SetReal("workingReals", {wr::oldExposure}, 5);
    B().SetReal("workingReals", {wr::transitionCleared}, 6);
    B().SetInt("rateSource", {}, 9);
    Start("2");
    ASSERT_TRUE(Run(ChooseRateSource));
    EXPECT_EQ(Screens().find("Transition Exposure?") != std::string::npos, c.asked);
    EXPECT_EQ(B().Int("rateSource"), c.source);
    EXPECT_EQ(Word(ww::transitionAnswer), 2);
    EXPECT_EQ(Real(wr::oldExposure), 0.0f);
    EXPECT_EQ(Real(wr::transitionCleared), 0.0f);
    EXPECT_EQ(B().Int("entryWords", {0, ww::classWord19}), c.word19);
    EXPECT_EQ(B().Int("entryWords", {0, ww::classWord26}), 1);
  }
}

// Yes asks the old exposure, 1 to 8,999,999,488; F1 there goes back to the
// question. The LA build then asks the adjusted payroll for manufacturing
// on premises and contracting on products; elsewhere the flag is 2.
TEST_F(EntryOptionsTest, TheOldExposureAndTheLaAdjustedPayroll) {
  const struct {
    const char* build;
    float code;
    int subline;
    const char* keys;
    bool payrollAsked;
    int payroll;
  } cases[] = {
      {"ce18la", 55000, 0, "10<Enter>4000<Enter>1", true, 1},
      {"ce18la", 95000, 1, "1<F1>14000<Enter>2", true, 2},
      {"ce18la", 55000, 1, "14000<Enter>", false, 2},
      {"ce18la", 91340, 0, "14000<Enter>", false, 2},
      {"ce18cw", 55000, 0, "14000<Enter>", false, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.build) + " " + std::to_string(c.code) + " subline " + std::to_string(c.subline));
    UseBuild(c.build);
    B().SetInt("sublineIndex", {}, static_cast<std::int16_t>(c.subline));
    B().SetReal("workingReals", {wr::classCode}, c.code);
    B().SetInt("workingWords", {ww::classWord19}, 3);
    B().SetInt("workingWords", {ww::exposureFlag}, 2);
    B().SetInt("workingWords", {ww::adjustedPayrollFlag}, 7);
    Start(c.keys, *rating::RulesForBuild(c.build));
    ASSERT_TRUE(Run(ChooseRateSource));
    EXPECT_EQ(Word(ww::transitionAnswer), 1);
    EXPECT_EQ(Real(wr::oldExposure), 4000.0f);
    EXPECT_EQ(Screens().find("Use Adjusted Payroll?") != std::string::npos, c.payrollAsked);
    EXPECT_EQ(Word(ww::adjustedPayrollFlag), c.payroll);
  }
}

// The LA build clears the adjusted payroll (workingReals 7) when the class
// words give no transition; other builds leave it.
TEST_F(EntryOptionsTest, TheLaBuildClearsTheAdjustedPayrollWithoutTransition) {
  for (const char* build : {"ce18la", "ce18cw"}) {
    SCOPED_TRACE(build);
    UseBuild(build);
    B().SetInt("workingWords", {ww::exposureFlag}, 2);
    B().SetReal("workingReals", {wr::adjustedPayroll}, 3);
    Start("", *rating::RulesForBuild(build));
    ASSERT_TRUE(Run(ChooseRateSource));
    EXPECT_EQ(Real(wr::adjustedPayroll), build == std::string("ce18la") ? 0.0f : 3.0f);
  }
}

// Direct class-code mode probes the rate file of the ratios: 91340 is in the
// sample's ratios by column, 12345 is not. The probe leaves the entry's
// rate-lookup status and its minimum mark as they were (an entered minimum
// stays entered).
TEST_F(EntryOptionsTest, TheDirectModeProbeKeepsTheEntrysStatusAndMinimumMark) {
  const struct {
    float code;
    bool asked;
  } cases[] = {{91340, true}, {12345, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    UseBuild("ce17ne");
    B().SetInt("optionWords", {0}, 1);
    B().SetReal("workingReals", {wr::classCode}, c.code);
    B().SetInt("workingWords", {ww::exposureFlag}, 2);
    B().SetInt("workingWords", {ww::rateLookupStatus}, 1);
    B().SetInt("workingWords", {ww::minimumStatus}, 2);
    B().SetInt("workingWords", {ww::territoryChoice}, 1);
    B().SetInt("probeStatus", {}, 7);
    Start("2", rating::kCe17ne);
    ASSERT_TRUE(Run(ChooseRateSource));
    EXPECT_EQ(Screens().find("Transition Exposure?") != std::string::npos, c.asked);
    EXPECT_EQ(B().Int("rateSource"), rating::kSourceRatiosByColumn);
    EXPECT_EQ(Word(ww::rateLookupStatus), 1);
    EXPECT_EQ(Word(ww::minimumStatus), 2);
    EXPECT_EQ(B().Int("probeStatus"), c.asked ? 1 : 2);
    EXPECT_EQ(B().Int("rateProbeOnly"), 0);
  }
}

}  // namespace
}  // namespace glrate::class_entry
