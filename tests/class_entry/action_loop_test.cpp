#include "class_entry/action_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "class_entry/class_entry_program.h"
#include "class_entry/class_entry_storage.h"
#include "handover/layout.h"
#include "platform/faults.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/work_file_records.h"
#include "screen/screen_call_block.h"
#include "support/screen_block.h"
#include "support/session.h"
#include "support/test_support.h"

namespace glrate::class_entry {
namespace {

namespace fs = std::filesystem;
using namespace step_word;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The description as the records hold it, padded to its field.
std::string Trimmed(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

// What the worksheet start of the doubles throws in place of replacing the
// process.
struct Started {
  std::string program;
};

// Keys served one by one. Each read notes whether the error screen asked
// for it (the cursor waits behind its last line), and a test can act on the
// block when a given key is read.
class NotingKeys : public platform::KeySource {
 public:
  NotingKeys(const platform::Console& console, std::vector<std::string> keys)
      : console_(console), keys_(std::move(keys)) {}
  std::string WaitKey() override {
    if (served_ == keys_.size()) throw platform::ProgramEnd{3};
    std::string row;
    for (int column = 1; column < console_.Column(); ++column) {
      row += static_cast<char>(console_.At(console_.Row(), column).character);
    }
    atErrorScreen.push_back(row == "Press Return to Continue");
    const std::size_t n = served_++;
    if (onKey) onKey(n);
    return keys_[n];
  }
  std::optional<std::string> PollKey() override { return std::nullopt; }

  std::vector<bool> atErrorScreen;
  std::function<void(std::size_t)> onKey;

 private:
  const platform::Console& console_;
  std::vector<std::string> keys_;
  std::size_t served_ = 0;
};

const std::string kEnterKey(1, platform::key::kEnter);
const std::string kF1Key = platform::key::Extended(platform::key::kF1);
const std::string kF3Key = platform::key::Extended(platform::key::kF1 + 2);

constexpr int kIntegerField = static_cast<int>(screen::FieldTypeCode::IntegerField);
constexpr int kPromptOnly = static_cast<int>(screen::FieldTypeCode::PromptOnlyField);

class ActionLoopTest : public ::testing::Test {
 protected:
  ActionLoopTest() {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("glrate-loop-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ActionLoopTest() override {
    program_.reset();
    machine_.reset();
    ::unsetenv(platform::kKeysEnvironment);
    ::unsetenv(platform::kScreenLogEnvironment);
    fs::remove_all(dir_);
  }

  // The block with the screen tables, the three action prompts and their
  // name tables, on the build's layout.
  handover::Image& Block(const rating::BuildRules& rules = rating::kCe18la) {
    rules_ = &rules;
    block_.emplace(*handover::Layout::ForBuild(rules.ProgramName));
    handover::Image& b = *block_;
    test_support::SetScreenBasics(b);
    b.SetText("inputPrefix", {}, "? ");
    b.SetText("substText", {46}, "Policy");
    b.SetText("substText", {39}, "Actions");
    b.SetText("fileNames", {3}, "WS");
    const char* sublines[] = {"Premises", "Products", "Protective"};
    for (int s = 0; s < 3; ++s) b.SetText("sublineNames", {s}, sublines[s]);
    const struct {
      int prompt;
      const char* names;
      const char* prefix;
      int count;
    } levels[] = {{80, "policyActionNames", "policy", 11},
                  {96, "sublineActionNames", "subline", 8},
                  {99, "classActionNames", "class", 15}};
    for (const auto& l : levels) {
      for (int a = 1; a <= l.count; ++a) b.SetText(l.names, {a - 1}, std::string(l.prefix) + " " + std::to_string(a));
      b.SetText("promptText", {l.prompt}, "Select Action");
      // The program sets prompt 80's maximum to the policy level's count;
      // the caller's rows of the other two allow 0, the empty answer. None
      // offers the current action as the answer's default.
      const int maximum = l.prompt == 80 ? l.count : -l.count;
      b.SetInt("fieldAttr", {l.prompt, screen::field_attr::maximum}, static_cast<std::int16_t>(maximum));
      b.SetInt("fieldAttr", {l.prompt, screen::field_attr::fieldType}, kIntegerField);
      b.SetInt("fieldAttr", {l.prompt, screen::field_attr::fieldFlags},
               static_cast<std::int16_t>(1 << screen::field_flag::noCurrentValue));
    }
    b.SetText("promptText", {113}, "F3 = Worksheet");
    b.SetText("promptText", {114}, "F2 = Previous Level");
    b.SetInt("fieldAttr", {113, screen::field_attr::fieldType}, kPromptOnly);
    b.SetInt("fieldAttr", {114, screen::field_attr::fieldType}, kPromptOnly);
    b.SetInt("policyWords", {kLastRecordNumberWord}, 1);
    b.SetInt("policyWords", {kEntryGroupSizeWord}, 5);
    return b;
  }

  // The machine on a key script with F1-F3 typing the reply codes, the work
  // file as channel 2, and the program with doubles for the three action
  // handlers and the worksheet start.
  ClassEntryProgram& Start(const std::string& keys) {
    if (!block_) Block();
    test_support::Spit(dir_ / "keys", keys);
    ::setenv(platform::kKeysEnvironment, (dir_ / "keys").c_str(), 1);
    ::unsetenv(platform::kKeysDescriptorEnvironment);
    ::setenv(platform::kScreenLogEnvironment, (dir_ / "screens").c_str(), 1);
    ::unsetenv(platform::kScreenLogDescriptorEnvironment);
    machine_ = std::make_unique<platform::Machine>("glrate_class_entry_tests", platform::HandOverNeed::kNone);
    machine_->channels().OpenRandom(platform::kWorkFileChannel, (dir_ / "WORK").string(), rating::kWorkRecordLength,
                                    platform::Access::kReadWrite, platform::Missing::kCreate);
    for (int key = 1; key <= 3; ++key) machine_->keyboard().SetSoftKey(key, "|" + std::to_string(key) + "\r");
    program_ = std::make_unique<ClassEntryProgram>(*machine_, *block_, *rules_);
    ProgramSeams steps = program_->steps();
    steps.PolicyActions = [this] { Handle("policy"); };
    steps.SublineActions = [this] { Handle("subline"); };
    steps.ClassActions = [this] { Handle("class"); };
    program_->SetSteps(steps);
    ProgramStarts starts;
    starts.InPlace = [](std::string_view name) { throw Started{std::string(name)}; };
    starts.Fresh = [](std::string_view name) { throw Started{"fresh " + std::string(name)}; };
    program_->SetStarts(starts);
    return *program_;
  }

  // The loop started at a level on subline 1 (subline index 0); at the
  // class level on stored entry 1.
  void AtLevel(int level, const std::string& keys) {
    Block();
    Start(keys);
    if (level == 3) StoredEntry(1, 0, 1, "Carpentry");
    SetWord(actionLevel, level);
    SetWord(pendingSubline, 1);
    SetWord(chosenEntry, 1);
  }

  // A handler double: notes the level and action, then runs what the test
  // gave for that action.
  void Handle(const std::string& level) {
    const std::string call = level + " " + std::to_string(block_->Int("actionNumber"));
    calls_.push_back(call);
    titles_.push_back(block_->Text("titleText"));
    if (auto found = actions_.find(call); found != actions_.end()) found->second();
  }

  // The loop until it returns ("returned"), the worksheet starts
  // ("worksheet") or the key script runs out ("keys ended").
  std::string Loop() {
    try {
      ActionLoop(*program_);
    } catch (const Started& started) {
      EXPECT_EQ(started.program, "WS");
      return "worksheet";
    } catch (const platform::ProgramEnd&) {
      return "keys ended";
    }
    return "returned";
  }

  int Word(int n) { return block_->Int("stepWords", {n}); }
  void SetWord(int n, int v) { block_->SetInt("stepWords", {n}, static_cast<std::int16_t>(v)); }
  void MarkAction() {
    const int a = block_->Int("actionNumber");
    SetWord(policyChangeWord, Word(policyChangeWord) | (1 << (a - 1)));
  }
  std::string Screens() { return test_support::Slurp(dir_ / "screens"); }

  // Entry e on subline s with status and description, stored on the work
  // file and gone from the group again, as the entry choice finds it.
  void StoredEntry(int e, int s, int status, const std::string& description) {
    handover::Image& b = *block_;
    b.SetInt("entryWords", {0, 0}, static_cast<std::int16_t>(e));
    b.SetInt("entryWords", {0, 1}, static_cast<std::int16_t>(s));
    b.SetInt("entryWords", {0, kCompanionAnswerWord}, kNoCompanion);
    b.SetText("entryTexts", {0, 0}, description);
    b.SetReal("entryReals", {0, 0}, 91580.0f);
    b.SetInt("entryRecordTable", {e, kStatusColumn}, static_cast<std::int16_t>(status));
    b.SetInt("policyWords", {33}, static_cast<std::int16_t>(e));
    program_->storage().SaveClassEntries();
    program_->storage().ClearEntryGroup();
  }
  // The entry as the work file holds it, read into slot 0.
  std::string StoredDescription(int e) {
    program_->storage().ClearEntryGroup();
    block_->SetInt("entryIndex", {}, 0);
    block_->SetInt("entryWords", {0, 0}, static_cast<std::int16_t>(e));
    program_->storage().ReadClassEntry();
    return block_->Text("entryTexts", {0, 0});
  }

  fs::path dir_;
  const rating::BuildRules* rules_ = nullptr;
  std::optional<handover::Image> block_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<ClassEntryProgram> program_;
  std::vector<std::string> calls_, titles_;
  std::map<std::string, std::function<void()>> actions_;
};

TEST_F(ActionLoopTest, F1AtThePolicyLevelWithoutChangesEndsTheLoop) {
  Block();
  Start("<F1>");
  // A level visit starts from cleared words, whatever the block held.
  for (int n : {changeFlag, progressDisplay, policyChangeWord, policyLevelChangeWord, sublineLevelChangeWord, 120,
                121, 122, 123, 124, 125, 158, pendingSubline}) {
    SetWord(n, 0x10);
  }
  block_->SetInt("OverrideLock", {}, 1);
  EXPECT_EQ(Loop(), "returned");
  EXPECT_EQ(Word(actionLevel), 0);
  EXPECT_THAT(calls_, IsEmpty());
  for (int n : {changeFlag, progressDisplay, policyChangeWord, policyLevelChangeWord, sublineLevelChangeWord, 120,
                121, 122, 123, 124, 125, 158, pendingSubline}) {
    EXPECT_EQ(Word(n), 0) << n;
  }
  EXPECT_EQ(block_->Int("OverrideLock"), 0);
  EXPECT_EQ(Word(recomputeFlag), 0);
  EXPECT_EQ(Word(outputMenuFlag), 0);
  // actionLevel 0 on entry is the first time round: the policy level.
  const std::string screens = Screens();
  EXPECT_THAT(screens, HasSubstr("Policy Actions"));
  EXPECT_THAT(screens, HasSubstr("policy 11"));
  EXPECT_THAT(screens, HasSubstr("F2 = Previous Level"));
  EXPECT_THAT(screens, HasSubstr("F3 = Worksheet"));
  EXPECT_EQ(block_->Int("promptNumber"), 80);
}

TEST_F(ActionLoopTest, TheKeysMoveBetweenTheLevels) {
  // F1, F2 and an empty answer go one level up, F3 keeps the level and goes
  // to the worksheet with its output menu. F3 as the second key shows where
  // the first one led. At the policy level the prompt's maximum, which the
  // program sets, makes 0 no answer: the empty answer is asked again.
  const struct {
    int level;
    const char* keys;
    const char* outcome;
    int levelAfter;
  } cases[] = {
      {1, "<F1>", "returned", 0},         {1, "<F2>", "returned", 0},         {1, "<Enter><F3>", "worksheet", 1},
      {1, "<F3>", "worksheet", 1},        {2, "<F1><F3>", "worksheet", 1},    {2, "<F2><F3>", "worksheet", 1},
      {2, "<Enter><F3>", "worksheet", 1}, {2, "<F3>", "worksheet", 2},        {3, "<F1><F3>", "worksheet", 2},
      {3, "<F2><F3>", "worksheet", 2},    {3, "<Enter><F3>", "worksheet", 2}, {3, "<F3>", "worksheet", 3},
      {2, "<F1><F1>", "returned", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.keys);
    AtLevel(c.level, c.keys);
    EXPECT_EQ(Loop(), c.outcome);
    EXPECT_EQ(Word(actionLevel), c.levelAfter);
    EXPECT_EQ(Word(outputMenuFlag), std::string(c.outcome) == "worksheet" ? 1 : 0);
    EXPECT_EQ(Word(recomputeFlag), 0);
    EXPECT_EQ(block_->Int("actionNumber"), 0);
    EXPECT_THAT(calls_, IsEmpty());
    program_.reset();
    machine_.reset();
  }
}


TEST_F(ActionLoopTest, EachLevelAsksItsOwnPromptUnderItsOwnTitle) {
  const struct {
    int level;
    int prompt;
    const char* title;
    const char* call;
    const char* keys;  // up to 9 actions take a single key
  } cases[] = {{1, 80, "Policy Actions", "policy 4", "4<Enter><F3>"},
               {2, 96, "Products", "subline 4", "4<F3>"},
               {3, 99, "Products", "class 4", "4<Enter><F3>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Block();
    calls_.clear();
    titles_.clear();
    Start(c.keys);
    if (c.level == 3) StoredEntry(2, 1, 1, "Carpentry");
    SetWord(actionLevel, c.level);
    SetWord(pendingSubline, -2);  // a subline chosen and marked: still subline 1
    SetWord(chosenEntry, 2);
    EXPECT_EQ(Loop(), "worksheet");
    EXPECT_EQ(block_->Int("promptNumber"), c.prompt);
    ASSERT_THAT(calls_, ElementsAre(c.call));
    // The handler runs under the action's name.
    EXPECT_EQ(titles_[0], block_->Text(c.level == 1 ? "policyActionNames" : c.level == 2 ? "sublineActionNames"
                                                                                          : "classActionNames",
                                       {3}));
    EXPECT_THAT(Screens(), HasSubstr(c.title));
    if (c.level > 1) {
      EXPECT_EQ(Word(pendingSubline), 2);
      EXPECT_EQ(block_->Int("sublineIndex"), 1);
    }
    if (c.level == 3) {
      EXPECT_THAT(Screens(), HasSubstr("Code Number 2"));
    }
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ActionLoopTest, EditionEighteenBindsTheActionPromptsAndEditionSeventeenLeavesThemToTheCaller) {
  handover::Image& b18 = Block(rating::kCe18la);
  Start("<F3>");
  EXPECT_EQ(Loop(), "worksheet");
  EXPECT_EQ(b18.Int("fieldAttr", {80, screen::field_attr::boundAddress}),
            handover::IntTable(b18, "actionNumber").Address());
  EXPECT_EQ(b18.Int("fieldAttr", {80, screen::field_attr::choiceList}),
            handover::TextTable(b18, "policyActionNames").Address(0));
  program_.reset();
  machine_.reset();

  handover::Image& b17 = Block(rating::kCe17cw);
  const std::int16_t bound = handover::IntTable(b17, "actionNumber").Address();
  const std::int16_t list = handover::TextTable(b17, "policyActionNames").Address(0);
  b17.SetInt("fieldAttr", {80, screen::field_attr::boundAddress}, bound);
  b17.SetInt("fieldAttr", {80, screen::field_attr::choiceList}, list);
  b17.SetInt("fieldAttr", {96, screen::field_attr::boundAddress}, 0);
  Start("3<Enter><F3>");
  // The caller's row 96 binds nothing: the answer stays in replyText and
  // actionNumber keeps the 0 it had, which leaves the subline level.
  SetWord(actionLevel, 2);
  SetWord(pendingSubline, 1);
  EXPECT_EQ(Loop(), "worksheet");
  EXPECT_EQ(b17.Int("fieldAttr", {96, screen::field_attr::boundAddress}), 0);
  EXPECT_EQ(b17.Int("fieldAttr", {96, screen::field_attr::choiceList}), 0);
  EXPECT_EQ(b17.Int("fieldAttr", {80, screen::field_attr::boundAddress}), bound);
  EXPECT_THAT(calls_, IsEmpty());
  EXPECT_EQ(Word(actionLevel), 1);
}

TEST_F(ActionLoopTest, EachLevelKeepsItsOwnChangeWordAndMarksItsActions) {
  Block();
  Start("1<Enter>3<Enter>6<Enter>2<F3>");
  std::vector<int> masks;
  actions_["policy 1"] = [&] { MarkAction(); };
  actions_["policy 3"] = [&] {
    masks.push_back(block_->Int("markMask"));
    masks.push_back(Word(policyChangeWord));
    MarkAction();
  };
  // Going down with changes would go to the worksheet first (below); this
  // double drops them, so the subline level follows at once.
  actions_["policy 6"] = [&] {
    masks.push_back(Word(policyLevelChangeWord));
    SetWord(policyChangeWord, 0);
    SetWord(pendingSubline, 3);
    ChangeLevel(*program_);
  };
  actions_["subline 2"] = [&] {
    masks.push_back(block_->Int("markMask"));
    masks.push_back(Word(policyChangeWord));
    // The subline actions also mark the policy level's word.
    SetWord(policyLevelChangeWord, 0x10);
    MarkAction();
  };
  EXPECT_EQ(Loop(), "worksheet");
  EXPECT_THAT(calls_, ElementsAre("policy 1", "policy 3", "policy 6", "subline 2"));
  // Action 3 saw action 1's mark; the level word had both before action 6;
  // the subline level started from nothing.
  EXPECT_THAT(masks, ElementsAre(1, 1, 5, 0, 0));
  EXPECT_EQ(Word(actionLevel), 2);
  EXPECT_EQ(block_->Int("sublineIndex"), 2);
  EXPECT_EQ(Word(sublineLevelChangeWord), 2);
  EXPECT_EQ(Word(policyChangeWord), 2);
  EXPECT_EQ(Word(recomputeFlag), 1);
  EXPECT_EQ(Word(outputMenuFlag), 1);
}

TEST_F(ActionLoopTest, APolicyChangeThenASublineChoiceGoesToTheWorksheetFirst) {
  Block();
  Start("5<Enter>6<Enter>");
  actions_["policy 5"] = [&] { MarkAction(); };
  actions_["policy 6"] = [&] {
    SetWord(pendingSubline, 1);
    ChangeLevel(*program_);
  };
  EXPECT_EQ(Loop(), "worksheet");
  EXPECT_THAT(calls_, ElementsAre("policy 5", "policy 6"));
  EXPECT_EQ(Word(actionLevel), 2);
  EXPECT_EQ(Word(recomputeFlag), 1);
  EXPECT_EQ(Word(outputMenuFlag), 0);
  EXPECT_EQ(block_->Int("actionNumber"), 0);
}

TEST_F(ActionLoopTest, LeavingALevelWithChangesGoesToTheWorksheetToRecompute) {
  const struct {
    int level;
    const char* keys;
  } cases[] = {{1, "2<Enter><F1>"}, {2, "2<F2>"}, {3, "2<Enter><Enter>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.keys);
    AtLevel(c.level, c.keys);
    // The double marks bit 2, a change that needs a recompute at every
    // level.
    for (const char* level : {"policy 2", "subline 2", "class 2"}) {
      actions_[level] = [&] {
        SetWord(policyChangeWord, Word(policyChangeWord) | 4);
      };
    }
    EXPECT_EQ(Loop(), "worksheet");
    EXPECT_EQ(Word(actionLevel), c.level - 1);
    EXPECT_EQ(Word(recomputeFlag), 1);
    EXPECT_EQ(Word(outputMenuFlag), 0);
    program_.reset();
    machine_.reset();
    calls_.clear();
  }
}

TEST_F(ActionLoopTest, AWorksheetThatCannotStartEndsTheProgramNotTheLine) {
  Block();
  ClassEntryProgram& program = Start("<F3><Enter>");
  ProgramStarts starts;
  starts.InPlace = [](std::string_view) { platform::Raise(platform::err::kFileNotFound); };
  starts.Fresh = [](std::string_view name) { throw Started{"fresh " + std::string(name)}; };
  program.SetStarts(starts);
  int status = -1;
  try {
    ActionLoop(program);
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  // The trap showed why, and the loop did not go on to end the line.
  EXPECT_EQ(status, platform::kExitAfterError);
  EXPECT_THAT(Screens(), HasSubstr("TKD Error code 53"));
  EXPECT_EQ(Word(actionLevel), 1);
}

TEST_F(ActionLoopTest, AQueuedActionRunsWithoutThePrompt) {
  Block();
  // Queued before the loop (an action handed over) and by an action.
  Start("1<Enter><F1>");
  SetWord(pendingAction, 4);
  actions_["policy 1"] = [&] { SetWord(pendingAction, 9); };
  EXPECT_EQ(Loop(), "returned");
  // Had the prompt come before action 9, the F1 would have ended the loop.
  EXPECT_THAT(calls_, ElementsAre("policy 4", "policy 1", "policy 9"));
  EXPECT_EQ(titles_[2], "policy 9");
  EXPECT_EQ(Word(pendingAction), 0);
}

TEST_F(ActionLoopTest, TheClassLevelWorksOnTheChosenEntryAndSavesItWhenLeft) {
  Block();
  Start("2<Enter><Enter><F3>");
  StoredEntry(3, 1, 3, "Carpentry");
  block_->SetInt("returnPremiumMode", {}, 0);
  block_->SetInt("policyWords", {1}, 4);  // subline 1 carried unchanged
  SetWord(actionLevel, 3);
  SetWord(pendingSubline, 2);
  SetWord(chosenEntry, 3);
  // Another entry's leftovers in the group are cleared first.
  block_->SetInt("entryWords", {4, 0}, 7);
  std::string seen;
  actions_["class 2"] = [&] {
    seen = Trimmed(block_->Text("workingTexts", {0})) + " " + std::to_string(block_->Int("workingWords", {0}));
    block_->SetText("workingTexts", {0}, "Carpentry - interior");
    MarkAction();
  };
  EXPECT_EQ(Loop(), "worksheet");
  EXPECT_EQ(seen, "Carpentry 3");
  EXPECT_EQ(block_->Int("entryWords", {4, 0}), 0);
  // The description alone needs no recompute: the empty answer went to the
  // subline level without the worksheet, and F3 went from there.
  EXPECT_EQ(Word(actionLevel), 2);
  EXPECT_EQ(Word(recomputeFlag), 0);
  EXPECT_EQ(Word(outputMenuFlag), 1);
  // The entry was marked changed and saved, and the roll-up saw it.
  EXPECT_EQ(block_->Int("entryRecordTable", {3, kStatusColumn}), 5);
  EXPECT_EQ(block_->Int("policyWords", {1}), 5);
  EXPECT_EQ(block_->Int("policyWords", {11}), 5);
  EXPECT_EQ(Trimmed(StoredDescription(3)), "Carpentry - interior");
}

TEST_F(ActionLoopTest, WithoutReturnPremiumLeavingALevelNeitherRollsUpNorMarks) {
  for (int mode : {-1, 0}) {
    SCOPED_TRACE(mode);
    Block();
    Start("5<Enter><Enter>");
    StoredEntry(3, 1, 4, "Carpentry");
    block_->SetInt("returnPremiumMode", {}, static_cast<std::int16_t>(mode));
    block_->SetInt("policyWords", {1}, 4);
    block_->SetInt("policyWords", {11}, 0);
    SetWord(actionLevel, 3);
    SetWord(pendingSubline, 2);
    SetWord(chosenEntry, 3);
    actions_["class 5"] = [&] { MarkAction(); };
    EXPECT_EQ(Loop(), "worksheet");
    EXPECT_EQ(block_->Int("entryRecordTable", {3, kStatusColumn}), mode == -1 ? 4 : 5);
    EXPECT_EQ(block_->Int("policyWords", {1}), mode == -1 ? 4 : 5);
    EXPECT_EQ(block_->Int("policyWords", {11}), mode == -1 ? 0 : 5);
    EXPECT_EQ(Word(recomputeFlag), 1);
    program_.reset();
    machine_.reset();
  }
}

TEST_F(ActionLoopTest, EditionEighteenKeepsTheSublineEntryCountsOfTheLevelVisit) {
  Block();
  Start("<F1>");
  const int counts[] = {2, 0, 5};
  for (int s = 0; s < 3; ++s) block_->SetInt("sublineResultWords", {s, 3}, static_cast<std::int16_t>(counts[s]));
  EXPECT_EQ(Loop(), "returned");
  for (int s = 0; s < 3; ++s) EXPECT_EQ(block_->Int("levelEntryCounts", {s}), counts[s]) << s;
}

// Subline action 6 goes down through ChangeLevel: the class level then
// starts on the chosen entry of the subline chosen at the policy level,
// whose number policy action 4 may have left negated.
TEST_F(ActionLoopTest, ASublineActionChoosingAnEntryOpensTheClassLevel) {
  Block();
  Start("61<Enter><F1><F1><F1>");  // the subline prompt takes one key
  StoredEntry(3, 1, 1, "Carpentry");
  SetWord(actionLevel, 2);
  SetWord(pendingSubline, -2);
  actions_["subline 6"] = [&] {
    SetWord(chosenEntry, 3);
    ChangeLevel(*program_);
  };
  std::string seen;
  actions_["class 1"] = [&] {
    seen = std::to_string(Word(actionLevel)) + " " + std::to_string(Word(pendingSubline)) + " " +
           std::to_string(block_->Int("sublineIndex")) + " " + std::to_string(block_->Int("workingWords", {0})) +
           " " + Trimmed(block_->Text("workingTexts", {0}));
  };
  EXPECT_EQ(Loop(), "returned");
  EXPECT_THAT(calls_, ElementsAre("subline 6", "class 1"));
  EXPECT_EQ(seen, "3 2 1 3 Carpentry");
  EXPECT_EQ(Word(actionLevel), 0);
}

// An action prompt that an error cuts short chooses nothing: the action
// taken before it must not run again unasked.
TEST_F(ActionLoopTest, AnActionPromptCutShortByAnErrorRunsNoAction) {
  Block();
  Start("2<Enter><Enter><Enter>");
  // After action 2 the prompt's position table names no place of the block,
  // so every later showing of the prompt is error 9.
  actions_["policy 2"] = [&] {
    block_->SetInt("fieldAttr", {80, screen::field_attr::positionTable}, 1);
  };
  // Asked again after the first error screen; the second leaves the policy
  // level as F1 would, which ends the loop.
  EXPECT_EQ(Loop(), "returned");
  EXPECT_EQ(Word(actionLevel), 0);
  EXPECT_THAT(calls_, ElementsAre("policy 2"));
  const std::string screens = Screens();
  const std::size_t first = screens.find("TKD Error code 9");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(screens.find("TKD Error code 9", first + 1), std::string::npos) << "the prompt was asked again";
}

// A prompt that fails every time it is shown would bring the error screen
// back for ever: the second error in a row leaves the level as F1 would.
// Each key the error screen reads is one error; the key after the two goes
// to the prompt of the level above, which still works.
TEST_F(ActionLoopTest, AnActionPromptFailingTwiceInARowLeavesTheLevelAsF1Would) {
  const struct {
    int level;
    int prompt;
    std::vector<std::string> keys;
    const char* outcome;
    int levelAfter;
  } cases[] = {
      {1, 80, {kEnterKey, kEnterKey}, "returned", 0},
      {2, 96, {kEnterKey, kEnterKey, kF3Key}, "worksheet", 1},
      {3, 99, {kEnterKey, kEnterKey, kF3Key}, "worksheet", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    calls_.clear();
    AtLevel(c.level, "");
    NotingKeys keys(machine_->console(), c.keys);
    machine_->keyboard().SetSource(&keys);
    block_->SetInt("fieldAttr", {c.prompt, screen::field_attr::positionTable}, 1);
    if (c.level == 3) block_->SetInt("returnPremiumMode", {}, 0);
    EXPECT_EQ(Loop(), c.outcome);
    EXPECT_EQ(Word(actionLevel), c.levelAfter);
    EXPECT_THAT(calls_, IsEmpty());
    std::vector<bool> expected(c.keys.size(), false);
    expected[0] = expected[1] = true;
    EXPECT_EQ(keys.atErrorScreen, expected);
    // F1 at the class level stores and saves the entry: the record is
    // written again, with its status from the table.
    if (c.level == 3) {
      EXPECT_EQ(Trimmed(StoredDescription(1)), "Carpentry");
    }
    program_.reset();
    machine_.reset();
  }
}

// An action run between two errors at the prompt starts the count again:
// only two errors with nothing done between them leave the level.
TEST_F(ActionLoopTest, AnActionBetweenTwoPromptErrorsKeepsTheLevel) {
  AtLevel(2, "");
  // "2" chooses subline action 2 (one key); three error screens; F3 at the
  // policy level's prompt.
  NotingKeys keys(machine_->console(), {"2", kEnterKey, kEnterKey, kEnterKey, kF3Key});
  machine_->keyboard().SetSource(&keys);
  actions_["subline 2"] = [&] {
    block_->SetInt("fieldAttr", {96, screen::field_attr::positionTable}, 1);
  };
  // Read at the first error screen: an action queued, so one runs before
  // the prompt is shown again.
  keys.onKey = [&](std::size_t n) {
    if (n == 1) SetWord(pendingAction, 3);
  };
  EXPECT_EQ(Loop(), "worksheet");
  EXPECT_THAT(calls_, ElementsAre("subline 2", "subline 3"));
  EXPECT_THAT(keys.atErrorScreen, ElementsAre(false, true, true, true, false));
  EXPECT_EQ(Word(actionLevel), 1);
  program_.reset();
  machine_.reset();
}

// A read error at the class level's start loads nothing: the user is back
// at the subline level, leaving it writes nothing, and the entry's records
// stay on file byte for byte. The keys: Enter at the error screen,
// F1 (at the subline level it goes up), F3 (the worksheet from the policy
// level). The edition-17 unpack fails at its end on a status word of 0
// (Log2Rounded of 0 is error 5), after the words, texts and reals are read.
TEST_F(ActionLoopTest, AnEntryThatCannotBeReadAtTheClassLevelStaysOnFileAsItWas) {
  // 86 characters: 70 in the entry record, 16 in the text record.
  const std::string description =
      "Carpentry - interior finish work in dwellings and offices, not exceeding three stories";
  ASSERT_EQ(description.size(), 86u);
  const struct {
    const char* what;
    const rating::BuildRules* rules;
    int faultyRead;  // 0: none; the stored status word is damaged instead
    const char* message;
  } cases[] = {
      {"the entry record", &rating::kCe18la, 1, "TKD Error code 71"},
      {"the text record", &rating::kCe18la, 2, "TKD Error code 71"},
      {"a damaged status word", &rating::kCe17cw, 0, "TKD Error code 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.clear();
    Block(*c.rules);
    Start("<Enter><F1><F3>");
    StoredEntry(3, 1, 3, description);
    block_->SetText("workingTexts", {0}, "untouched");
    const int record = block_->Int("entryRecordTable", {3, kRecordColumn});
    ASSERT_GT(record, 0);
    if (c.faultyRead == 0) {
      // Bytes 638-639, the status bit word, zeroed.
      std::string bytes = machine_->channels().Get(platform::kWorkFileChannel, record);
      bytes.replace(637, 2, std::string(2, '\0'));
      machine_->channels().Put(platform::kWorkFileChannel, record, bytes);
    } else {
      machine_->channels().Faults().Arm(platform::FaultKind::kRead, c.faultyRead, platform::err::kDiskNotReady);
    }
    const std::string before = test_support::Slurp(dir_ / "WORK");
    std::vector<int> row;
    for (int column = 0; column <= kTextRecordColumn; ++column) {
      row.push_back(block_->Int("entryRecordTable", {3, column}));
    }
    const int lastRecord = block_->Int("policyWords", {kLastRecordNumberWord});
    SetWord(actionLevel, 3);
    SetWord(pendingSubline, 2);
    SetWord(chosenEntry, 3);
    block_->SetInt("returnPremiumMode", {}, 0);

    EXPECT_EQ(Loop(), "worksheet");
    EXPECT_THAT(Screens(), HasSubstr(c.message));
    // The class level's prompt never came: F1 went up from the subline
    // level, and F3 went to the worksheet from the policy level.
    EXPECT_THAT(Screens(), Not(HasSubstr("Code Number")));
    EXPECT_EQ(Word(actionLevel), 1);
    EXPECT_THAT(calls_, IsEmpty());
    EXPECT_TRUE(test_support::Slurp(dir_ / "WORK") == before) << "the work file was written";
    for (int column = 0; column <= kTextRecordColumn; ++column) {
      EXPECT_EQ(block_->Int("entryRecordTable", {3, column}), row[column]) << column;
    }
    EXPECT_EQ(block_->Int("policyWords", {kLastRecordNumberWord}), lastRecord);
    // Nothing of the entry reached the slot or the working set.
    EXPECT_EQ(block_->Int("entryWords", {0, 0}), 0);
    EXPECT_EQ(block_->Text("entryTexts", {0, 0}), "");
    EXPECT_EQ(block_->Text("workingTexts", {0}), "untouched");
    program_.reset();
    machine_.reset();
  }
}

// A save that fails when the class level is left keeps the level and the
// entry; leaving again saves it and goes up as asked.
TEST_F(ActionLoopTest, AFailedSaveOnLeavingTheClassLevelKeepsTheLevelAndTheEntry) {
  Block();
  Start("2<Enter><F1><Enter><F1><F1><F1>");
  StoredEntry(3, 1, 3, "Carpentry");
  SetWord(actionLevel, 3);
  SetWord(pendingSubline, 2);
  SetWord(chosenEntry, 3);
  actions_["class 2"] = [&] {
    block_->SetText("workingTexts", {0}, "Carpentry - interior");
    // The disk is full for the next write only.
    machine_->channels().Faults().Arm(platform::FaultKind::kWrite, 1, platform::err::kDiskFull);
  };
  EXPECT_EQ(Loop(), "returned");
  EXPECT_THAT(Screens(), HasSubstr("Disk full"));
  EXPECT_EQ(Word(actionLevel), 0);
  EXPECT_THAT(calls_, ElementsAre("class 2"));
  EXPECT_EQ(Trimmed(StoredDescription(3)), "Carpentry - interior");
}

TEST(MarkEntryChangedTest, ACarriedEntryBecomesChangedAndTheNoRecomputeBitsGo) {
  const struct {
    int word;
    int mode;
    int status;
    int statusAfter;
    int wordAfter;
  } cases[] = {
      {0x001F, 0, 3, 5, 0x0015},  {0x001F, 0, 4, 5, 0x0015}, {0x000A, 0, 4, 5, 0},
      {0x0010, 0, 1, 1, 0x0010},  {0x0010, 0, 2, 2, 0x0010}, {0x0010, 0, 5, 5, 0x0010},
      {0x0010, 0, 6, 6, 0x0010},  {0, 0, 4, 4, 0},           {0x001F, -1, 4, 4, 0x001F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.word) + " " + std::to_string(c.mode) + " " + std::to_string(c.status));
    handover::Image block(handover::Layout::Get(handover::LayoutId::kEdition18));
    block.SetInt("entryIndex", {}, 2);
    block.SetInt("entryWords", {2, 0}, 9);
    block.SetInt("entryRecordTable", {9, kStatusColumn}, static_cast<std::int16_t>(c.status));
    block.SetInt("stepWords", {policyChangeWord}, static_cast<std::int16_t>(c.word));
    block.SetInt("returnPremiumMode", {}, static_cast<std::int16_t>(c.mode));
    MarkEntryChanged(block);
    EXPECT_EQ(block.Int("entryRecordTable", {9, kStatusColumn}), c.statusAfter);
    EXPECT_EQ(block.Int("stepWords", {policyChangeWord}), c.wordAfter);
  }
}

TEST(RollUpStatusTest, SublinesAndThePolicyAreChangedWhenAnythingUnderThemIs) {
  // Entries 1..4 on sublines 0, 0, 1, 2.
  const int sublineOf[] = {0, 0, 1, 2};
  const struct {
    const char* what;
    std::vector<int> sublines;  // policyWords 0..2 before
    std::vector<int> entries;   // statuses of entries 1..4
    std::vector<int> extras;    // extraCodes 0..count
    std::vector<int> sublinesAfter;
    int policyAfter;
    // Entry 2 on no subline at all: reading it would be error 9, so the
    // scan must have stopped before it.
    bool stopsAtFirst = false;
  } cases[] = {
      {"nothing changed", {4, 4, 4}, {4, 4, 4, 4}, {0}, {4, 4, 4}, 4},
      {"a changed subline starts again from its entries", {5, 4, 5}, {4, 4, 4, 4}, {0}, {4, 4, 4}, 4},
      {"each changing status", {4, 4, 4}, {3, 4, 2, 6}, {0}, {5, 5, 5}, 5},
      {"a changed entry behind an unchanged one", {4, 4, 4}, {4, 5, 4, 4}, {0}, {5, 4, 4}, 5},
      {"a removed entry of status 7 is no change", {4, 4, 4}, {7, 1, 0, 4}, {0}, {4, 4, 4}, 4},
      {"new sublines are left as they are", {1, 2, 0}, {5, 5, 5, 5}, {0}, {1, 2, 0}, 5},
      {"a subline added now changes the policy", {3, 4, 4}, {4, 4, 4, 4}, {0}, {3, 4, 4}, 5},
      {"a changed extra record code", {4, 4, 4}, {4, 4, 4, 4}, {4, 0, 6}, {4, 4, 4}, 5},
      {"extra codes past the count are not read", {4, 4, 4}, {4, 4, 4, 4}, {4, 4}, {4, 4, 4}, 4},
      {"no subline held: the first entry ends the scan", {1, 1, 1}, {5, 5, 5, 5}, {0}, {1, 1, 1}, 4, true},
      {"every held subline changed: the scan ends", {4, 0, 1}, {5, 4, 4, 5}, {0}, {5, 0, 1}, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    handover::Image block(handover::Layout::Get(handover::LayoutId::kEdition18));
    for (int s = 0; s < 3; ++s) block.SetInt("policyWords", {s}, static_cast<std::int16_t>(c.sublines[s]));
    block.SetInt("policyWords", {33}, 4);
    for (int e = 1; e <= 4; ++e) {
      block.SetInt("entryRecordTable", {e, kSublineColumn}, static_cast<std::int16_t>(sublineOf[e - 1]));
      block.SetInt("entryRecordTable", {e, kStatusColumn}, static_cast<std::int16_t>(c.entries[e - 1]));
    }
    // Beyond entryCount: never read.
    block.SetInt("entryRecordTable", {5, kStatusColumn}, 5);
    block.SetInt("extraCodesCount", {}, static_cast<std::int16_t>(c.extras.size() - 1));
    for (std::size_t i = 0; i < c.extras.size(); ++i) {
      block.SetInt("extraCodes", {static_cast<int>(i)}, static_cast<std::int16_t>(c.extras[i]));
    }
    if (std::string(c.what) == "extra codes past the count are not read") {
      block.SetInt("extraCodes", {2}, 5);
    }
    if (c.stopsAtFirst) block.SetInt("entryRecordTable", {2, kSublineColumn}, 99);
    RollUpStatus(block);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(block.Int("policyWords", {s}), c.sublinesAfter[s]) << s;
    EXPECT_EQ(block.Int("policyWords", {11}), c.policyAfter);
  }
}

}  // namespace
}  // namespace glrate::class_entry
