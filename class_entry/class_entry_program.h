// The class-entry program's spine: its start (multiplier and classification
// checks, the reply-code keys), the choice between a line's first visit and
// the action loop, the switch to the worksheet program, the end of the
// line's rating, and the one error trap of the program.
#pragma once

#include <functional>
#include <string_view>

#include "class_entry/class_entry_storage.h"
#include "handover/image.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/error_screen.h"
#include "rating/loss_cost_multiplier.h"

namespace glrate::class_entry {

// The parts of the program that the body, the action loop and the entry
// fields hand control to: the policy step machine, the action loop, the
// action handlers of its three levels (class_entry_steps.h, action_loop.h)
// and the rate chain's fields. Tests put doubles in their place.
struct ProgramSeams {
  std::function<void()> PolicyStepMachine;
  std::function<void()> ActionLoop;
  // The policy action numbered by actionNumber.
  std::function<void()> PolicyActions;
  // The policy action that closes the policy level and goes to the worksheet.
  std::function<void()> ClosePolicyLevel;
  // The subline action and the class action numbered by actionNumber.
  std::function<void()> SublineActions;
  std::function<void()> ClassActions;
  // The steps of the subline sublineIndex, which the subline list runs for
  // the subline picked.
  std::function<void()> SublineSteps;
  // Fields 10 to 13 of a class entry: the rating, the entry minimum premium,
  // the transition ratios and the premises exclusion rate.
  std::function<void()> RateClassEntry;
  std::function<void()> AskClassMinimum;
  std::function<void()> AskTransitionRatios;
  std::function<void()> AskExclusionRate;
  // The pick handlers of the marked lists: listMode 1, the exclusions and
  // endorsements, and 2, the sublines.
  std::function<void()> ExclusionListChoice;
  std::function<void()> SublineListChoice;
  // The comparison that policy action 7 makes at the end of each pass of a
  // subline's limits; it does nothing under any other action.
  std::function<void()> PolicyLimitsComparison;
  // Holds a listing while a key is pressed (the pause colour).
  std::function<void(int colour)> PauseIfKeyPressed;
};

// How the program replaces itself: in place (block and files kept) or as a
// fresh start. A real start does not come back; these are seams for tests.
struct ProgramStarts {
  std::function<void(std::string_view program)> InPlace;
  std::function<void(std::string_view program)> Fresh;
};

// The error number's message and the error class the trap leaves in
// TitleWidth (the one error screen of both programs).
using rating::ErrorMessage;
using rating::ErrorMessageFor;

// Words of the program that the rate chain leaves for the class actions: the
// multiplier's byte position of the entry's class, and -1 when the last
// transition ratios were asked.
struct RateChainWords {
  int multiplierColumn = 0;
  int transitionRatiosAsked = 0;
};

class ClassEntryProgram {
 public:
  ClassEntryProgram(platform::Machine& machine, handover::Image& block, const rating::BuildRules& rules);

  void SetSteps(ProgramSeams steps) { steps_ = std::move(steps); }
  const ProgramSeams& steps() const { return steps_; }
  void SetStarts(ProgramStarts starts) { starts_ = std::move(starts); }

  // The program's entry: the start steps, then the body, inside the trap.
  // Returns the exit status for main; a real run leaves by a program start
  // and never gets here except when one failed or the program was ended.
  int StartClassEntryProgram();

  // Procedures of the program. Each is a return point of the trap where its
  // caller calls it.
  void InitClassFile();
  void ProgramBody();
  void ChainToWorksheet();
  void LeaveClassEntry();
  platform::AfterError ClassEntryErrorHandler(const platform::RuntimeError& error);
  // A procedure that ends the program's run by starting another program,
  // called as a return point; if the start fails the trap has shown why,
  // and the program ends here rather than run on as if it had gone.
  [[noreturn]] void LeaveBy(void (ClassEntryProgram::*procedure)());

  // The screen-call wrappers.
  void CallScreenDriver();
  void ShowScreenTitle();
  void ShowTitledPrompt();
  void ShowTitleLinePrompt();
  void ShowTitleLine();

  // The current entry's working set and the progress display.
  void ShowActionHeader();
  void ShowEntryStatus();
  void LoadWorkingEntry();
  void StoreWorkingEntry();
  // Reads every slot of the group that has a work file record, under the
  // progress heading; entryIndex is 0 afterwards.
  void LoadEntryGroup();

  ClassEntryStorage& storage() { return storage_; }
  platform::Machine& machine() { return machine_; }
  handover::Image& block() { return block_; }
  const rating::BuildRules& rules() const { return rules_; }

  platform::Trap& trap() { return trap_; }
  // The line's first record in the loss cost multiplier file, from its
  // header; 0 when multipliers are not in use.
  int FirstMultiplierRecord() const { return firstMultiplierRecord_; }
  // The multiplier file's record buffer, and what its messages need.
  rating::MultiplierFile& multipliers() { return multipliers_; }
  rating::MultiplierScreen MultiplierScreen();
  // The start-up check of the multiplier file's header (a start step).
  void CheckMultiplierFile();
  RateChainWords& rateChainWords() { return rateChainWords_; }

 private:
  void BindReplyKeys();

  platform::Machine& machine_;
  handover::Image& block_;
  const rating::BuildRules& rules_;
  platform::Trap trap_;
  ClassEntryStorage storage_;
  ProgramSeams steps_;
  ProgramStarts starts_;
  int firstMultiplierRecord_ = 0;
  rating::MultiplierFile multipliers_;
  RateChainWords rateChainWords_;
};

// A class-entry build's main: takes the block in the build's layout and
// runs the program.
int RunClassEntryBuild(const rating::BuildRules& rules);

}  // namespace glrate::class_entry
