/*
 * Turns one entry's filled factor matrix into premiums and adds them to its subline's totals.
 * ComputeEntryPremium is the way in: it checks the entry's status, prices column 0 and perhaps
 * column 2, prices the minimum column, corrects for missing exposure and then accumulates. The
 * steps talk only through the matrix rows and words in the shared RatingContext, each reading what
 * the one before wrote, so their order matters. Totals are added to and never reset here, so a
 * repeated call for an entry counts its premium twice.
 */
#include "worksheet/entry_premium.h"

#include <algorithm>
#include <cmath>

#include "handover/views.h"
#include "rating/rounding.h"
#include "rating/table_helpers.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace {

constexpr int kStatusColumn = 2;  // entryRecordTable (entry, 2)
constexpr int kCancelledStatus = 6;
constexpr int kCancellation = 4;  // policyKind
constexpr int kMinimumEntered = 2;
constexpr int kNoExposure = 1;
constexpr int kExposure = 2;
constexpr int kMinimumOverrideWord = 2;  // sublineResultWords (b, 2)
constexpr int kNoMinimum = 3;
constexpr int kSpecialCandidateWord = 6;
constexpr int kMinimumEntryWord = 7;
constexpr int kSublineMinimumCopy = 17;   // totals (17 + b)
constexpr int kSpecialMinimum = 20;       // totals (20 + b)
constexpr int kZeroMinimumToo = 2;        // zeroMinimumWithoutExposure

// The base rate times the subline factor less the exclusion amount, times
// the year factor and the increased-limits factor less the deductible
// factor. Each difference is floored at 0: an exclusion above the rate, or a
// deductible factor above the limits factor, leaves nothing to charge, and a
// negative product would come out of the absolute-value rounding as a
// positive premium.
float RatedProduct(RatingContext& ctx, int c) {
  // Signs are stripped because a negative sign marks an entered factor, not a negative amount.
  // Rate 2, subline factor 1.5 and exclusion 0.5 leave 2.5; limits 1.4 less deductible 0.1 leave
  // 1.3; with year factor 1 the product is 3.25.
  float r = std::fabs(ctx.F(row::baseRate, c)) * std::fabs(ctx.F(row::sublineFactor, c)) -
            std::fabs(ctx.F(row::exclusion, c));
  r = std::max(r, 0.0f);
  const float limits =
      std::max(std::fabs(ctx.F(row::increasedLimits, c)) - std::fabs(ctx.F(row::deductible, c)), 0.0f);
  return ctx.F(row::yearFactor, c) * limits * r;
}

float RateRow(RatingContext& ctx, int c, float r) {
  const float rate = ctx.F(row::claimsMade, c) * ctx.F(row::transition, c) * ctx.F(row::resetToOne, c) * r;
  return ctx.rules.RateRowRoundedToThreeDecimals ? rating::Round3(rate) : rate;
}

}  // namespace

void ComputeEntryPremium(RatingContext& ctx) {
  const int entry = ctx.entryWords(ctx.Slot(), entry_word::entryNumber);
  // The status is kept by entry number, not by slot.
  const int status = ctx.entryRecordTable(entry, kStatusColumn);
  const bool priced = (status >= 1 && status <= 5) ||
                      (status == kCancelledStatus && ctx.block.Int("policyKind") == kCancellation);
  if (!priced) return;
  ComputeColumnPremiums(ctx);
  ComputeMinimumColumnPremium(ctx, ctx.workingReals[entry_real::entryMinimum]);
  // Has to stand between pricing and totals: it zeroes premiums just computed, and the totals must
  // see the zeros.
  CheckEntryExposure(ctx);
  AddEntryToSublineTotals(ctx);
}

// Each row is built from the rounded row before it, so merging steps would change results.
// Modified rate 3.25, exposure 12000, transition 1 and divisor 1000 give 39 before the policy
// modifier.
void ComputeColumnPremium(RatingContext& ctx, int c) {
  const float r = RatedProduct(ctx, c);
  ctx.F(row::rate, c) = RateRow(ctx, c, r);
  ctx.F(row::modifiedRate, c) = rating::Round3(ctx.F(row::rate, c) * ctx.F(row::policyFactor, c));
  const float d = rating::ExposureDivisor(ctx.entryWords(ctx.Slot(), entry_word::exposureUnit));
  ctx.F(row::beforeModifier, c) = rating::RoundWholeAbs(ctx.F(row::modifiedRate, c) * ctx.F(row::exposure, c) *
                                                        ctx.F(row::otherTransition, c) / d);
  ctx.F(row::entryPremium, c) = rating::RoundMinOne(ctx.F(row::beforeModifier, c) * ctx.F(row::policyModifier, c));
  ctx.F(row::minimumAdjustment, c) = 0.0f;
  // Comes after the rounding, so a second column without exposure ends at exactly 0 whatever
  // RoundMinOne returned.
  if (c == column::second && ctx.F(row::exposure, column::second) == 0.0f) ctx.F(row::entryPremium, c) = 0.0f;
}

void ComputeColumnPremiums(RatingContext& ctx) {
  ComputeColumnPremium(ctx, column::premium);
  if (ctx.SecondColumn()) ComputeColumnPremium(ctx, column::second);
}

// Unlike the other columns, the modified rate is rounded to a whole number and the exposure is not
// divided by a unit.
void ComputeMinimumColumnPremium(RatingContext& ctx, float storedMinimumRate) {
  constexpr int c = column::minimum;
  const int slot = ctx.Slot();
  // A minimum rate entered by hand that rating step 13 replaced comes back.
  if (ctx.entryWords(slot, entry_word::minimumStatus) == kMinimumEntered && storedMinimumRate > 0.0f) {
    // Must precede RatedProduct, which reads this row.
    ctx.F(row::baseRate, c) = storedMinimumRate;
  }
  const float r = RatedProduct(ctx, c);
  ctx.F(row::rate, c) = RateRow(ctx, c, r);
  ctx.F(row::modifiedRate, c) = rating::RoundWholeAbs(ctx.F(row::rate, c) * ctx.F(row::policyFactor, c));
  ctx.F(row::beforeModifier, c) =
      rating::RoundWholeAbs(ctx.F(row::modifiedRate, c) * ctx.F(row::exposure, c) * ctx.F(row::otherTransition, c));
  const float premium = ctx.F(row::beforeModifier, c) * ctx.F(row::policyModifier, c);
  const bool special = ctx.entryWords(slot, entry_word::minimumKind) == 1 && ctx.Subline() == 1;
  ctx.F(row::entryPremium, c) = special ? rating::RoundWholeAbs(premium) : rating::RoundMinOne(premium);
}

void CheckEntryExposure(RatingContext& ctx) {
  const int slot = ctx.Slot();
  const bool exposure = ctx.F(row::exposure, column::premium) > 0.0f;
  ctx.entryWords(slot, entry_word::exposureFlag) = exposure ? kExposure : kNoExposure;
  // Zero and negative exposure both count as none. The minimum premium survives unless the option
  // asks for it to be zeroed too.
  if (exposure) return;
  ctx.F(row::entryPremium, column::premium) = ctx.Pick(ctx.F(row::entryPremium, column::premium), 0.0f);
  if (ctx.block.Int("zeroMinimumWithoutExposure") == kZeroMinimumToo) {
    ctx.F(row::entryPremium, column::minimum) = ctx.Pick(ctx.F(row::entryPremium, column::minimum), 0.0f);
  }
  if (ctx.SecondColumn()) {
    ctx.F(row::entryPremium, column::second) = ctx.Pick(ctx.F(row::entryPremium, column::second), 0.0f);
  }
}

void AddEntryToSublineTotals(RatingContext& ctx) {
  const int b = ctx.Subline();
  const int slot = ctx.Slot();
  const int entry = ctx.entryWords(slot, entry_word::entryNumber);
  // Totals hold four places per subline: premium at 4 * b, minimum at 4 * b + 1. For subline 1
  // these are 4 and 5.
  ctx.totals[4 * b] = ctx.totals[4 * b] + ctx.F(row::entryPremium, column::premium);
  if (ctx.SecondColumnCounts()) ctx.totals[4 * b] = ctx.totals[4 * b] + ctx.F(row::entryPremium, column::second);
  const float minimum = ctx.F(row::entryPremium, column::minimum);
  // Minimum kinds 0 and 1 compete for separate maxima; other kinds add no minimum. The comparison
  // is strict, so on a tie the earlier entry stays recorded.
  switch (ctx.entryWords(slot, entry_word::minimumKind)) {
    case 0:
      if (minimum > ctx.totals[4 * b + 1]) {
        ctx.totals[4 * b + 1] = minimum;
        ctx.sublineResultWords(b, kMinimumEntryWord) = entry;
        ctx.totals[kSublineMinimumCopy + b] = minimum;
      }
      break;
    case 1:
      if (minimum > ctx.totals[kSpecialMinimum + b]) {
        ctx.totals[kSpecialMinimum + b] = minimum;
        ctx.sublineResultWords(b, kSpecialCandidateWord) = entry;
      }
      break;
    default:
      break;
  }
  // Applied after every entry, since the switch above may just have set a minimum again. The copy
  // at 17 + b and the special candidate are left alone.
  if (ctx.sublineResultWords(b, kMinimumOverrideWord) == kNoMinimum) {
    ctx.totals[4 * b + 1] = 0.0f;
    ctx.sublineResultWords(b, kMinimumEntryWord) = 0;
  }
}

}  // namespace glrate::worksheet
