// The worksheet program's spine: its start (the multiplier header, the
// group size, the reply-code keys), the main sequence that works off the
// flags the class-entry program left, the hand-back to the class-entry
// program, the end of the line's rating, and the program's one error trap.
#pragma once

#include <functional>
#include <string_view>

#include "handover/image.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"
#include "platform/trap.h"
#include "rating/build_rules.h"
#include "rating/loss_cost_multiplier.h"
#include "worksheet/rating_context.h"
#include "worksheet/worksheet_storage.h"

namespace glrate::worksheet {

// The procedures the main sequence calls, each returning to it: the rating
// pass, the rate review, the coverage names screen, the output menu and the
// saving of the results (worksheet_steps.h). Tests put doubles in their
// place.
struct WorksheetSteps {
  std::function<void()> RecomputePremiums;
  std::function<void()> StartRateReview;
  std::function<void()> CoverageNamesScreen;
  std::function<void()> OutputMenu;
  std::function<void()> SaveResults;
};

// How the program replaces itself: in place (block and files kept) or as a
// fresh start. A real start does not come back; these are seams for tests.
struct WorksheetStarts {
  std::function<void(std::string_view program)> InPlace;
  std::function<void(std::string_view program)> Fresh;
};

class WorksheetProgram {
 public:
  WorksheetProgram(platform::Machine& machine, handover::Image& block, const rating::BuildRules& rules);

  void SetSteps(WorksheetSteps steps) { steps_ = std::move(steps); }
  void SetStarts(WorksheetStarts starts) { starts_ = std::move(starts); }

  // The program's entry: the start steps, then the main sequence, inside
  // the trap. Returns the exit status for main; a real run leaves by a
  // program start and gets here only when one failed or the program ended.
  int StartWorksheetProgram();

  // Procedures of the program.
  void CheckMultiplierFile();
  void MainSequence();
  void ReturnToClassEntry();
  void LeaveWorksheet();
  platform::AfterError WorksheetErrorHandler(const platform::RuntimeError& error);
  // A procedure that ends the run by starting another program; when the
  // start fails the trap has shown why, and the program ends here.
  [[noreturn]] void LeaveBy(void (WorksheetProgram::*procedure)());

  void ShowScreenTitle();
  rating::MultiplierScreen MultiplierScreen();

  platform::Machine& machine() { return machine_; }
  handover::Image& block() { return block_; }
  const rating::BuildRules& rules() const { return rules_; }
  platform::Trap& trap() { return trap_; }
  rating::MultiplierFile& multipliers() { return multipliers_; }
  // The rating routines' shared state, with the multiplier file and its
  // not-found message of this program.
  RatingContext& rating() { return rating_; }
  // The program's class entry storage over the policy work file.
  WorksheetStorage& storage() { return storage_; }

 private:
  void BindReplyKeys();

  platform::Machine& machine_;
  handover::Image& block_;
  const rating::BuildRules& rules_;
  platform::Trap trap_;
  rating::MultiplierFile multipliers_;
  RatingContext rating_;
  WorksheetStorage storage_;
  WorksheetSteps steps_;
  WorksheetStarts starts_;
};

// A worksheet build's main: takes the block in the build's layout and runs
// the program.
int RunWorksheetBuild(const rating::BuildRules& rules);

}  // namespace glrate::worksheet
