/*
 * Turns a set-up rating step into cells of the current slot's factor matrix. For each column
 * ApplyStepFactor gets the factor, through RateWithLossCostMultiplier when the step has a
 * multiplier kind, passes it through the loss-cost reduction where the rules support it, stores it
 * by Pick and then adjusts column 2's base rate. Two bits in the slot's entry flags record which
 * base rates have been reduced, so lookup, reduction and store must keep this order.
 */
#include "worksheet/step_factor.h"

#include "rating/bits.h"
#include "rating/loss_cost_multiplier.h"
#include "rating/rounding.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace {

constexpr float kEnteredColumnTwoRate = -1.0f;  // column 2 keeps its rate at -1 or below

void SetFlag(RatingContext& ctx, int bit) {
  ctx.entryFlags[ctx.Slot()] = rating::SetBit(ctx.entryFlags[ctx.Slot()], bit);
}

float Rounded(RatingContext& ctx, float x) { return rating::RoundByMagnitude(x, ctx.rules); }

// The reduction of column 2's base rate, once for each lookup that rated it.
void ReduceSecondColumn(RatingContext& ctx) {
  if (*ctx.LossCostReductionRule == 0 || !ctx.SecondColumnCounts()) return;
  if (rating::TestBit(ctx.entryFlags[ctx.Slot()], kReducedSecondColumnBit) != 0) return;
  SetFlag(ctx, kReducedSecondColumnBit);
  float rate = ctx.F(row::baseRate, column::second) * kLossCostReduction;
  if (*ctx.roundReducedRate != 0) rate = Rounded(ctx, rate);
  ctx.F(row::baseRate, column::second) = rate;
}

// The reduction of column 0's base rate. A fresh rate is reduced at every
// run; a rate entered by hand (without multipliers) and a rate taken back
// from the entry's own stored base rate only while bit 0 is clear, so that
// no recompute reduces them again.
float ReduceBaseRate(RatingContext& ctx, int c, float factor) {
  if (*ctx.LossCostReductionRule == 0 || ctx.step.row != row::baseRate || c != column::premium || ctx.Subline() == 1) {
    return factor;
  }
  const int slot = ctx.Slot();
  // A negative factor counts as entered, and so does the rule bit at coverage form + 2: form 1
  // tests bit 3.
  const bool entered =
      factor < 0.0f || rating::TestBit(ctx.entryRuleBits[slot], ctx.CoverageForm() + 2) != 0;
  const bool reduced = rating::TestBit(ctx.entryFlags[slot], kReducedFirstColumnBit) != 0;
  const bool once = ctx.step.fromStoredRate || (*ctx.multiplierInUse == 0 && entered);
  if (once && reduced) return factor;
  SetFlag(ctx, kReducedFirstColumnBit);
  factor *= kLossCostReduction;
  if (*ctx.roundReducedRate != 0) factor = Rounded(ctx, factor);
  return factor;
}

// Runs after each column of a step, whatever the step's row. kUnlessEntered copies column 0 only
// while column 2 stands above -1: 0.0 or 2.5 is replaced, -1.0 or -3.0 is kept. kAlways copies
// too, except when the column just stored is column 2's base rate with multipliers on; that rate
// has cells of its own and is only rounded.
void FollowFirstColumn(RatingContext& ctx, int c) {
  switch (ctx.rules.SecondColumnBaseRate) {
    case rating::SecondColumnFollow::kUnlessEntered:
      if (ctx.F(row::baseRate, column::second) > kEnteredColumnTwoRate && ctx.SecondColumn()) {
        ctx.F(row::baseRate, column::second) = ctx.F(row::baseRate, column::premium);
      }
      ctx.F(row::baseRate, column::second) = Rounded(ctx, ctx.F(row::baseRate, column::second));
      break;
    case rating::SecondColumnFollow::kAlways:
      if (c == column::second && ctx.step.row == row::baseRate && *ctx.multiplierInUse != 0) {
        ctx.F(row::baseRate, column::second) = Rounded(ctx, ctx.F(row::baseRate, column::second));
      } else {
        ctx.F(row::baseRate, column::second) = ctx.F(row::baseRate, column::premium);
      }
      break;
    case rating::SecondColumnFollow::kNone:
      break;
  }
}

}  // namespace

void ApplyStepFactor(RatingContext& ctx) {
  // The lookup gets this first value for each column, because the loop overwrites stepFactor. With
  // a loss cost of 10 and a multiplier of 1.5, a second column again starts from 10, not from 15.
  const float saved = *ctx.stepFactor;
  for (char digit : ctx.step.columns) {
    const int c = digit - '0';
    float factor = *ctx.stepFactor;
    if (ctx.step.multiplierKind != 0) factor = RateWithLossCostMultiplier(ctx, ctx.step.multiplierKind, c, saved);
    if (ctx.rules.LossCostReductionRuleSupported) {
      ReduceSecondColumn(ctx);
      factor = ReduceBaseRate(ctx, c, factor);
    }
    *ctx.stepFactor = factor;
    ctx.F(ctx.step.row, c) = ctx.Pick(ctx.F(ctx.step.row, c), factor);
    FollowFirstColumn(ctx, c);
  }
  // With the column list empty, a repeated call stores nothing until a step is set up again.
  ctx.step.columns.clear();
  ctx.step.multiplierKind = 0;
  ctx.step.fromStoredRate = false;
}

float RateWithLossCostMultiplier(RatingContext& ctx, int k, int c, float saved) {
  if (*ctx.multiplierInUse == 0) {
    ctx.L(k, c) = 0.0f;
    ctx.M(k, c) = 0.0f;
    return saved;
  }
  const int territory = ctx.entryWords(ctx.Slot(), entry_word::territoryNumber);
  const std::string* record = ctx.multipliers->FindRecord(
      ctx.block.Int("firstMultiplierRecord"), ctx.controlWords[control_word::lineOfBusiness], territory);
  if (record == nullptr) {
    if (ctx.MultiplierNotFound) ctx.MultiplierNotFound(territory);
    return saved;
  }
  const float m = rating::MultiplierAt(*record, ctx.step.multiplierColumn);
  ctx.L(k, c) = ctx.Pick(ctx.L(k, c), saved);
  ctx.M(k, c) = ctx.Pick(ctx.M(k, c), m);
  const bool second = ctx.SecondColumnCounts();
  if (second) {
    ctx.L(k, column::second) = ctx.Pick(ctx.L(k, column::second), saved);
    ctx.M(k, column::second) = ctx.Pick(ctx.M(k, column::second), m);
  }
  // The product is taken from the cells, not from saved and m, so that a value Pick kept in L or M
  // carries into the rate.
  const float result = Rounded(ctx, ctx.L(k, c) * ctx.M(k, c));
  if (second) {
    // Column 2's base rate is built from the cells of kBaseRateFactor, whatever k is.
    ctx.F(row::baseRate, column::second) =
        Rounded(ctx, ctx.L(kBaseRateFactor, column::second) * ctx.M(kBaseRateFactor, column::second));
    if (ctx.rules.LossCostReductionRuleSupported) {
      // The rate just written is not reduced yet. Clearing the bit lets ReduceSecondColumn, which
      // ApplyStepFactor calls next, reduce it once.
      ctx.entryFlags[ctx.Slot()] = rating::ClearBit(ctx.entryFlags[ctx.Slot()], kReducedSecondColumnBit);
    }
  }
  return result;
}

}  // namespace glrate::worksheet
