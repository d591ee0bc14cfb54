/*
 * Works out the factor of each numbered rating step for the entry in the current slot. Most steps
 * leave columns, row and factor in the context's step set-up and stepFactor, which ApplyStepFactor
 * then uses; the year and policy factor steps write the factor matrix themselves. Step 5 applies
 * its own factor and continues into the deductible, and step 8 can continue through a class lookup
 * into the transition ratio. LoadCurrentEntry must have run for the entry, because steps 1, 8 and
 * 13 read the working arrays it fills.
 */
#include "worksheet/rating_steps.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "handover/views.h"
#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "rating/bits.h"
#include "rating/class_rate_file.h"
#include "rating/class_rates.h"
#include "rating/factor_tables.h"
#include "rating/justify.h"
#include "rating/loss_cost_multiplier.h"
#include "rating/policy_dates.h"
#include "rating/rounding.h"
#include "rating/step_words.h"
#include "rating/table_helpers.h"
#include "worksheet/class_lookup.h"
#include "worksheet/number_functions.h"
#include "worksheet/step_factor.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace {

constexpr int kFound = 1;
constexpr int kZeroRate = 2;       // entry word 8
constexpr int kMinimumFound = 1;   // entry word 9
constexpr int kMinimumEntered = 2;
constexpr int kClassDataRereadBit = 3;  // policyChangeWord: class data re-read in this run
constexpr int kTransitionApplies = 1;
constexpr int kExclusionMarked = 2;     // entry word 13
constexpr int kNoDeductible = 1;        // deductibleKind
constexpr int kDeductibleCodeWord = 6;  // deductibleWords (b, 6)
constexpr int kFirstTransitionRow = 1;  // transitionRowSwitch: the transition factor in row 7
constexpr int kIncreasedLimitsColumn = 256;
constexpr int kProductsIncreasedLimitsColumn = 268;
constexpr int kSublineFactorScale = 1000;
constexpr int kPremisesFactor = 13;  // exclusionFactors
constexpr int kProductsFactor = 14;
constexpr int kCombinedModification = 10;  // modificationFactors (10)
constexpr int kMaskedModification = 24;    // totals (24), (25), (27)
constexpr int kMinimumModification = 25;
constexpr int kPolicyFactor = 27;
constexpr int kAdjustedPayrollTable = 25;
constexpr float kPayrollScale = 1000.0f;
constexpr float kClaimsMadeScale = 1000.0f;

// Clears fromStoredRate so that the flag step 1 raised does not reach a later step. The multiplier
// column is not reset: a caller that passes a multiplier kind sets the column afterwards.
void SetUp(RatingContext& ctx, std::string_view columns, int row, float factor, int kind = 0) {
  ctx.step.columns = columns;
  ctx.step.row = row;
  ctx.step.multiplierKind = kind;
  ctx.step.fromStoredRate = false;
  *ctx.stepFactor = factor;
}

int EntryWord(RatingContext& ctx, int k) { return ctx.entryWords(ctx.Slot(), k); }

// The class's limit table number for the entry's subline.
int LimitTable(RatingContext& ctx) {
  // Subline 1 has a table number of its own, the other sublines share the premises one. Numbers
  // count from 1, and callers subtract 1 to index, so the entry must carry at least 1.
  return EntryWord(ctx, ctx.Subline() == 1 ? entry_word::productsLimitTable : entry_word::premisesLimitTable);
}


}  // namespace

void RatingStepTable(RatingContext& ctx, int n) {
  switch (n) {
    case 1: SetBaseLossCost(ctx); break;
    case 2: SetSublineFactor(ctx); break;
    case 3: ApplyPremisesExclusion(ctx); break;
    case 4: SetYearFactor(ctx); break;
    case 5: SetIncreasedLimitFactor(ctx); break;
    case 6: SetDeductibleFactor(ctx); break;
    case 7: SetClaimsMadeFactor(ctx); break;
    case 8: SetTransitionFactor(ctx); break;
    case 9: SetPolicyFactors(ctx); break;
    case 10: SetExposureAmount(ctx); break;
    case 11: ResetTransitionRow(ctx); break;
    case 12: SetPolicyModifier(ctx); break;
    case 13: SetSpecialMinimumRate(ctx); break;
    case 14: ResetFactorRow8(ctx); break;
    default: break;
  }
}

void SetBaseLossCost(RatingContext& ctx) {
  if (ctx.block.Int("returnPremiumMode") != 0) LookUpClass(ctx);
  // Set anew on each run, since step 8 leaves one of the ratio sources in the same word.
  ctx.block.SetInt("rateSource", {}, rating::kSourceLossCost);
  // The status of the lookup just made decides, not the entry's stored
  // word: a class no longer found must not take the stored rate, which is
  // already multiplied, for a class rate to multiply again.
  const int status = SelectClassRate(ctx);
  const float classRate = ctx.workingReals[entry_real::baseRate];
  const int zeroRate = EntryWord(ctx, entry_word::zeroRate);
  const float lossCost = ctx.L(kBaseRateFactor, column::premium);
  const bool multipliers = *ctx.multiplierInUse != 0;
  float factor = 0.0f;
  bool stored = false;
  // With zero-rate word 1 a found class supplies the rate even when that rate is 0; the loss cost
  // and the stored rate are not considered.
  if (status == kFound && zeroRate == 1) {
    factor = classRate;
  } else {
    // The two rules part only on a negative loss cost without multipliers: -2.5 is then passed
    // over by the first and taken by the second. A positive 2.5 needs multipliers under both, and
    // 0 always leads to the stored base rate.
    const bool takeLossCost = ctx.rules.BaseLossCostTakesAnyEnteredLossCost
                                  ? multipliers && lossCost != 0.0f
                                  : lossCost < 0.0f || (lossCost > 0.0f && multipliers);
    if (takeLossCost) {
      factor = lossCost;
    } else {
      factor = ctx.F(row::baseRate, column::premium);
      stored = true;
    }
  }
  // With zero-rate word 2 a positive class rate overrides whatever was chosen above, and the
  // stored mark goes with it; a class rate of 0 leaves that choice standing.
  if (status == kFound && zeroRate == kZeroRate && classRate > 0.0f) {
    factor = classRate;
    stored = false;
  }
  SetUp(ctx, "0", row::baseRate, factor, kBaseRateFactor);
  // Must follow SetUp, which clears the flag.
  ctx.step.fromStoredRate = stored;
  const bool claimsMadeRatesRead =
      rating::IsBlank(ctx.block.Text("fileNames", {kClaimsMadeRateFile})) == 0;
  ctx.step.multiplierColumn =
      rating::ChooseMultiplierColumn(ctx.entryReals(ctx.Slot(), entry_real::classCode), ctx.Subline(),
                                     ctx.CoverageForm(), claimsMadeRatesRead, ctx.rules);
}

void SetSublineFactor(RatingContext& ctx) {
  float factor = 1.0f;
  handover::IntTable exclusionFactors(ctx.block, "exclusionFactors");
  // The block holds these factors in thousandths, so 850 gives 0.85. Subline 2 matches neither
  // test and keeps 1.
  if (ctx.Subline() == 0) factor = static_cast<float>(exclusionFactors[kPremisesFactor]) / kSublineFactorScale;
  if (ctx.Subline() == 1) factor = static_cast<float>(exclusionFactors[kProductsFactor]) / kSublineFactorScale;
  SetUp(ctx, "02", row::sublineFactor, factor);
}

void ApplyPremisesExclusion(RatingContext& ctx) {
  // Under the premises exclusion row 2 keeps the amount the class-entry
  // program stored.
  if (rating::HasBit7or8(ctx.policyWords[policy_word::exclusionBits]) != 0 && ctx.Subline() == 0) return;
  // Sublines 1 and 2 get here whatever the exclusion bits say; subline 0 only when neither bit is
  // set.
  ctx.entryWords(ctx.Slot(), entry_word::exclusionAnswer) = kExclusionMarked;
  SetUp(ctx, "02", row::exclusion, 0.0f);
}

void SetYearFactor(RatingContext& ctx) {
  handover::RealTable itemNineFactorTable(ctx.block, "itemNineFactorTable");
  const int subline = ctx.Subline();
  const float y = rating::FactorByYear(ctx.CoverageForm() == kClaimsMadeForm ? 2 : 0,
                                       ctx.block.Text("itemNineYearText"), subline,
                                       ctx.block.Text("itemNineRuleText"), itemNineFactorTable);
  const int zeroRate = EntryWord(ctx, entry_word::zeroRate);
  // Zero-rate word 1 takes the year factor outright, word 2 only if the subline's bit is on (a
  // mask of 2 admits subline 1 alone), and other values get 1. The minimum column goes by its own
  // mask and ignores the zero-rate word.
  const bool rate = zeroRate == 1 ||
                    (zeroRate == kZeroRate && rating::TestBit(ctx.block.Int("yearFactorRateMask"), subline) != 0);
  const bool minimum = rating::TestBit(ctx.block.Int("yearFactorMinimumMask"), subline) != 0;
  ctx.F(row::yearFactor, column::premium) = ctx.Pick(ctx.F(row::yearFactor, column::premium), rate ? y : 1.0f);
  if (ctx.SecondColumn()) {
    ctx.F(row::yearFactor, column::second) = ctx.Pick(ctx.F(row::yearFactor, column::second), rate ? y : 1.0f);
  }
  ctx.F(row::yearFactor, column::minimum) = ctx.Pick(ctx.F(row::yearFactor, column::minimum), minimum ? y : 1.0f);
}

void SetIncreasedLimitFactor(RatingContext& ctx) {
  const int li = LimitTable(ctx);
  const int b = ctx.Subline();
  float factor = 0.0f;
  // Kind 1 factors depend on subline and limit table alone; the other kind adds the entry's
  // codeTextIndex as a third index.
  if (ctx.policyWords[policy_word::limitsKind] == 1) {
    factor = handover::RealTable(ctx.block, "limitFactorsKind1")(b, li - 1);
  } else {
    factor = handover::RealTable(ctx.block, "limitFactorsKind2")(b, li - 1, EntryWord(ctx, entry_word::codeTextIndex));
  }
  SetUp(ctx, "012", row::increasedLimits, factor, kIncreasedLimitsFactor);
  // Each limit table takes four bytes of the multiplier record: table 3 lies at 256 + 8 = 264, or
  // at 268 + 8 = 276 for subline 1.
  ctx.step.multiplierColumn = (b == 1 ? kProductsIncreasedLimitsColumn : kIncreasedLimitsColumn) + 4 * (li - 1);
  // Applied here because SetDeductibleFactor overwrites the same set-up and stepFactor; without
  // this call the limit factor would be lost. The deductible's own set-up is left for the caller
  // to apply.
  ApplyStepFactor(ctx);
  SetDeductibleFactor(ctx);
}

void SetDeductibleFactor(RatingContext& ctx) {
  // The limit table is taken here too: step 6 also runs on its own.
  const int li = LimitTable(ctx);
  const int b = ctx.Subline();
  float factor = 0.0f;
  if (handover::IntTable(ctx.block, "deductibleKind")[b] != kNoDeductible) {
    factor = handover::RealTable(ctx.block, "deductibleFactors")(b, li - 1);
  }
  SetUp(ctx, "012", row::deductible, factor);
  // A zero factor, whether from the table or because the subline has no deductible, is written
  // straight into the row without Pick, so an entered factor there does not survive.
  if (factor == 0.0f) {
    ctx.F(row::deductible, column::premium) = 0.0f;
    ctx.F(row::deductible, column::minimum) = 0.0f;
    ctx.block.SetInt("deductibleWords", {b, kDeductibleCodeWord}, 1);
  }
}

int MaturityYear(std::string_view policyDateText, std::string_view maturityStartDate) {
  return rating::MaturityYear(policyDateText, maturityStartDate);
}

void SetClaimsMadeFactor(RatingContext& ctx) {
  const int year = MaturityYear(ctx.block.Text("policyDateText"), ctx.block.Text("policyTexts", {kMaturityStartDate}));
  // Stored for every coverage form, although only the claims-made form uses the year for a factor
  // below.
  ctx.policyWords[policy_word::maturityYear] = year;
  float factor = 1.0f;
  if (ctx.CoverageForm() == kClaimsMadeForm) {
    // Subline 1 reads row 2 whatever its band; otherwise bands 2 and 4 read row 0 and the rest row
    // 1. Table values are thousandths, so 950 becomes 0.95.
    int table_row = 1;
    const int band = EntryWord(ctx, entry_word::codeTextIndex);
    if (ctx.Subline() == 1) {
      table_row = 2;
    } else if (band == 2 || band == 4) {
      table_row = 0;
    }
    factor = static_cast<float>(ctx.block.Int("claimsMadeFactorTable", {table_row, year})) / kClaimsMadeScale;
  }
  SetUp(ctx, "02", row::claimsMade, factor);
}

void SetTransitionFactor(RatingContext& ctx) {
  const int transition_row =
      ctx.block.Int("transitionRowSwitch") == kFirstTransitionRow ? row::transition : row::otherTransition;
  // Sets columns and row with a neutral 1. If the transition applies, TransitionRatio later
  // replaces only stepFactor, so this row choice still holds.
  SetUp(ctx, "02", transition_row, 1.0f);
  const int slot = ctx.Slot();
  if (ctx.Subline() == 1) {
    const int word19 = EntryWord(ctx, entry_word::classWord19);
    // For a word 19 of 4 the first rule can take the transition, while the second finds neither
    // case true and leaves the entry's stored answer alone. The stored answer also stays when the
    // word qualifies but the working answer is not 1.
    const bool takes = ctx.rules.TransitionFlagFromWord19AtLeast2 ? word19 >= 2 : (word19 == 2 || word19 == 3);
    const bool never = ctx.rules.TransitionFlagFromWord19AtLeast2 ? word19 < 2 : (word19 == 0 || word19 == 1);
    if (takes && ctx.workingWords[entry_word::transitionAnswer] == kTransitionApplies) {
      ctx.entryWords(slot, entry_word::transitionAnswer) = kTransitionApplies;
    } else if (never) {
      ctx.entryWords(slot, entry_word::transitionAnswer) = 0;
    }
  }
  if (ctx.entryWords(slot, entry_word::transitionAnswer) == kTransitionApplies) SelectTransitionExposures(ctx);
}

void SelectTransitionExposures(RatingContext& ctx) {
  const int slot = ctx.Slot();
  ctx.block.SetInt("rateSource", {},
                   EntryWord(ctx, entry_word::classWord19) == 0 ? rating::kSourceRatiosByColumn
                                                               : rating::kSourceRatiosByYear);
  // Kept from before the lookup, which may replace both ratios. They are put back when the lookup
  // leaves both at 0, when class word 26 is 1, or when transitionAsked is 1.
  const float minimum = ctx.entryReals(slot, entry_real::minimumRatio);
  const float maximum = ctx.entryReals(slot, entry_real::maximumRatio);
  SelectClassRate(ctx);
  const bool none = ctx.entryReals(slot, entry_real::minimumRatio) == 0.0f &&
                    ctx.entryReals(slot, entry_real::maximumRatio) == 0.0f;
  if (none || EntryWord(ctx, entry_word::classWord26) == 1 ||
      ctx.entryReals(slot, entry_real::transitionAsked) == 1.0f) {
    ctx.entryReals(slot, entry_real::minimumRatio) = minimum;
    ctx.entryReals(slot, entry_real::maximumRatio) = maximum;
  }
  TransitionRatio(ctx);
}

void TransitionRatio(RatingContext& ctx) {
  const int slot = ctx.Slot();
  const float exposure = ctx.entryReals(slot, entry_real::exposure);
  // An exposure of 0 counts as 1, so the ratio is still formed when there is a prior basis.
  float n = exposure == 0.0f ? 1.0f : exposure;
  ctx.entryReals(slot, entry_real::oldExposure) = ctx.workingReals[entry_real::oldExposure];
  float prior = ctx.entryReals(slot, entry_real::oldExposure);
  if (ctx.rules.AdjustedPayrollTransition && EntryWord(ctx, entry_word::adjustedPayrollFlag) == 1) {
    const int year = ctx.policyWords[policy_word::transitionYear] - 1;
    // Subline 1 adjusts the current exposure and subline 0 the prior one, by a table value in
    // thousandths: 1050 on an exposure of 200 gives 210. The changed figure enters the ratio below
    // in place of the original.
    if (ctx.Subline() == 1 && exposure != 0.0f) {
      const float payroll = rating::RoundWholeAbs(
          static_cast<float>(rating::FactorTableValue(ctx.block, kAdjustedPayrollTable, 1, year)) * exposure /
          kPayrollScale);
      ctx.entryReals(slot, entry_real::adjustedPayroll) = payroll;
      n = payroll;
    } else if (ctx.Subline() == 0) {
      const float payroll = rating::RoundWholeAbs(
          prior * static_cast<float>(rating::FactorTableValue(ctx.block, kAdjustedPayrollTable, 0, year)) /
          kPayrollScale);
      ctx.entryReals(slot, entry_real::adjustedPayroll) = payroll;
      prior = payroll;
    }
  }
  // No prior basis gives no ratio to compare: the factor stays 1.
  float ratio = 0.0f;
  float factor = 1.0f;
  if (prior != 0.0f) {
    ratio = static_cast<float>(Round5(n / prior));
    // Ratios entered by hand are stored negative; their magnitudes bound.
    const float low = std::fabs(ctx.entryReals(slot, entry_real::minimumRatio));
    const float high = std::fabs(ctx.entryReals(slot, entry_real::maximumRatio));
    // A small quotient can round to 0, and the division by the ratio below must not see that; the
    // factor then stays 1.
    if (ratio != 0.0f) {
      if (ratio < low) {
        factor = rating::Round3(low / ratio);
      } else if (ratio > high) {
        // The factor pulls the ratio back to the bound it crossed. With 120 against a prior 100
        // the ratio is 1.2, and a maximum of 1.1 gives 1.1 / 1.2, rounded to 0.917. A ratio within
        // the bounds keeps 1.
        factor = rating::Round3(high / ratio);
      }
    }
    factor = rating::Round3(factor);
  }
  ctx.entryReals(slot, entry_real::transitionRatio) = ratio;
  ctx.entryReals(slot, entry_real::transitionFactor) = factor;
  *ctx.stepFactor = factor;
}

void SetPolicyFactors(RatingContext& ctx) {
  handover::RealTable modificationFactors(ctx.block, "modificationFactors");
  // Zero-rate word 2 takes its modification from totals (24) instead of the combined one; the
  // minimum column uses totals (25) in either case.
  const float x = EntryWord(ctx, entry_word::zeroRate) == kZeroRate ? static_cast<float>(ctx.totals[kMaskedModification])
                                                                    : static_cast<float>(modificationFactors[kCombinedModification]);
  ctx.F(row::policyFactor, column::premium) = ctx.Pick(ctx.F(row::policyFactor, column::premium), x);
  ctx.F(row::policyFactor, column::minimum) =
      ctx.Pick(ctx.F(row::policyFactor, column::minimum), ctx.totals[kMinimumModification]);
  // Copies the value Pick settled on, so a factor entered in the first column carries over to the
  // second.
  if (ctx.SecondColumn()) ctx.F(row::policyFactor, column::second) = ctx.F(row::policyFactor, column::premium);
}

void SetExposureAmount(RatingContext& ctx) {
  SetUp(ctx, "0", row::exposure, ctx.entryReals(ctx.Slot(), entry_real::exposure));
}

void ResetTransitionRow(RatingContext& ctx) {
  // The choice of step 8 turned round: the transition row that step does not fill is the one set
  // to 1 here.
  const int other =
      ctx.block.Int("transitionRowSwitch") == kFirstTransitionRow ? row::otherTransition : row::transition;
  SetUp(ctx, "02", other, 1.0f);
}

void SetPolicyModifier(RatingContext& ctx) { SetUp(ctx, "012", row::policyModifier, ctx.totals[kPolicyFactor]); }

void SetSpecialMinimumRate(RatingContext& ctx) {
  const int minimumStatus = EntryWord(ctx, entry_word::minimumStatus);
  // A minimum that was entered is looked up again only if the class data was re-read in this run;
  // one that was found is always looked up.
  const bool asked =
      minimumStatus == kMinimumFound ||
      (minimumStatus == kMinimumEntered &&
       rating::TestBit(ctx.stepWords[rating::step_word::policyChangeWord], kClassDataRereadBit) != 0);
  if (!asked) return;
  rating::LookUpClassMinimum(ctx.block);
  // Read after the lookup, which hands its rate on through stepFactor.
  float factor = *ctx.stepFactor;
  const float stored = ctx.workingReals[entry_real::entryMinimum];
  // Without a class rate the minimum from before the steps stays. It also stays when it is
  // negative and the zero-rate word is 2, even though the lookup found a rate.
  if (ctx.workingWords[entry_word::rateLookupStatus] == rating::kRateNotFound) {
    factor = stored;
  } else if (EntryWord(ctx, entry_word::zeroRate) == kZeroRate && stored < 0.0f) {
    factor = stored;
  }
  SetUp(ctx, "1", row::baseRate, factor);
}

void ResetFactorRow8(RatingContext& ctx) { SetUp(ctx, "02", row::resetToOne, 1.0f); }

}  // namespace glrate::worksheet
