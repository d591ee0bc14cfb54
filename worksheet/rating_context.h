// What the worksheet's rating routines share while they rate the entry in
// the current slot: the block's tables as views found once, the files, the
// build's rules, and the set-up of the rating step being applied.
#pragma once

#include <functional>
#include <string>

#include "handover/image.h"
#include "handover/views.h"
#include "platform/channels.h"
#include "platform/machine.h"
#include "rating/build_rules.h"

namespace glrate::rating {
class MultiplierFile;
}

namespace glrate::worksheet {

// What a rating step sets up for ApplyStepFactor; the factor itself is the
// block's stepFactor, which the class-rate lookups also hand on.
struct StepSetup {
  std::string columns;      // the column digits, applied left to right
  int row = 0;
  int multiplierKind = 0;   // 0 none, 1 base rate, 2 increased limits
  int multiplierColumn = 0; // byte position in a multiplier record
  // Step 1 fell back on the entry's stored base rate: that rate was reduced
  // when it was rated, so the loss-cost reduction is not taken again.
  bool fromStoredRate = false;
};

class RatingContext {
 public:
  RatingContext(handover::Image& block, platform::Channels& channels, const rating::BuildRules& rules);

  handover::Image& block;
  platform::Channels& channels;
  const rating::BuildRules& rules;
  // The multiplier file's buffer and the not-found message; the program
  // sets both (a run without multipliers never reaches them).
  rating::MultiplierFile* multipliers = nullptr;
  std::function<void(int territoryNumber)> MultiplierNotFound;
  // The screen and keyboard the printed worksheet pauses and colours on.
  platform::Machine* machine = nullptr;

  StepSetup step;

  handover::RealTable FactorMatrix;
  handover::RealTable LossCostMatrix;
  handover::IntTable entryWords;
  handover::RealTable entryReals;
  handover::RealTable entryExtraReals;
  handover::IntTable entryFlags;
  handover::IntTable entryRuleBits;
  handover::IntTable entryRecordTable;
  handover::IntTable workingWords;
  handover::RealTable workingReals;
  handover::TextTable workingTexts;
  handover::IntTable policyWords;
  handover::IntTable stepWords;
  handover::RealTable totals;
  handover::IntTable sublineResultWords;
  handover::IntTable controlWords;
  handover::RealTable stepFactor;
  handover::IntTable OverrideLock;
  handover::IntTable multiplierInUse;
  handover::IntTable secondColumnFlag;
  handover::IntTable LossCostReductionRule;
  handover::IntTable roundReducedRate;
  handover::IntTable entryIndex;
  handover::IntTable sublineIndex;

  int Slot() { return *entryIndex; }
  int Subline() { return *sublineIndex; }
  int CoverageForm() { return policyWords[21]; }
  int Lock() { return *OverrideLock; }
  bool SecondColumn() { return *secondColumnFlag != 0; }

  // F(row, column) of the current slot.
  handover::ElementRef<float> F(int row, int column) { return FactorMatrix(Slot(), column, row); }
  // L(k, column) and M(k, column) of the current slot.
  handover::ElementRef<float> L(int k, int column) { return LossCostMatrix(Slot(), column, k, 0); }
  handover::ElementRef<float> M(int k, int column) { return LossCostMatrix(Slot(), column, k, 1); }
  // Column 2 of the entry counts: the second rate set on subline 2 with an
  // exposure of its own.
  bool SecondColumnCounts();
  // PickOverride with the block's OverrideLock.
  float Pick(float stored, float computed);
};

}  // namespace glrate::worksheet
