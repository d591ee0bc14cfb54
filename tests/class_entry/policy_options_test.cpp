// The package option and group, the transition year, the surcharge
// question and the recomputes of the modification factors, in the test
// process on the sample's block.
#include <gtest/gtest.h>

#include <string>

#include "class_entry/policy_steps.h"
#include "entry_support.h"
#include "platform/runtime_error.h"
#include "rating/build_rules.h"

namespace glrate::class_entry {
namespace {

class PolicyOptionsTest : public EntryProgramTest {
 protected:
  // Three groups with codes G01..G03; option 1 factors 1.00, 0.95, 0.90 and
  // option 2 the same less 0.05; prompt 74 asked (maximum 3).
  void Packages() {
    for (int g = 1; g <= 3; ++g) {
      B().SetText("packageGroupNames", {g}, "Group " + std::to_string(g));
      B().SetText("packageGroupCodes", {g}, "G0" + std::to_string(g));
      B().SetReal("packageFactorTable", {g, 1}, 1.05f - 0.05f * g);
      B().SetReal("packageFactorTable", {g, 2}, 1.00f - 0.05f * g);
    }
    B().SetInt("fieldAttr", {74, 2}, 3);
  }
  float Item(int i) { return B().Real("modificationFactors", {i}); }
  void SetItems(std::initializer_list<float> items) {
    int i = 0;
    for (float v : items) B().SetReal("modificationFactors", {i++}, v);
  }
  int Policy(int i) { return B().Int("policyWords", {i}); }
};

TEST_F(PolicyOptionsTest, ThePackageCodeIsTheNumberInCharactersTwoAndThree) {
  struct Case {
    const char* code;
    int value;
  };
  // MID$(code, 2, 2) as a number, rounded: "G02" 2, "P01" 1, "X12" 12; a
  // code of one character or none gives 0; "A1" reads "1".
  for (const Case& c : {Case{"G02", 2}, Case{"P01", 1}, Case{"X12", 12}, Case{"G", 0}, Case{"", 0}, Case{"A1", 1}}) {
    EXPECT_EQ(PackageCode(c.code), c.value) << c.code;
  }
}

struct PackageCase {
  const char* name;
  float item0;
  int lock;
  float expected;
};

// PickOverride(item 0, table (2, 1) = 0.95, lock): an entered -0.9 stays
// with the lock off, goes with it on; an entered -0.95 is the table value
// again and gives 0.95; any positive or zero value takes the table's.
const PackageCase kPackageCases[] = {
    {"AnOverrideSurvivesWithoutTheLock", -0.9f, 0, -0.9f},
    {"TheLockReplacesTheOverride", -0.9f, 1, 0.95f},
    {"AnOverrideOfTheTableValueIsTheTableValue", -0.95f, 0, 0.95f},
    {"AComputedValueIsReplaced", 0.5f, 0, 0.95f},
    {"ZeroTakesTheTableValue", 0.0f, 0, 0.95f},
};

class PackageFactorCases : public PolicyOptionsTest, public ::testing::WithParamInterface<PackageCase> {};

TEST_P(PackageFactorCases, ItemZeroByGroupAndOption) {
  const PackageCase& c = GetParam();
  Start("");
  Packages();
  B().SetInt("policyWords", {42}, 2);
  B().SetInt("policyWords", {41}, 1);
  B().SetReal("modificationFactors", {0}, c.item0);
  B().SetInt("OverrideLock", {}, static_cast<std::int16_t>(c.lock));
  RecomputePackageFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Lock, PackageFactorCases, ::testing::ValuesIn(kPackageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Item 9: the rule text reads as the word 1 (bytes 01 00): the table's row
// 0, column switch - 1 (switch 2: column 1, set to 1.1); the sample's rule
// (two NUL bytes) gives 1.0; an entered -1.25 survives either without the
// lock.
TEST_F(PolicyOptionsTest, ItemNineByTheRuleText) {
  Start("");
  B().SetInt("modificationFactorSwitch", {}, 2);
  B().SetReal("itemNineFactorTable", {0, 1}, 1.1f);
  B().SetText("itemNineRuleText", {}, std::string("\x01\x00", 2));
  B().SetReal("modificationFactors", {9}, 0.0f);
  RecomputePackageFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(9), 1.1f);
  B().SetText("itemNineRuleText", {}, std::string("\x00\x00", 2));
  RecomputePackageFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(9), 1.0f);
  B().SetReal("modificationFactors", {9}, -1.25f);
  RecomputePackageFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(9), -1.25f);
}

// A switch of 0 with the table rule names column -1: error 9 where it is
// looked up, and item 9 is left as it was.
TEST_F(PolicyOptionsTest, ItemNineOutsideTheTableIsError9) {
  Start("");
  B().SetInt("modificationFactorSwitch", {}, 0);
  B().SetText("itemNineRuleText", {}, std::string("\x01\x00", 2));
  B().SetReal("modificationFactors", {9}, 1.0f);
  try {
    RecomputePackageFactors(B(), rating::kCe18la);
    FAIL() << "no error";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.Number(), 9);
  }
  EXPECT_FLOAT_EQ(Item(9), 1.0f);
}

// Items 0.95, then 1.0 x 9: the combination is 0.95; mask 03FF takes every
// item (0.95), mask 03FE all but item 0 (1.0).
TEST_F(PolicyOptionsTest, TheCombinationsByTheirMasks) {
  Start("");
  SetItems({0.95f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0});
  B().SetInt("combinedFactorMask1", {}, 0x03FF);
  B().SetInt("combinedFactorMask2", {}, 0x03FE);
  RecomputeCombinedFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(10), 0.95f);
  EXPECT_FLOAT_EQ(B().Real("totals", {24}), 0.95f);
  EXPECT_FLOAT_EQ(B().Real("totals", {25}), 1.0f);
}

// Items 0 = -0.9 and 9 = -1.25 (both entered), the rest 1.0: the product of
// the stored values is 1.125, negated: -1.125; mask 03FF the same; mask
// 03FE leaves item 0 out: -1.25, negated to 1.25 (the three are negated
// together, as the worksheet takes their magnitudes).
TEST_F(PolicyOptionsTest, BothOverridesNegateAllThree) {
  Start("");
  SetItems({-0.9f, 1, 1, 1, 1, 1, 1, 1, 1, -1.25f, 0});
  B().SetInt("combinedFactorMask1", {}, 0x03FF);
  B().SetInt("combinedFactorMask2", {}, 0x03FE);
  RecomputeCombinedFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(10), -1.125f);
  EXPECT_FLOAT_EQ(B().Real("totals", {24}), -1.125f);
  EXPECT_FLOAT_EQ(B().Real("totals", {25}), 1.25f);
  // Only item 9 entered: the combination stays as the product gives it.
  B().SetReal("modificationFactors", {0}, 0.9f);
  RecomputeCombinedFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(10), -1.125f);
}

// Items 1 = 0.9, 4 = 0.95, 5 = 0.97: the product is 0.82935. Item 10 is
// always Round3'd (0.829); the masked forms are in edition 18 and are not
// in edition 17.
TEST_F(PolicyOptionsTest, EditionSeventeenKeepsTheMaskedProductsUnrounded) {
  Start("");
  SetItems({1, 0.9f, 1, 1, 0.95f, 0.97f, 1, 1, 1, 1, 0});
  B().SetInt("combinedFactorMask1", {}, 0x03FF);
  B().SetInt("combinedFactorMask2", {}, 0x03FE);
  RecomputeCombinedFactors(B(), rating::kCe18la);
  EXPECT_FLOAT_EQ(Item(10), 0.829f);
  EXPECT_FLOAT_EQ(B().Real("totals", {24}), 0.829f);
  EXPECT_FLOAT_EQ(B().Real("totals", {25}), 0.829f);
  RecomputeCombinedFactors(B(), rating::kCe17cw);
  EXPECT_FLOAT_EQ(Item(10), 0.829f);
  EXPECT_NEAR(B().Real("totals", {24}), 0.82935, 1e-6);
  EXPECT_NEAR(B().Real("totals", {25}), 0.82935, 1e-6);
}

// Switch 1, line 1: the option is 1 without a question; "2" at prompt 74
// takes group 2, code 2 (G02), item 0 = 0.95.
TEST_F(PolicyOptionsTest, TheGroupSetsItsCodeAndPackageFactor) {
  Start("2");
  Packages();
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditPolicyOptions(p); }));
  EXPECT_EQ(Policy(41), 1);
  EXPECT_EQ(Policy(42), 2);
  EXPECT_EQ(Policy(43), 2);
  EXPECT_FLOAT_EQ(Item(0), 0.95f);
  EXPECT_NE(Screens().find("Package Group"), std::string::npos);
  EXPECT_EQ(Screens().find("Package Option"), std::string::npos);
}

// F1 at prompt 74 keeps group 3 and its code (set as 7, which no code
// gives), but item 0 (0) is recomputed from group 3: 0.90; the option is
// not asked, so F1 leaves the step with the F1 code.
TEST_F(PolicyOptionsTest, F1AtTheGroupKeepsItButRecomputes) {
  Start("<F1>");
  Packages();
  B().SetInt("policyWords", {42}, 3);
  B().SetInt("policyWords", {43}, 7);
  B().SetReal("modificationFactors", {0}, 0.0f);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditPolicyOptions(p); }));
  EXPECT_EQ(Policy(42), 3);
  EXPECT_EQ(Policy(43), 7);
  EXPECT_FLOAT_EQ(Item(0), 0.90f);
  EXPECT_EQ(B().Text("replyText"), "|1");
}

// Group 2 again keeps the entered -0.9; group 3 replaces it by 0.90.
TEST_F(PolicyOptionsTest, OnlyAnotherGroupReplacesAnEnteredPackageFactor) {
  Start("2");
  Packages();
  B().SetInt("policyWords", {42}, 2);
  B().SetReal("modificationFactors", {0}, -0.9f);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditPolicyOptions(p); }));
  EXPECT_FLOAT_EQ(Item(0), -0.9f);
  Start("3");
  Packages();
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditPolicyOptions(p); }));
  EXPECT_EQ(Policy(42), 3);
  EXPECT_FLOAT_EQ(Item(0), 0.90f);
}

// Switch 2 with two options: prompt 105 takes option 2, prompt 74 group 1:
// item 0 = table (1, 2) = 0.95.
TEST_F(PolicyOptionsTest, TheOptionIsAskedWhenTheSwitchAllowsIt) {
  Start("21");
  Packages();
  B().SetInt("modificationFactorSwitch", {}, 2);
  B().SetText("packageSubTexts", {1}, "Basic");
  B().SetText("packageSubTexts", {2}, "Broad");
  B().SetInt("fieldAttr", {105, 2}, 2);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditPolicyOptions(p); }));
  EXPECT_EQ(Policy(41), 2);
  EXPECT_EQ(Policy(42), 1);
  EXPECT_FLOAT_EQ(Item(0), 0.95f);
  EXPECT_NE(Screens().find("Package Option"), std::string::npos);
}

// Switch 1 on line 2: neither question, group 1, item 0 = table (1, 1).
TEST_F(PolicyOptionsTest, NoPackageQuestionOnALaterLineWithSwitchOne) {
  Start("");
  Packages();
  B().SetInt("controlWords", {3}, 2);
  B().SetReal("modificationFactors", {0}, 0.0f);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditPolicyOptions(p); }));
  EXPECT_EQ(Policy(41), 1);
  EXPECT_EQ(Policy(42), 1);
  EXPECT_EQ(Policy(43), 1);
  EXPECT_FLOAT_EQ(Item(0), 1.0f);
}

// A maximum below 2 means the transition year is 1 without a question.
TEST_F(PolicyOptionsTest, TheTransitionYear) {
  Start("3");
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { AskTransitionYear(p); }));
  EXPECT_EQ(Policy(30), 3);
  Start("");
  B().SetInt("fieldAttr", {150, 2}, 1);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { AskTransitionYear(p); }));
  EXPECT_EQ(Policy(30), 1);
}

// A changed surcharge answer sets the status word (1 for mode -1, 5 for 0);
// the same answer again leaves it alone.
TEST_F(PolicyOptionsTest, TheSurchargeAnswerMarksThePolicyOnlyWhenChanged) {
  Start("1", rating::kCe18wv);
  B().SetInt("policyWords", {40}, 2);
  B().SetInt("policyWords", {11}, 9);
  B().SetInt("returnPremiumMode", {}, 0);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { AskSurchargeApplies(p); }));
  EXPECT_EQ(Policy(40), 1);
  EXPECT_EQ(Policy(11), 5);
  Start("1", rating::kCe18wv);
  B().SetInt("policyWords", {11}, 9);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { AskSurchargeApplies(p); }));
  EXPECT_EQ(Policy(11), 9);
  Start("2", rating::kCe18wv);
  B().SetInt("returnPremiumMode", {}, -1);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { AskSurchargeApplies(p); }));
  EXPECT_EQ(Policy(11), 1);
}

}  // namespace
}  // namespace glrate::class_entry
