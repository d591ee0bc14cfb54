// The policy step machine of a line's first visit and the modification
// factor editor, in the test process on the sample's block (Louisiana
// unless a case names another build).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_entry/class_entry_steps.h"
#include "class_entry/policy_steps.h"
#include "entry_support.h"
#include "rating/build_rules.h"
#include "rating/step_words.h"

namespace glrate::class_entry {
namespace {

namespace sw = rating::step_word;

class PolicyStepMachineTest : public EntryProgramTest {
 protected:
  ClassEntryProgram& Begin(const std::string& keys, const rating::BuildRules& rules = rating::kCe18la) {
    ClassEntryProgram& p = Start(keys, rules);
    ProgramSeams seams = p.steps();
    seams.SublineSteps = [this] { sublineRuns_.push_back(B().Int("sublineIndex")); };
    p.SetSteps(seams);
    ProgramStarts starts;
    starts.InPlace = [this](std::string_view program) { started_.push_back("in place " + std::string(program)); };
    starts.Fresh = [this](std::string_view program) { started_.push_back("fresh " + std::string(program)); };
    p.SetStarts(starts);
    return p;
  }
  bool Machine() { return Run([](ClassEntryProgram& p) { PolicyStepMachine(p); }); }
  int Count(const std::string& text) {
    const std::string screens = Screens();
    int n = 0;
    for (std::size_t at = screens.find(text); at != std::string::npos; at = screens.find(text, at + 1)) ++n;
    return n;
  }
  float Item(int i) { return B().Real("modificationFactors", {i}); }
  int Policy(int i) { return B().Int("policyWords", {i}); }
  std::vector<int> sublineRuns_;
  std::vector<std::string> started_;
};

// The forward walk: group 2 (P02, 0.95), F2 at the item question, year 1,
// the occurrence form, Enter at the exclusions, "0" at the sublines. The
// panel starts items 1..9 at 1.0, so item 10 is 0.95; mask 03FF gives
// totals (24) 0.95, the sample's mask 0 gives (25) 1.0; nothing is marked,
// so both composite exclusion factors are 1000. The machine returns with
// its step word at 9.
TEST_F(PolicyStepMachineTest, TheFirstVisitGoesForwardThroughEveryStep) {
  Begin("2<F2>11<Enter>0");
  ASSERT_TRUE(Machine());
  EXPECT_EQ(B().Int("stepWords", {sw::policyStep}), 9);
  EXPECT_EQ(Policy(41), 1);
  EXPECT_EQ(Policy(42), 2);
  EXPECT_EQ(Policy(43), 2);
  EXPECT_FLOAT_EQ(Item(0), 0.95f);
  for (int i = 1; i <= 9; ++i) EXPECT_FLOAT_EQ(Item(i), 1.0f) << i;
  EXPECT_FLOAT_EQ(Item(10), 0.95f);
  EXPECT_FLOAT_EQ(B().Real("totals", {24}), 0.95f);
  EXPECT_FLOAT_EQ(B().Real("totals", {25}), 1.0f);
  EXPECT_EQ(Policy(30), 1);
  EXPECT_EQ(Policy(21), 1);
  EXPECT_EQ(Policy(23), 0);
  EXPECT_EQ(B().Int("exclusionFactors", {13}), 1000);
  EXPECT_EQ(B().Int("exclusionFactors", {14}), 1000);
  EXPECT_EQ(Policy(3), 0);
  EXPECT_TRUE(started_.empty());
  // The prompts in their order.
  const std::string s = Screens();
  std::size_t at = 0;
  for (const char* prompt : {"Select Package Group", "Select Item", "Select Transition Year", "Select Coverage Form",
                             "Select Exclusion/Endorsement", "Select Subline"}) {
    at = s.find(prompt, at);
    ASSERT_NE(at, std::string::npos) << prompt;
  }
  EXPECT_EQ(Count("State Surcharge"), 0);
}

// F1 at the first question (the group: the option is not asked) goes to
// step 1, which ends the line: the stand-in is started fresh.
TEST_F(PolicyStepMachineTest, F1AtTheFirstQuestionEndsTheLine) {
  Begin("<F1>");
  EXPECT_FALSE(Machine());
  EXPECT_EQ(B().Int("stepWords", {sw::policyStep}), 1);
  EXPECT_EQ(started_, std::vector<std::string>{"fresh glrate-suite"});
  EXPECT_EQ(B().Text("replyText"), "|1");
}

// The caller left the F1 code in replyText and no package question is asked
// (prompt 74's maximum 1): the machine still starts forward, at the first
// field of step 2, and goes on to the factors.
TEST_F(PolicyStepMachineTest, AnF1CodeLeftByTheCallerDoesNotEndTheLine) {
  Begin("<F2>11<Enter>0");
  B().SetInt("fieldAttr", {74, 2}, 1);
  B().SetText("replyText", {}, "|1");
  ASSERT_TRUE(Machine());
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(Policy(42), 1);
  EXPECT_EQ(B().Int("stepWords", {sw::policyStep}), 9);
}

// F1 at prompt 77 goes back to step 2 at its second field, the group, which
// takes 3 (0.90); F1 at prompt 150 passes back through step 4 to the
// factors again.
TEST_F(PolicyStepMachineTest, F1WalksBackThroughTheSteps) {
  Begin("2<F1>3<F2><F1><F2>11<Enter>0");
  ASSERT_TRUE(Machine());
  EXPECT_EQ(Count("Select Package Group"), 2);
  EXPECT_EQ(Count("Select Transition Year"), 2);
  EXPECT_EQ(Policy(42), 3);
  EXPECT_EQ(Policy(43), 3);
  EXPECT_FLOAT_EQ(Item(0), 0.90f);
  EXPECT_FLOAT_EQ(Item(10), 0.90f);
}

// WV and HI: nine steps, the surcharge (prompt 148) after the year; F1 at
// the coverage form goes back to it.
TEST_F(PolicyStepMachineTest, TheSurchargeBuildsAskTheSurchargeBeforeTheForm) {
  for (const rating::BuildRules* rules : {&rating::kCe18wv, &rating::kCe18hi}) {
    SCOPED_TRACE(std::string(rules->ProgramName));
    Begin("2<F2>11<F1>21<Enter>0", *rules);
    B().SetInt("policyWords", {40}, 0);
    ASSERT_TRUE(Machine());
    EXPECT_EQ(B().Int("stepWords", {sw::policyStep}), 10);
    EXPECT_EQ(Count("State Surcharge"), 2);
    EXPECT_EQ(Policy(40), 2);
    EXPECT_EQ(Policy(21), 1);
  }
}

// An error in a step abandons that step only: a switch of 0 names column -1
// of the item-9 table (error 9 in the package recompute); after the error
// screen the walk goes on at the factors. With the switch not 1 the option
// is asked (prompt 105, "1").
TEST_F(PolicyStepMachineTest, AnErrorInAStepAbandonsOnlyThatStep) {
  Begin("12<Enter><F2>11<Enter>0");
  B().SetInt("modificationFactorSwitch", {}, 0);
  B().SetText("itemNineRuleText", {}, std::string("\x01\x00", 2));
  ASSERT_TRUE(Machine());
  const std::string screens = Screens();
  const std::size_t error = screens.find("TKD Error code 9");
  ASSERT_NE(error, std::string::npos);
  EXPECT_LT(error, screens.find("Select Item"));
  EXPECT_EQ(Policy(41), 1);
  EXPECT_EQ(Policy(30), 1);
  EXPECT_EQ(Policy(21), 1);
  EXPECT_EQ(B().Int("stepWords", {sw::policyStep}), 9);
}

// The subline list: the subline picked is the one whose bit is set, the
// protective subline 2 giving 4 (the list leaves selectedItem at -1 after
// the "0" that ends it); leaving without a pick changes nothing.
TEST_F(PolicyStepMachineTest, TheSublinesChosenAreThoseActuallyPicked) {
  Begin("30");
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ChooseSublines(p); }));
  EXPECT_EQ(sublineRuns_, std::vector<int>{2});
  EXPECT_EQ(Policy(3), 4);
  Begin("0");
  B().SetInt("policyWords", {3}, 2);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ChooseSublines(p); }));
  EXPECT_EQ(Policy(3), 2);
  // Entered with the F1 code, bits 0 and 1 go first.
  Begin("0");
  B().SetInt("policyWords", {3}, 7);
  B().SetText("replyText", {}, "|1");
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ChooseSublines(p); }));
  EXPECT_EQ(Policy(3), 4);
}

// The exclusions through the list: items 1 (0.9) and 4 (1.05), both
// ranged in the sample, are marked: bits 1 and 4, 0.945 for subline 0,
// 1000 for products.
TEST_F(PolicyStepMachineTest, TheExclusionListMarksAndCombines) {
  Begin("2<Enter>0.9<Enter>5<Enter>1.05<Enter><Enter>");
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { EditExclusionList(p); }));
  EXPECT_EQ(Policy(23), 0x12);
  EXPECT_EQ(B().Int("exclusionFactors", {1}), 900);
  EXPECT_EQ(B().Int("exclusionFactors", {4}), 1050);
  EXPECT_EQ(B().Int("exclusionFactors", {13}), 945);
  EXPECT_EQ(B().Int("exclusionFactors", {14}), 1000);
}

class ModificationFactorTest : public PolicyStepMachineTest {
 protected:
  bool Edit() { return Run([](ClassEntryProgram& p) { EditModificationFactors(p); }); }
};

// Never set: items 1..9 become 1.0 (item 0 is the package's); F2 at the
// item question ends the editor with channel 1 closed.
TEST_F(ModificationFactorTest, AFirstVisitStartsTheItemsAtOne) {
  Begin("<F2>");
  B().SetReal("modificationFactors", {0}, 0.95f);
  ASSERT_TRUE(Edit());
  for (int i = 1; i <= 9; ++i) EXPECT_FLOAT_EQ(Item(i), 1.0f) << i;
  EXPECT_FLOAT_EQ(Item(0), 0.95f);
  EXPECT_FLOAT_EQ(Item(10), 0.95f);
  EXPECT_FALSE(machine_->channels().IsOpen(1));
  EXPECT_NE(Screens().find("RMF"), std::string::npos);
  EXPECT_EQ(B().Int("sectionTitleIndex"), 9);
}

// 1.25 typed for item 9 is kept as -1.25: 0.95 x -1.25 = -1.1875, Round3
// -1.188. With switch 2 item 0 typed as 0.9 too: -0.9 x -1.25 = 1.125, and
// both entered negates it: -1.125.
TEST_F(ModificationFactorTest, TypedItemsZeroAndNineAreOverrides) {
  Begin("91.25<Enter><F2>");
  B().SetReal("modificationFactors", {0}, 0.95f);
  ASSERT_TRUE(Edit());
  EXPECT_FLOAT_EQ(Item(9), -1.25f);
  EXPECT_FLOAT_EQ(Item(10), -1.188f);
  Begin("00.9<Enter><F2>");
  B().SetInt("modificationFactorSwitch", {}, 2);
  ASSERT_TRUE(Edit());
  EXPECT_FLOAT_EQ(Item(0), -0.9f);
  EXPECT_FLOAT_EQ(Item(10), -1.125f);
}

// With switch 1 item 0 is asked again; item 1 then takes 0.9. F1 at the
// value redraws and asks for an item again.
TEST_F(ModificationFactorTest, ItemZeroIsRefusedUnderSwitchOne) {
  Begin("010.9<Enter>3<F1><F2>");
  B().SetReal("modificationFactors", {0}, 0.95f);
  ASSERT_TRUE(Edit());
  EXPECT_FLOAT_EQ(Item(0), 0.95f);
  EXPECT_FLOAT_EQ(Item(1), 0.9f);
  EXPECT_FLOAT_EQ(Item(3), 1.0f);
  EXPECT_EQ(B().Text("replyText"), "|2");
}

// The bounds: edition 18 takes 0.001; 5.01 is refused and 5.00 taken;
// edition 17 refuses 0.0999 (below 0.1 by more than the driver's 0.00002)
// and takes 0.1.
TEST_F(ModificationFactorTest, TheBoundsByEdition) {
  Begin("10.001<Enter>25.01<Enter>5.00<Enter><F2>", rating::kCe18cw);
  ASSERT_TRUE(Edit());
  EXPECT_FLOAT_EQ(Item(1), 0.001f);
  EXPECT_FLOAT_EQ(Item(2), 5.0f);
  Begin("10.0999<Enter>0.1000<Enter><F2>", rating::kCe17cw);
  ASSERT_TRUE(Edit());
  EXPECT_FLOAT_EQ(Item(1), 0.1f);
}

// F1 at the item question ends the editor with the F1 code.
TEST_F(ModificationFactorTest, F1AtTheItemQuestionGoesBack) {
  Begin("<F1>");
  ASSERT_TRUE(Edit());
  EXPECT_EQ(B().Text("replyText"), "|1");
}

}  // namespace
}  // namespace glrate::class_entry
