#include "class_entry/class_entry_program.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "class_entry/action_loop.h"
#include "class_entry/class_entry_steps.h"
#include "class_entry/rate_chain.h"
#include "class_entry/step_words.h"
#include "class_entry/subline_steps.h"
#include "handover/layout.h"
#include "handover/program_block.h"
#include "handover/views.h"
#include "platform/basic_text.h"
#include "platform/mbf.h"
#include "rating/class_file.h"
#include "rating/error_screen.h"
#include "rating/exit_and_chain.h"
#include "rating/paged_listing.h"
#include "rating/policy_words.h"

namespace glrate::class_entry {

namespace {

// stepWords elements and other word numbers the spine reads.
using rating::kLineOfBusinessWord;
constexpr int kDirectClassCodeModeWord = 0;
constexpr int kWorksheetProgram = 3;
constexpr int kHeadingRow = 16;
constexpr int kActionPrompt = 80;
constexpr int kFieldMaximum = 2;
constexpr int kEmptyClassFilePrompt = 58;

}  // namespace

ClassEntryProgram::ClassEntryProgram(platform::Machine& machine, handover::Image& block,
                                     const rating::BuildRules& rules)
    : machine_(machine),
      block_(block),
      rules_(rules),
      trap_(machine.channels(),
            [this](const platform::RuntimeError& error) { return ClassEntryErrorHandler(error); }),
      storage_(block, machine.channels(), rules, machine.console()),
      multipliers_(machine.channels(), platform::kMultiplierChannel) {
  steps_.PolicyStepMachine = [this] { PolicyStepMachine(*this); };
  steps_.ActionLoop = [this] { ActionLoop(*this); };
  steps_.PolicyActions = [this] { PolicyActions(*this); };
  steps_.ClosePolicyLevel = [this] { ClosePolicyLevel(*this); };
  steps_.SublineActions = [this] { SublineActions(*this); };
  steps_.ClassActions = [this] { ClassActions(*this); };
  steps_.SublineSteps = [this] { SublineStepMachine(*this); };
  steps_.RateClassEntry = [this] { class_entry::RateClassEntry(*this); };
  steps_.AskClassMinimum = [this] { class_entry::AskClassMinimum(*this); };
  steps_.AskTransitionRatios = [this] { class_entry::AskTransitionRatios(*this); };
  steps_.AskExclusionRate = [this] { class_entry::AskExclusionRate(*this); };
  steps_.ExclusionListChoice = [this] { class_entry::ExclusionListChoice(*this); };
  steps_.SublineListChoice = [this] { class_entry::SublineListChoice(*this); };
  steps_.PolicyLimitsComparison = [this] { class_entry::PolicyLimitsComparison(*this); };
  steps_.PauseIfKeyPressed = [this](int colour) {
    rating::PauseIfKeyPressed(colour, machine_.console(), machine_.keyboard());
  };
  starts_.InPlace = [this](std::string_view program) { handover::StartInPlace(machine_, program, block_); };
  starts_.Fresh = [this](std::string_view program) { machine_.FreshStart(program); };
}

int ClassEntryProgram::StartClassEntryProgram() {
  machine_.keyboard().ShowSoftKeyLine(false);
  // The trap is this program's from its construction on; everything below
  // runs inside it. An error in these start steps, outside every procedure,
  // has nothing to abandon and ends the program after its message.
  return trap_.Run([this] {
    CheckMultiplierFile();
    trap_.Call([this] { InitClassFile(); });
    BindReplyKeys();
    ProgramBody();
  });
}

void ClassEntryProgram::CheckMultiplierFile() {
  const auto header = rating::CheckMultiplierHeader(multipliers_, machine_.channels(), platform::kMultiplierChannel,
                                                    MultiplierScreen(), rules_.MultiplierLineName);
  if (header) firstMultiplierRecord_ = header->firstRecord;
}

rating::MultiplierScreen ClassEntryProgram::MultiplierScreen() {
  return {block_, machine_.console(), machine_.keyboard(), [this] { ShowScreenTitle(); }};
}

void ClassEntryProgram::InitClassFile() {
  if (rules_.DirectClassCodeModeSupported && block_.Int("optionWords", {kDirectClassCodeModeWord}) == 1) return;
  platform::Channels& channels = machine_.channels();
  const rating::ClassFileHeader header = rating::OpenClassFile(block_, channels);
  if (header.lastClassRecord == 0) {
    rating::CloseClassFile(channels);
    channels.Delete(rating::ClassFilePath(block_));
    block_.SetInt("promptNumber", {}, kEmptyClassFilePrompt);
    ShowTitledPrompt();
    // The F1 reply leaves the line's pending status as the suite set it.
    block_.SetText("replyText", {}, block_.Text("replyCodeF1"));
    LeaveBy(&ClassEntryProgram::LeaveClassEntry);
    return;
  }
  rating::CloseClassFile(channels);
}

void ClassEntryProgram::BindReplyKeys() {
  platform::Keyboard& keyboard = machine_.keyboard();
  keyboard.SetSoftKey(1, block_.Text("replyCodeF1") + "\r");
  keyboard.SetSoftKey(2, block_.Text("replyCodeF2") + "\r");
  keyboard.SetSoftKey(3, block_.Text("replyCodeF3") + "\r");
}

void ClassEntryProgram::ProgramBody() {
  handover::IntTable stepWords(block_, "stepWords");
  handover::IntTable OverrideLock(block_, "OverrideLock");
  const int line = block_.Int("controlWords", {kLineOfBusinessWord});
  const int surcharge = rules_.SurchargeQuestionEnabled ? 1 : 0;
  *OverrideLock = 0;
  if (block_.Int("lineStatus", {0, line}) == 0) {
    if (stepWords[step_word::actionLevel] == 0) {
      trap_.Call(steps_.PolicyStepMachine);
      *OverrideLock = 1;
      stepWords[step_word::recomputeFlag] = 1;
      stepWords[step_word::outputMenuFlag] = 1;
      LeaveBy(&ClassEntryProgram::ChainToWorksheet);
      return;
    }
    block_.SetInt("fieldAttr", {kActionPrompt, kFieldMaximum}, static_cast<std::int16_t>(11 + surcharge));
    trap_.Call(steps_.ActionLoop);
    LeaveBy(&ClassEntryProgram::LeaveClassEntry);
    return;
  }
  if (stepWords[step_word::actionLevel] == 0) {
    handover::IntTable actionNumber(block_, "actionNumber");
    *actionNumber = 1;
    trap_.Call(steps_.PolicyActions);
    *actionNumber = 2;
    trap_.Call(steps_.PolicyActions);
    if (stepWords[step_word::policyChangeWord] > 0) trap_.Call(steps_.ClosePolicyLevel);
  }
  block_.SetInt("fieldAttr", {kActionPrompt, kFieldMaximum}, static_cast<std::int16_t>(12 + surcharge));
  trap_.Call(steps_.ActionLoop);
  LeaveBy(&ClassEntryProgram::LeaveClassEntry);
}

void ClassEntryProgram::LeaveBy(void (ClassEntryProgram::*procedure)()) {
  trap_.Call([this, procedure] { (this->*procedure)(); });
  // Back here only when the next program could not be started and the trap
  // has reported it: nothing of the line can go on, so the program ends
  // with every file closed, as after Ctrl-C in the trap.
  throw platform::ProgramEnd{platform::kExitAfterError};
}

void ClassEntryProgram::ChainToWorksheet() {
  platform::Console& console = machine_.console();
  block_.SetInt("firstRow", {}, 5);
  ShowScreenTitle();
  block_.SetInt("firstRow", {}, 6);
  console.Color(block_.Int("screenColors", {5}));
  console.Print(block_.Text("substText", {kHeadingRow}));
  console.Color(block_.Int("screenColors", {1}));
  for (int key = 1; key <= platform::Keyboard::kSoftKeys; ++key) machine_.keyboard().SetSoftKey(key, "");
  starts_.InPlace(block_.Text("fileNames", {kWorksheetProgram}));
}

void ClassEntryProgram::LeaveClassEntry() {
  // The edition-17 NE and older New Jersey builds carry these steps in their
  // own hand-over code; the steps are the same, so every build runs them
  // from the one shared routine.
  rating::ExitAndChainArguments args(block_);
  rating::ExitAndChainHooks hooks;
  hooks.ShowScreenTitle = [this] { ShowScreenTitle(); };
  hooks.ShowTitledPrompt = [this] { ShowTitledPrompt(); };
  hooks.FreshStart = starts_.Fresh;
  rating::ExitAndChain(args, machine_.console(), machine_.channels(), hooks);
}

platform::AfterError ClassEntryProgram::ClassEntryErrorHandler(const platform::RuntimeError& error) {
  return rating::ShowErrorScreen(error, "TKD Error code", block_, machine_.console(), machine_.keyboard(),
                                 [this] { ShowScreenTitle(); });
}

int RunClassEntryBuild(const rating::BuildRules& rules) {
  return handover::RunBuild(rules.ProgramName, [&](platform::Machine& machine, handover::Image& block) {
    ClassEntryProgram program(machine, block, rules);
    return program.StartClassEntryProgram();
  });
}

}  // namespace glrate::class_entry
