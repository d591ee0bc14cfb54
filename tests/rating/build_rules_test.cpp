#include "rating/build_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "handover/layout.h"

namespace glrate::rating {
namespace {

using Names = std::set<std::string>;

const Names kClassEntryBuilds = {"ce18la", "ce18wv", "ce18hi", "ce18cw", "ce18cw2",
                                 "ce18tx", "ce18nj", "ce18ma", "ce18vt", "ce18ne",
                                 "ce17cw", "ce17ne", "ce17qz", "ca16cw"};
const Names kWorksheetBuilds = {"ws18la", "ws18wv", "ws18cw", "ws18cw2", "ws18tx", "ws17qz"};

Names EveryBuild() {
  Names all = kClassEntryBuilds;
  all.insert(kWorksheetBuilds.begin(), kWorksheetBuilds.end());
  return all;
}

bool In(const Names& names, std::string_view build) { return names.count(std::string(build)) > 0; }

TEST(BuildRulesTest, EveryBuildHasRulesAndNoOtherNameHas) {
  EXPECT_EQ(AllBuildRules().size(), EveryBuild().size());
  for (const std::string& name : EveryBuild()) {
    const BuildRules* rules = RulesForBuild(name);
    ASSERT_NE(rules, nullptr) << name;
    EXPECT_EQ(rules->ProgramName, name);
    EXPECT_EQ(rules->Program,
              In(kClassEntryBuilds, name) ? BuildProgram::kClassEntry : BuildProgram::kWorksheet)
        << name;
  }
  EXPECT_EQ(RulesForBuild("ce18xx"), nullptr);
  EXPECT_EQ(RulesForBuild("CE18LA"), nullptr);
  EXPECT_EQ(RulesForBuild(""), nullptr);
}

// Each rule of the build table, with the builds in which it is on.
struct SwitchRule {
  const char* rule;
  bool BuildRules::*member;
  Names on;
};

TEST(BuildRulesTest, SwitchesAreOnInExactlyTheBuildsOfTheBuildTable) {
  const SwitchRule rules[] = {
      {"ClaimsMadeFormAllowed",
       &BuildRules::ClaimsMadeFormAllowed,
       {"ce18la", "ce18wv", "ce18hi", "ce18cw", "ce18cw2", "ce17cw", "ca16cw"}},
      {"SurchargeQuestionEnabled", &BuildRules::SurchargeQuestionEnabled, {"ce18wv", "ce18hi"}},
      {"AdjustedPayrollQuestionEnabled", &BuildRules::AdjustedPayrollQuestionEnabled, {"ce18la"}},
      {"DirectClassCodeModeSupported",
       &BuildRules::DirectClassCodeModeSupported,
       {"ce17ne", "ce17qz", "ca16cw"}},
      {"ReinstateRuleEnabled",
       &BuildRules::ReinstateRuleEnabled,
       {"ce18la", "ce18wv", "ce18hi", "ce18cw", "ce18cw2", "ce18tx", "ce18nj", "ce18ma", "ce18vt",
        "ce18ne"}},
      {"AdjustedPayrollTransition", &BuildRules::AdjustedPayrollTransition, {"ws18la"}},
      {"AmountsInCents", &BuildRules::AmountsInCents, {"ws18wv"}},
      {"StandbyBeforePrint", &BuildRules::StandbyBeforePrint, {"ws18wv"}},
      {"ClassChoiceStepsBackUnderAction1", &BuildRules::ClassChoiceStepsBackUnderAction1, {"ce17ne", "ce17qz"}},
      {"SecondColumnResetAlways", &BuildRules::SecondColumnResetAlways, {"ce17ne"}},
  };
  for (const SwitchRule& rule : rules) {
    for (const std::string& name : EveryBuild()) {
      EXPECT_EQ(RulesForBuild(name)->*rule.member, In(rule.on, name))
          << rule.rule << " in " << name;
    }
  }
}

TEST(BuildRulesTest, ValuedRulesFollowTheBuildTable) {
  const Names edition18 = {"ce18la", "ce18wv", "ce18hi", "ce18cw",  "ce18cw2",
                           "ce18tx", "ce18nj", "ce18ma", "ce18vt",  "ce18ne",
                           "ws18la", "ws18wv", "ws18cw", "ws18cw2", "ws18tx"};
  const Names rows158 = {"ce18cw2", "ce18wv", "ws18cw2", "ws18wv"};
  for (const std::string& name : EveryBuild()) {
    const BuildRules& rules = *RulesForBuild(name);
    const bool e18 = In(edition18, name);
    EXPECT_EQ(rules.Edition, e18 ? 18 : name == "ca16cw" ? 16 : 17) << name;
    EXPECT_EQ(rules.ModificationFactorMinimum, e18 ? 0.001f : 0.1f) << name;
    EXPECT_EQ(rules.ClassEntryCapacity, e18 ? 206 : 201) << name;
    EXPECT_EQ(rules.PromptTableRows, In(rows158, name) ? 158 : 156) << name;
    EXPECT_EQ(rules.LocationCodeLabel, name == "ws18tx" ? "Place Code:  " : "Tax Location Code:  ")
        << name;
    const StateSurcharge surcharge = name == "ws18wv"   ? StateSurcharge::kWestVirginia
                                     : name == "ws17qz" ? StateSurcharge::kNewJersey
                                                        : StateSurcharge::kNone;
    EXPECT_EQ(rules.StateSurchargeLine, surcharge) << name;
  }
  EXPECT_EQ(StateSurchargeRate(kWs18wv.StateSurchargeLine), 0.01f);
  EXPECT_EQ(StateSurchargeRate(kWs17qz.StateSurchargeLine), 0.0033f);
  EXPECT_EQ(StateSurchargeRate(kWs18cw.StateSurchargeLine), 0.0f);
}

TEST(BuildRulesTest, TheSharedRulesDifferInTheEdition17AndOlderBuilds) {
  const Names older = {"ce17cw", "ce17ne", "ce17qz", "ws17qz", "ca16cw"};
  for (const std::string& name : EveryBuild()) {
    const BuildRules& rules = *RulesForBuild(name);
    const bool old = In(older, name);
    EXPECT_EQ(rules.CombinedFactorMaskedRounded, !old) << name;
    EXPECT_EQ(rules.Log2RoundedGuarded, !old) << name;
    EXPECT_EQ(rules.ModificationPanelUsesMinAbs, old) << name;
    EXPECT_EQ(rules.MagnitudeRoundingBasis,
              old ? MagnitudeBasis::kSignedValue : MagnitudeBasis::kAbsoluteValue)
        << name;
  }
}

TEST(BuildRulesTest, TheWorksheetsRatingDiffersInTheOlderNewJerseyAndReleaseOneBuilds) {
  // Among the worksheet builds: the older New Jersey one has no loss-cost
  // reduction and no column-2 follow, takes any entered loss cost only with
  // multipliers, sets the transition flag from class word 19 of 2 or more
  // and keeps the rate row unrounded; CW release 1 copies column 0's rate
  // always and ends its not-found message without the blank.
  for (const std::string& name : kWorksheetBuilds) {
    const BuildRules& rules = *RulesForBuild(name);
    const bool qz = name == "ws17qz";
    EXPECT_EQ(rules.LossCostReductionRuleSupported, !qz) << name;
    EXPECT_EQ(rules.BaseLossCostTakesAnyEnteredLossCost, qz) << name;
    EXPECT_EQ(rules.TransitionFlagFromWord19AtLeast2, qz) << name;
    EXPECT_EQ(rules.RateRowRoundedToThreeDecimals, !qz) << name;
    const SecondColumnFollow follow = qz               ? SecondColumnFollow::kNone
                                      : name == "ws18cw" ? SecondColumnFollow::kAlways
                                                         : SecondColumnFollow::kUnlessEntered;
    EXPECT_EQ(rules.SecondColumnBaseRate, follow) << name;
    EXPECT_EQ(rules.MultiplierNotFoundTrailingBlank, name != "ws18cw") << name;
  }
}

TEST(BuildRulesTest, LayoutRulesAgreeWithTheBuildsHandOverLayout) {
  for (const BuildRules& rules : AllBuildRules()) {
    const handover::Layout* layout = handover::Layout::ForBuild(rules.ProgramName);
    ASSERT_NE(layout, nullptr) << rules.ProgramName;
    EXPECT_EQ(layout->PromptRows(), rules.PromptTableRows) << rules.ProgramName;
    EXPECT_EQ(layout->ClassEntryCapacity(), rules.ClassEntryCapacity) << rules.ProgramName;
  }
}

}  // namespace
}  // namespace glrate::rating
