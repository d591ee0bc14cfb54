#include "class_entry/list_selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "class_entry/class_entry_storage.h"
#include "class_entry/step_words.h"
#include "entry_support.h"

namespace glrate::class_entry {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// What a pick handler sees when the list runs it.
struct Pick {
  int mode, item, state;
  std::string helpLine;
  bool operator==(const Pick&) const = default;
};

class ListSelectionTest : public EntryProgramTest {
 protected:
  // The list of prompt p in mode 2 from an empty mask; the handler marks
  // the item it gets in state 1 and clears it in state 2.
  ClassEntryProgram& StartList(const std::string& keys, int prompt) {
    ClassEntryProgram& program = Start(keys);
    B().SetInt("stepWords", {step_word::selectionMask}, 0);
    B().SetInt("stepWords", {step_word::listPrompt}, static_cast<std::int16_t>(prompt));
    B().SetInt("stepWords", {step_word::listMode}, 2);
    B().SetInt("stepWords", {step_word::selectedItem}, 0);
    ProgramSeams seams = program.steps();
    seams.SublineListChoice = [this] {
      const int item = B().Int("stepWords", {step_word::selectedItem});
      const int state = B().Int("stepWords", {step_word::selectionState});
      picks_.push_back({2, item, state, B().Text("promptText", {73})});
      int mask = B().Int("stepWords", {step_word::selectionMask});
      mask = state == 1 ? (mask | (1 << item)) : (mask & ~(1 << item));
      B().SetInt("stepWords", {step_word::selectionMask}, static_cast<std::int16_t>(mask));
    };
    seams.ExclusionListChoice = [this] { picks_.push_back({1, 0, 0, ""}); };
    program.SetSteps(seams);
    return program;
  }
  int Step(int k) { return B().Int("stepWords", {k}); }

  std::vector<Pick> picks_;
};

// The help line as BuildKeyHelpLine writes it (prompt 73), from the sample's
// prompts 70 ("\1F2\0 = None") and 71 ("\1F2\0 = Done").
const std::string kSelectNone = "  \\1\\S\\0 \\G    \\1F2\\0 = None" + std::string(30, ' ');
const std::string kSelectMarked = "  \\1\\S\\0 \\G    \\1F2\\0 = Done    To \\1\\Q \\0Press \\1F3";
const std::string kRemoveMarked = "  \\5\\Q\\0 \\G    \\1F2\\0 = Done" + std::string(30, ' ');

TEST_F(ListSelectionTest, EnterOrZeroInTheSelectStateLeavesWithoutAPick) {
  // Prompt 0 is a one-key field (maximum -3); Enter and "0" both answer 0.
  for (const std::string keys : {"<Enter>", "0"}) {
    picks_.clear();
    StartList(keys, 0);
    ASSERT_TRUE(Run(RunListSelection)) << keys;
    EXPECT_TRUE(picks_.empty()) << keys;
    EXPECT_EQ(Step(step_word::selectionState), 0) << keys;
    EXPECT_EQ(Step(step_word::selectedItem), -1) << keys;  // 0 answered, then lowered
    EXPECT_EQ(B().Text("promptText", {73}), kSelectNone) << keys;
  }
}

TEST_F(ListSelectionTest, F3WithAMarkRemovesAndEnterReturnsToSelecting) {
  // "2" picks item 1 (0-based) and marks it; the line then offers F3. F3
  // enters the remove state; Enter there returns to selecting; "3" picks
  // item 2 under the marked list's line; Enter leaves.
  StartList("2<F3><Enter>3<Enter>", 0);
  ASSERT_TRUE(Run(RunListSelection));
  EXPECT_EQ(picks_, (std::vector<Pick>{{2, 1, 1, kSelectNone}, {2, 2, 1, kSelectMarked}}));
  EXPECT_EQ(Step(step_word::selectionMask), 6);
  EXPECT_EQ(Step(step_word::selectionState), 0);
  EXPECT_THAT(Screens(), HasSubstr("Select Item F2 = Done To Remove Press F3"));
  EXPECT_THAT(Screens(), HasSubstr("Remove Item F2 = Done"));
}

TEST_F(ListSelectionTest, RemovingTheLastMarkReturnsToSelecting) {
  // In the remove state "2" removes item 1, the only mark; with the mask
  // empty the next round selects again, so Enter leaves the list.
  StartList("2<F3>2<Enter>", 0);
  ASSERT_TRUE(Run(RunListSelection));
  EXPECT_EQ(picks_, (std::vector<Pick>{{2, 1, 1, kSelectNone}, {2, 1, 2, kRemoveMarked}}));
  EXPECT_EQ(Step(step_word::selectionMask), 0);
  EXPECT_EQ(Step(step_word::selectionState), 0);
  EXPECT_EQ(B().Text("promptText", {73}), kSelectNone);
}

TEST_F(ListSelectionTest, AMarkedListOffersF3OnlyWhileSelecting) {
  // With item 0 marked before the list starts, the select line offers F3
  // and names the marked list's prompt 71; F3 then Enter, Enter: no pick.
  StartList("<F3><Enter><Enter>", 0);
  B().SetInt("stepWords", {step_word::selectionMask}, 1);
  ASSERT_TRUE(Run(RunListSelection));
  EXPECT_TRUE(picks_.empty());
  EXPECT_EQ(B().Text("promptText", {73}), kSelectMarked);
  EXPECT_THAT(Screens(), HasSubstr("Remove Item F2 = Done"));
}

TEST_F(ListSelectionTest, SelectedItemIsOneBelowTheLastAnswerAfterTheList) {
  // A pick of 2 leaves selectedItem 1 while the handler runs. Enter then:
  // prompt 128 (maximum -11, a line read, no noCurrentValue) shows the
  // current 1 and takes Enter as unchanged, so 1 is lowered to 0; the
  // sample's prompt 0 has noCurrentValue, so Enter answers 0 and leaves -1.
  struct Case {
    int prompt;
    std::string keys;
    int after;
  };
  for (const Case& c : {Case{128, "2<Enter><Enter>", 0}, Case{0, "2<Enter>", -1}}) {
    picks_.clear();
    StartList(c.keys, c.prompt);
    ASSERT_TRUE(Run(RunListSelection)) << c.prompt;
    ASSERT_EQ(picks_.size(), 1u) << c.prompt;
    EXPECT_EQ(picks_[0].item, 1) << c.prompt;
    EXPECT_EQ(Step(step_word::selectedItem), c.after) << c.prompt;
  }
}

TEST_F(ListSelectionTest, ModeOneRunsTheExclusionHandler) {
  StartList("1<Enter>", 0);
  B().SetInt("stepWords", {step_word::listMode}, 1);
  ASSERT_TRUE(Run(RunListSelection));
  EXPECT_EQ(picks_, (std::vector<Pick>{{1, 0, 0, ""}}));
}

// The code list over entries written to the sample's work file.
class CodeListTest : public EntryProgramTest {
 protected:
  // Entry e in slot 0, written with its text record.
  void Write(int e, int subline, int status, float code, const std::string& description) {
    B().SetInt("entryIndex", {}, 0);
    B().SetInt("entryWords", {0, 0}, static_cast<std::int16_t>(e));
    B().SetInt("entryWords", {0, 1}, static_cast<std::int16_t>(subline));
    B().SetInt("entryWords", {0, kCompanionAnswerWord}, kNoCompanion);
    B().SetReal("entryReals", {0, 0}, code);
    B().SetText("entryTexts", {0, 0}, description);
    B().SetText("entryTexts", {0, 3}, "950615");
    B().SetInt("entryRecordTable", {e, kSublineColumn}, static_cast<std::int16_t>(subline));
    B().SetInt("entryRecordTable", {e, kStatusColumn}, static_cast<std::int16_t>(status));
    program_->storage().WriteClassEntry();
    B().SetInt("policyWords", {kEntryCountWord}, static_cast<std::int16_t>(e));
  }
  // Three entries: 1 new on subline 0, 2 removed (6) on subline 1 with a
  // description of 90 characters, 3 removed (7) on subline 0 without one.
  void WriteThree() {
    Write(1, 0, 1, 10010, "Clerical Office");
    Write(2, 1, 6, 20020, long_);
    Write(3, 0, 7, 30030, "");
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream lines(program_->machine().console().Text());
    for (std::string line; std::getline(lines, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line);
    }
    return rows;
  }
  std::vector<int> Paused() { return paused_; }
  void CountPauses() {
    ProgramSeams seams = program_->steps();
    seams.PauseIfKeyPressed = [this](int colour) { paused_.push_back(colour); };
    program_->SetSteps(seams);
  }

  // 90 characters: "0123456789" nine times.
  std::string long_ = [] {
    std::string s;
    for (int i = 0; i < 9; ++i) s += "0123456789";
    return s;
  }();
  std::vector<int> paused_;
};

TEST_F(CodeListTest, EveryEntryIsListedWithItsLinesAndTheCount) {
  // Keys: the one key of prompt 72 (a key field).
  Start("x");
  WriteThree();
  CountPauses();
  B().SetInt("stepWords", {step_word::codeListFilter}, 0);
  ASSERT_TRUE(Run(ListClassCodes));
  const std::vector<std::string> rows = Rows();
  // Line 1: "Code Number" + " 1" + two blanks + PRINT's " 10010 ", then
  // "  Rev. " + the change date + two blanks + statusTexts (1) "New".
  auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(has("Code Number 1   10010   Rev. 950615  New"));
  EXPECT_TRUE(has("Clerical Office"));
  EXPECT_TRUE(has("Code Number 2   20020   Rev. 950615  Removed"));
  // The description's first 70 characters: seven times "0123456789".
  EXPECT_TRUE(has(long_.substr(0, 70)));
  EXPECT_TRUE(has("Code Number 3   30030   Rev. 950615  Removed"));
  EXPECT_THAT(Screens(), HasSubstr("Total Codes 3"));
  EXPECT_EQ(B().Int("stepWords", {step_word::listedCount}), 3);
  EXPECT_EQ(B().Text("promptText", {72}), "");
  // The pause colour is screenColors (2) of the sample, for every entry.
  const int colour = B().Int("screenColors", {2});
  EXPECT_EQ(Paused(), (std::vector<int>{colour, colour, colour}));
}

TEST_F(CodeListTest, FilterTwoListsRemovedEntriesOnly) {
  Start("x");
  WriteThree();
  B().SetInt("stepWords", {step_word::codeListFilter}, 2);
  ASSERT_TRUE(Run(ListClassCodes));
  const std::string words = test_support::Words(program_->machine().console().Text());
  EXPECT_THAT(words, Not(HasSubstr("Code Number 1 ")));
  EXPECT_THAT(words, HasSubstr("Code Number 2 "));
  EXPECT_THAT(words, HasSubstr("Code Number 3 "));
  EXPECT_THAT(Screens(), HasSubstr("Total Codes 2"));
}

TEST_F(CodeListTest, AtTheSublineLevelOnlyTheSublinesEntriesShowButAllPause) {
  // Filter 1 (statuses 1..6) passes entries 1 and 2; at level 2 with
  // selectedItem 1 only entry 2 is shown, yet both are paced.
  Start("x");
  WriteThree();
  CountPauses();
  B().SetInt("stepWords", {step_word::codeListFilter}, 1);
  B().SetInt("stepWords", {step_word::actionLevel}, 2);
  B().SetInt("stepWords", {step_word::selectedItem}, 1);
  ASSERT_TRUE(Run(ListClassCodes));
  const std::string words = test_support::Words(program_->machine().console().Text());
  EXPECT_THAT(words, Not(HasSubstr("Code Number 1 ")));
  EXPECT_THAT(words, HasSubstr("Code Number 2 "));
  EXPECT_THAT(Screens(), HasSubstr("Total Codes 1"));
  EXPECT_EQ(Paused().size(), 2u);
}

TEST_F(CodeListTest, NoEntryGivesNoCodesFound) {
  Start("x");
  B().SetInt("policyWords", {kEntryCountWord}, 0);
  ASSERT_TRUE(Run(ListClassCodes));
  EXPECT_THAT(Screens(), HasSubstr("No Codes Found"));
  EXPECT_EQ(B().Int("stepWords", {step_word::listedCount}), 0);
}

}  // namespace
}  // namespace glrate::class_entry
