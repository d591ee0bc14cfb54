#include "class_entry/action_loop.h"

#include <cstdlib>
#include <string>

#include "class_entry/class_entry_storage.h"
#include "handover/views.h"
#include "platform/runtime_error.h"
#include "rating/bits.h"
#include "rating/policy_words.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using namespace step_word;

constexpr int kPolicyLevel = 1;
constexpr int kSublineLevel = 2;
constexpr int kClassLevel = 3;

// stepWords 120..125: the three sublineStepMask words and the three after
// them; 158 is cleared with them at every level visit.
constexpr int kFirstLevelMaskWord = 120;
constexpr int kLastLevelMaskWord = 125;
constexpr int kLevelClearedWord = 158;

// policyWords.
using rating::kPolicyStatusWord;
constexpr int kSublines = 3;
constexpr int kEntryCountColumn = 3;  // sublineResultWords(s, 3): the subline's entry count

// The prompts of the three levels and the two key lines under them.
constexpr int kPolicyActionPrompt = 80;
constexpr int kSublineActionPrompt = 96;
constexpr int kClassActionPrompt = 99;
constexpr int kWorksheetKeyLine = 113;
constexpr int kPreviousLevelKeyLine = 114;
// substText rows of the policy level's title: "Policy" and "Actions".
constexpr int kPolicyTitleRow = 46;
constexpr int kActionsTitleRow = 39;

// The class action bits that change nothing the worksheet rates: 2 (the
// description) and 4 (the location number).
constexpr int kDescriptionBit = 1;
constexpr int kLocationBit = 3;

constexpr std::int16_t kNoReturnPremium = -1;

// An action prompt that fails this many times in a row is not asked again.
constexpr int kPromptErrorsBeforeLeaving = 2;

// Entry, subline and policy statuses: 4 carried unchanged, 5 changed; 2, 3,
// 5 and 6 are the statuses that make a subline or the policy changed.
constexpr std::int16_t kUnchanged = 4;
constexpr std::int16_t kChanged = 5;
bool ChangesSubline(int status) { return status >= 2 && status <= 6 && status != 4; }

const char* ActionNames(int level) {
  switch (level) {
    case kPolicyLevel:
      return "policyActionNames";
    case kSublineLevel:
      return "sublineActionNames";
    default:
      return "classActionNames";
  }
}

std::int16_t Magnitude(int value) {
  const int magnitude = std::abs(value);
  if (magnitude > 32767) platform::Raise(platform::err::kOverflow);
  return static_cast<std::int16_t>(magnitude);
}

// What every level visit starts from: the visit's change words cleared, the
// subline of levels 2 and 3 taken from the one chosen at the policy level,
// and at level 3 the chosen entry read into slot 0 and the working set.
// False when the chosen entry could not be read: the visit is over before
// it began, and the user is back at the subline level.
bool StartLevel(ClassEntryProgram& program) {
  handover::Image& block = program.block();
  handover::IntTable stepWords(block, "stepWords");
  const int level = stepWords[actionLevel];
  block.SetInt("actionNumber", {}, 0);
  block.SetInt("OverrideLock", {}, 0);
  for (int word : {changeFlag, progressDisplay, policyChangeWord, policyLevelChangeWord, sublineLevelChangeWord}) {
    stepWords[word] = 0;
  }
  for (int word = kFirstLevelMaskWord; word <= kLastLevelMaskWord; ++word) stepWords[word] = 0;
  stepWords[kLevelClearedWord] = 0;
  if (level == kSublineLevel || level == kClassLevel) {
    stepWords[pendingSubline] = Magnitude(stepWords[pendingSubline]);
    block.SetInt("sublineIndex", {}, static_cast<std::int16_t>(stepWords[pendingSubline] - 1));
  } else {
    stepWords[pendingSubline] = 0;
  }
  if (program.rules().Edition == 18) {
    // The subline actions tell from these whether entries were added or
    // removed since the level visit began.
    handover::IntTable sublineResultWords(block, "sublineResultWords");
    handover::IntTable levelEntryCounts(block, "levelEntryCounts");
    for (int s = 0; s < kSublines; ++s) levelEntryCounts[s] = sublineResultWords(s, kEntryCountColumn).Get();
  }
  if (level == kClassLevel) {
    program.storage().ClearEntryGroup();
    block.SetInt("entryIndex", {}, 0);
    block.SetInt("entryWords", {0, 0}, stepWords[chosenEntry]);
    if (!program.trap().Call([&] { program.storage().ReadClassEntry(); return true; }, false)) {
      // Whatever of the entry was unpacked before the error is no entry:
      // worked on and left, it would be stored over the good records. The
      // slot is emptied again and nothing reaches the working set.
      program.storage().ClearEntryGroup();
      stepWords[actionLevel] = kSublineLevel;
      return false;
    }
    program.LoadWorkingEntry();
  }
  return true;
}

bool ReplyIs(handover::Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

}  // namespace

void ActionLoop(ClassEntryProgram& program) {
  handover::Image& block = program.block();
  handover::IntTable stepWords(block, "stepWords");
  handover::IntTable actionNumber(block, "actionNumber");
  platform::Trap& trap = program.trap();
  if (stepWords[actionLevel] == 0) stepWords[actionLevel] = kPolicyLevel;
  while (stepWords[actionLevel] % 4 > 0) {
    if (!StartLevel(program)) continue;
    const int level = stepWords[actionLevel];
    stepWords[levelDone] = 0;
    int promptErrors = 0;  // in a row at this level's prompt, no action run between
    while (stepWords[levelDone] == 0) {
      if (level == kPolicyLevel) stepWords[policyChangeWord] = stepWords[policyLevelChangeWord].Get();
      if (level == kSublineLevel) stepWords[policyChangeWord] = stepWords[sublineLevelChangeWord].Get();
      if (stepWords[pendingAction] != 0) {
        *actionNumber = stepWords[pendingAction].Get();
        stepWords[pendingAction] = 0;
        promptErrors = 0;
      } else if (trap.Call([&] { AskAction(program); return true; }, false)) {
        promptErrors = 0;
      } else if (++promptErrors < kPromptErrorsBeforeLeaving) {
        // The prompt was cut short by an error: nothing was chosen, so
        // nothing runs (actionNumber still names the last action taken) and
        // the level asks again.
        continue;
      } else {
        // The same prompt failed again with nothing done in between: it
        // would fail for ever, so the user leaves the level as with F1.
        promptErrors = 0;
        block.SetText("replyText", {}, block.Text("replyCodeF1"));
      }
      if (*actionNumber != 0) block.SetText("titleText", {}, block.Text(ActionNames(level), {*actionNumber - 1}));
      if (ReplyIs(block, "replyCodeF1") || ReplyIs(block, "replyCodeF2") || ReplyIs(block, "replyCodeF3") ||
          *actionNumber == 0) {
        trap.Call([&] { ChangeLevel(program); });
      } else {
        trap.Call([&] { DispatchAction(program); });
      }
    }
  }
}

void AskAction(ClassEntryProgram& program) {
  handover::Image& block = program.block();
  handover::IntTable stepWords(block, "stepWords");
  const int level = stepWords[actionLevel];
  if (level == kPolicyLevel) {
    block.SetText("titleText", {}, block.Text("substText", {kPolicyTitleRow}) + " " +
                                       block.Text("substText", {kActionsTitleRow}));
  } else if (level == kSublineLevel || level == kClassLevel) {
    block.SetText("titleText", {}, block.Text("sublineNames", {block.Int("sublineIndex")}));
  }
  block.SetInt("markMask", {}, stepWords[policyChangeWord]);
  block.SetInt("F2Line", {}, kPreviousLevelKeyLine);
  block.SetInt("F3Line", {}, kWorksheetKeyLine);
  int prompt = 0;
  if (level == kPolicyLevel) prompt = kPolicyActionPrompt;
  if (level == kSublineLevel) prompt = kSublineActionPrompt;
  if (level == kClassLevel) prompt = kClassActionPrompt;
  if (prompt != 0) {
    block.SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
    if (program.rules().Edition == 18) {
      // Edition 18 binds its action prompts itself; edition 17 leaves field
      // and list to the calling program's table.
      handover::IntTable fieldAttr(block, "fieldAttr");
      fieldAttr(prompt, screen::field_attr::boundAddress) = handover::IntTable(block, "actionNumber").Address();
      fieldAttr(prompt, screen::field_attr::choiceList) = handover::TextTable(block, ActionNames(level)).Address(0);
    }
  }
  if (level == kClassLevel) {
    program.ShowTitleLinePrompt();
  } else {
    program.ShowTitledPrompt();
  }
}

void ChangeLevel(ClassEntryProgram& program) {
  handover::Image& block = program.block();
  handover::IntTable stepWords(block, "stepWords");
  platform::Trap& trap = program.trap();
  // Where the user goes is decided by the answer given, before the entry is
  // saved: an error screen on the way leaves its own key in replyText.
  const bool toWorksheet = ReplyIs(block, "replyCodeF3");
  const bool up = ReplyIs(block, "replyCodeF1") || ReplyIs(block, "replyCodeF2") || block.Int("actionNumber") == 0;
  if (stepWords[actionLevel] == kClassLevel) {
    trap.Call([&] { program.StoreWorkingEntry(); });
    trap.Call([&] { MarkEntryChanged(block); });
    if (!trap.Call([&] { program.storage().SaveClassEntries(); return true; }, false)) {
      // The entry could not be saved (the error screen said why): the level
      // stays, with the entry still in memory, until leaving it saves it.
      block.SetInt("actionNumber", {}, 0);
      return;
    }
  }
  if (!toWorksheet) stepWords[actionLevel] = static_cast<std::int16_t>(stepWords[actionLevel] + (up ? -1 : 1));
  block.SetInt("actionNumber", {}, 0);
  if (block.Int("returnPremiumMode") != kNoReturnPremium) trap.Call([&] { RollUpStatus(block); });
  if (toWorksheet || stepWords[policyChangeWord] != 0) GoToWorksheet(program);
  stepWords[levelDone] = 1;
}

void GoToWorksheet(ClassEntryProgram& program) {
  handover::Image& block = program.block();
  handover::IntTable stepWords(block, "stepWords");
  if (ReplyIs(block, "replyCodeF3")) stepWords[outputMenuFlag] = 1;
  if (stepWords[policyChangeWord] != 0) stepWords[recomputeFlag] = 1;
  block.SetInt("actionNumber", {}, 0);
  program.LeaveBy(&ClassEntryProgram::ChainToWorksheet);
}

void DispatchAction(ClassEntryProgram& program) {
  handover::IntTable stepWords(program.block(), "stepWords");
  platform::Trap& trap = program.trap();
  switch (stepWords[actionLevel]) {
    case kPolicyLevel:
      trap.Call(program.steps().PolicyActions);
      stepWords[policyLevelChangeWord] = stepWords[policyChangeWord].Get();
      break;
    case kSublineLevel:
      trap.Call(program.steps().SublineActions);
      stepWords[sublineLevelChangeWord] = stepWords[policyChangeWord].Get();
      break;
    case kClassLevel:
      trap.Call(program.steps().ClassActions);
      break;
    default:
      break;
  }
}

void MarkEntryChanged(handover::Image& block) {
  handover::IntTable stepWords(block, "stepWords");
  if (stepWords[policyChangeWord] == 0 || block.Int("returnPremiumMode") == kNoReturnPremium) return;
  handover::IntTable entryRecordTable(block, "entryRecordTable");
  const int e = block.Int("entryWords", {block.Int("entryIndex"), 0});
  const int status = entryRecordTable(e, kStatusColumn);
  if (status == 3 || status == kUnchanged) entryRecordTable(e, kStatusColumn) = kChanged;
  std::int16_t word = stepWords[policyChangeWord];
  word = rating::ClearBit(word, kDescriptionBit);
  word = rating::ClearBit(word, kLocationBit);
  stepWords[policyChangeWord] = word;
}

void RollUpStatus(handover::Image& block) {
  handover::IntTable policyWords(block, "policyWords");
  handover::IntTable entryRecordTable(block, "entryRecordTable");
  // Every subline with entries carried or changed starts as carried; the
  // scan finds the ones with a changed entry and stops once each is found.
  int held = 0;
  for (int s = 0; s < kSublines; ++s) {
    if (policyWords[s] == kUnchanged || policyWords[s] == kChanged) {
      policyWords[s] = kUnchanged;
      ++held;
    }
  }
  int changed = 0;
  const int entryCount = policyWords[kEntryCountWord];
  for (int e = 1; e <= entryCount; ++e) {
    const int s = entryRecordTable(e, kSublineColumn);
    if (policyWords[s] == kUnchanged && ChangesSubline(entryRecordTable(e, kStatusColumn))) {
      policyWords[s] = kChanged;
      ++changed;
    }
    if (changed == held) break;
  }
  bool policyChanged = false;
  for (int s = 0; s < kSublines; ++s) {
    if (ChangesSubline(policyWords[s])) policyChanged = true;
  }
  handover::IntTable extraCodes(block, "extraCodes");
  const int codes = block.Int("extraCodesCount");
  for (int i = 0; i <= codes; ++i) {
    if (ChangesSubline(extraCodes[i])) policyChanged = true;
  }
  policyWords[kPolicyStatusWord] = policyChanged ? kChanged : kUnchanged;
}

}  // namespace glrate::class_entry
