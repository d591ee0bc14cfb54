// The exclusions and endorsements and the subline list's pick handlers, in
// the test process on the sample's block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_entry/policy_steps.h"
#include "entry_support.h"
#include "rating/step_words.h"

namespace glrate::class_entry {
namespace {

namespace sw = rating::step_word;

class SublineChoiceTest : public EntryProgramTest {
 protected:
  ClassEntryProgram& StartCounting(const std::string& keys) {
    ClassEntryProgram& p = Start(keys);
    ProgramSeams seams = p.steps();
    seams.SublineSteps = [this] { sublineRuns_.push_back(B().Int("sublineIndex")); };
    p.SetSteps(seams);
    return p;
  }
  void Pick(int item, int state, int mask) {
    B().SetInt("stepWords", {sw::selectedItem}, static_cast<std::int16_t>(item));
    B().SetInt("stepWords", {sw::selectionState}, static_cast<std::int16_t>(state));
    B().SetInt("stepWords", {sw::selectionMask}, static_cast<std::int16_t>(mask));
  }
  int Mask() { return B().Int("stepWords", {sw::selectionMask}); }
  int Factor(int i) { return B().Int("exclusionFactors", {i}); }
  int Policy(int i) { return B().Int("policyWords", {i}); }
  int Status(int k) { return B().Int("entryRecordTable", {k, 2}); }
  std::vector<int> sublineRuns_;
};

struct CombineCase {
  const char* name;
  int bits;
  std::vector<int> factors;  // items 0..6
  int premises;
  int products;
};

// The product of the marked items 0..6 (factor / 1000), Round3, times 1000
// to the nearest integer; element 14 the same for item 6 alone.
// 0.9 x 1.05 x 0.8 = 0.756; 1.25 x 1.1 = 1.375.
const CombineCase kCombineCases[] = {
    {"ZeroThreeAndSix", 0x49, {900, 0, 0, 1050, 0, 0, 800}, 756, 800},
    {"NoneMarked", 0, {900, 0, 0, 1050, 0, 0, 800}, 1000, 1000},
    {"SixAlone", 0x40, {0, 0, 0, 0, 0, 0, 800}, 800, 800},
    {"OneAndThreeOnly", 0x0A, {0, 1250, 0, 1100, 0, 0, 800}, 1375, 1000},
    // Items 7 and 8 carry no factor and do not enter.
    {"SevenAndEightDoNotEnter", 0x180, {900, 0, 0, 0, 0, 0, 0}, 1000, 1000},
};

class CombineCases : public SublineChoiceTest, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombineCases, TheTwoCompositeFactors) {
  const CombineCase& c = GetParam();
  Start("");
  B().SetInt("policyWords", {23}, static_cast<std::int16_t>(c.bits));
  for (int i = 0; i < static_cast<int>(c.factors.size()); ++i) {
    B().SetInt("exclusionFactors", {i}, static_cast<std::int16_t>(c.factors[i]));
  }
  CombineExclusionFactors(B());
  EXPECT_EQ(Factor(13), c.premises);
  EXPECT_EQ(Factor(14), c.products);
}

INSTANTIATE_TEST_SUITE_P(Marks, CombineCases, ::testing::ValuesIn(kCombineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample's item 1 ranges over 800..1000: "0.9" is 900; marking 1
// unmarks 0. The range shows as \X ".8" and \Y "1".
TEST_F(SublineChoiceTest, MarkingOneUnmarksZero) {
  StartCounting("0.9<Enter>");
  Pick(1, 1, 0x01);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Factor(1), 900);
  EXPECT_EQ(Mask(), 0x02);
  EXPECT_EQ(B().Text("substText", {24}), ".8");
  EXPECT_EQ(B().Text("substText", {25}), "1");
  EXPECT_NE(Screens().find("Designated Operations Ltd"), std::string::npos);
}

// 1.2 is above the range and asked again; 0.85 is taken. Item 0 then
// unmarks 1.
TEST_F(SublineChoiceTest, ARangedFactorOutsideItsBoundsIsAskedAgain) {
  StartCounting("1.2<Enter>0.85<Enter>");
  Pick(0, 1, 0x02);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Factor(0), 850);
  EXPECT_EQ(Mask(), 0x01);
}

// The sample's item 3 is fixed at 1050: its factor 0 takes 1.05, which Enter
// keeps; it is marked.
TEST_F(SublineChoiceTest, AFixedItemOffersItsBound) {
  StartCounting("<Enter>");
  Pick(3, 1, 0);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Factor(3), 1050);
  EXPECT_EQ(Mask(), 0x08);
}

// A fixed item still takes any factor from 0.0001 to 2.0.
TEST_F(SublineChoiceTest, AFixedItemTakesUpToTwo) {
  StartCounting("2.01<Enter>2.00<Enter>");
  Pick(3, 1, 0);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Factor(3), 2000);
}

// F1 at prompt 130 or 129 leaves the item unmarked and its factor as it was
// (the fixed item's 0 has become its bound before the question).
TEST_F(SublineChoiceTest, F1AtTheFactorLeavesTheItemUnmarked) {
  StartCounting("<F1>");
  B().SetInt("exclusionFactors", {1}, 950);
  Pick(1, 1, 0x01);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Factor(1), 950);
  EXPECT_EQ(Mask(), 0x01);
  StartCounting("<F1>");
  Pick(3, 1, 0);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Factor(3), 1050);
  EXPECT_EQ(Mask(), 0);
}

// Items 7 and 8 ask nothing; 7 unmarks 8. State 2 unmarks.
TEST_F(SublineChoiceTest, SevenAndEightExcludeEachOtherWithoutAFactor) {
  StartCounting("");
  Pick(7, 1, 0x100);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Mask(), 0x80);
  Pick(7, 2, 0x81);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { ExclusionListChoice(p); }));
  EXPECT_EQ(Mask(), 0x01);
}

// Subline 2 cannot be picked while subline 0 is marked, nor 0 while 2 is.
TEST_F(SublineChoiceTest, TheProtectiveSublineExcludesTheOthers) {
  StartCounting("");
  Pick(2, 1, 0x01);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { SublineListChoice(p); }));
  Pick(0, 1, 0x04);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { SublineListChoice(p); }));
  EXPECT_TRUE(sublineRuns_.empty());
  Pick(2, 1, 0);
  B().SetInt("pickedSubline", {}, -1);
  ASSERT_TRUE(Run([](ClassEntryProgram& p) { SublineListChoice(p); }));
  EXPECT_EQ(sublineRuns_, std::vector<int>{2});
  EXPECT_EQ(B().Int("pickedSubline"), 2);
  EXPECT_EQ(B().Text("titleText"), "Owners and Contractors Protective");
}

class RemoveSublineTest : public SublineChoiceTest {
 protected:
  // Subline 0 in `status` with entries 1 (status 4), 2 (status 0: waiting
  // to be deleted), 4 (no record); entry 3 on subline 1. 4 entries, 3
  // active, 2 of them on subline 0; sublines 0 and 1 marked and chosen.
  void SetUpSubline(int status) {
    B().SetInt("policyWords", {0}, static_cast<std::int16_t>(status));
    B().SetInt("policyWords", {33}, 4);
    B().SetInt("policyWords", {34}, 3);
    B().SetInt("policyWords", {3}, 0x03);
    const int rows[4][3] = {{2, 0, 4}, {4, 0, 0}, {6, 1, 4}, {0, 0, 4}};
    for (int k = 1; k <= 4; ++k) {
      for (int c = 0; c < 3; ++c) B().SetInt("entryRecordTable", {k, c}, static_cast<std::int16_t>(rows[k - 1][c]));
    }
    for (int w = 0; w <= 10; ++w) B().SetInt("sublineResultWords", {0, w}, static_cast<std::int16_t>(w == 3 ? 2 : 7));
    B().SetInt("actionNumber", {}, 6);
    B().SetInt("stepWords", {sw::policyChangeWord}, 0);
    Pick(0, 2, 0x03);
  }
  void Remove() { ASSERT_TRUE(Run([](ClassEntryProgram& p) { SublineListChoice(p); })); }
};

// Status 4 becomes 6, and so do its stored entries, but the one waiting for
// deletion stays 0 and the one without a record is not touched; 3 - 2 = 1
// active; words 1..8 of the subline 0 (0 and 9, 10 kept); bit 0 goes from
// the mask and the chosen sublines; action 6 sets bit 5 of the change word.
TEST_F(RemoveSublineTest, AStatusFourSublineAndItsEntriesBecomeSix) {
  StartCounting("");
  SetUpSubline(4);
  Remove();
  EXPECT_EQ(Policy(0), 6);
  EXPECT_EQ(Status(1), 6);
  EXPECT_EQ(Status(2), 0);
  EXPECT_EQ(Status(3), 4);
  EXPECT_EQ(Status(4), 4);
  EXPECT_EQ(Policy(34), 1);
  for (int w = 1; w <= 8; ++w) EXPECT_EQ(B().Int("sublineResultWords", {0, w}), 0) << w;
  EXPECT_EQ(B().Int("sublineResultWords", {0, 0}), 7);
  EXPECT_EQ(B().Int("sublineResultWords", {0, 9}), 7);
  EXPECT_EQ(Mask(), 0x02);
  EXPECT_EQ(Policy(3), 0x02);
  EXPECT_EQ(B().Int("stepWords", {sw::policyChangeWord}), 0x20);
  EXPECT_TRUE(sublineRuns_.empty());
}

// Status 3 becomes 7; status 1 and 2 (new) become 0.
TEST_F(RemoveSublineTest, TheRemovedStatusByTheStatus) {
  for (auto [from, to] : {std::pair{3, 7}, std::pair{1, 0}, std::pair{2, 0}}) {
    StartCounting("");
    SetUpSubline(from);
    Remove();
    EXPECT_EQ(Policy(0), to) << from;
    EXPECT_EQ(Status(1), to) << from;
  }
}

// Status 5 shows prompt 133 and changes nothing.
TEST_F(RemoveSublineTest, AChangedSublineCannotBeRemoved) {
  StartCounting("x");
  SetUpSubline(5);
  Remove();
  EXPECT_EQ(Policy(0), 5);
  EXPECT_EQ(Status(1), 4);
  EXPECT_EQ(Policy(34), 3);
  EXPECT_EQ(Mask(), 0x03);
  EXPECT_NE(Screens().find("Subline cannot be removed"), std::string::npos);
}

// A subline already removed (6 or 7) or never set up (0) is left as it is:
// its entries kept for reinstating stay 6, the counts and marks as they were.
TEST_F(RemoveSublineTest, ASecondRemovalChangesNothing) {
  for (int status : {6, 7, 0}) {
    StartCounting("");
    SetUpSubline(status);
    B().SetInt("entryRecordTable", {1, 2}, 6);
    Remove();
    EXPECT_EQ(Policy(0), status);
    EXPECT_EQ(Status(1), 6);
    EXPECT_EQ(Policy(34), 3);
    EXPECT_EQ(Mask(), 0x03);
    EXPECT_EQ(B().Int("stepWords", {sw::policyChangeWord}), 0);
  }
}

}  // namespace
}  // namespace glrate::class_entry
