/*
 * Binds the block's tables to named views once, at construction, so that the rating routines reach
 * their shared data through one object. The two methods take the slot, subline, lock and
 * second-column flag from the block at the moment of the call, so they answer for whichever entry
 * is current then.
 */
#include "worksheet/rating_context.h"

#include "rating/overrides.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

// Block, channels and rules are held by reference and must outlive the context.
RatingContext::RatingContext(handover::Image& block_, platform::Channels& channels_,
                             const rating::BuildRules& rules_)
    : block(block_),
      channels(channels_),
      rules(rules_),
      FactorMatrix(block_, "FactorMatrix"),
      LossCostMatrix(block_, "LossCostMatrix"),
      entryWords(block_, "entryWords"),
      entryReals(block_, "entryReals"),
      entryExtraReals(block_, "entryExtraReals"),
      entryFlags(block_, "entryFlags"),
      entryRuleBits(block_, "entryRuleBits"),
      entryRecordTable(block_, "entryRecordTable"),
      workingWords(block_, "workingWords"),
      workingReals(block_, "workingReals"),
      workingTexts(block_, "workingTexts"),
      policyWords(block_, "policyWords"),
      stepWords(block_, "stepWords"),
      totals(block_, "totals"),
      sublineResultWords(block_, "sublineResultWords"),
      controlWords(block_, "controlWords"),
      stepFactor(block_, "stepFactor"),
      OverrideLock(block_, "OverrideLock"),
      multiplierInUse(block_, "multiplierInUse"),
      secondColumnFlag(block_, "secondColumnFlag"),
      LossCostReductionRule(block_, "LossCostReductionRule"),
      roundReducedRate(block_, "roundReducedRate"),
      entryIndex(block_, "entryIndex"),
      sublineIndex(block_, "sublineIndex"),
      policyKind(block_, "policyKind"),
      returnPremiumMode(block_, "returnPremiumMode"),
      termFactorText(block_, "termFactorText"),
      worksheetModeText(block_, "worksheetModeText") {}

bool RatingContext::SecondColumnCounts() {
  // All three conditions are needed: an exposure of 0 or less, a cleared flag or a subline other
  // than 2 leaves the second column out.
  return F(row::exposure, column::second) > 0.0f && SecondColumn() && Subline() == 2;
}

float RatingContext::Pick(float stored, float computed) { return rating::PickOverride(stored, computed, Lock()); }

}  // namespace glrate::worksheet
