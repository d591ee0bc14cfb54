/*
 * Settles each subline's premium against its minimum, works the outcome back into the entries and
 * adds up the policy. ComputeSublineTotals fixes the minimums first, since the flag and carrying
 * entry left in sublineResultWords decide how the second pass treats each entry. That pass reads
 * an entry into slot 0, computes and adds its return premium, and writes it back. In totals,
 * subline b owns four cells from 4 * b: premium, minimum, the amount that stands and the return
 * premium. ComputePolicyTotals reads the last two, so it belongs after the subline pass.
 */
#include "worksheet/subline_totals.h"

#include <cmath>

#include "handover/views.h"
#include "platform/basic_text.h"
#include "rating/policy_words.h"
#include "rating/step_words.h"
#include "rating/table_helpers.h"
#include "worksheet/output_entry_points.h"
#include "worksheet/rating_pass.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace step_word = rating::step_word;

namespace {

using rating::kEntryCountWord;
constexpr int kCoverageCodeWord = 24;
constexpr int kLimitsIdWord = 25;
constexpr int kModificationCodeWord = 26;
constexpr int kSpecialMinimumFlagWord = 28;
constexpr int kRetroactiveDate = 4;  // policyTexts
constexpr int kCancellation = 4;     // policyKind
constexpr int kFullTerm = 3;
constexpr int kRemovedStatus = 6;    // and above
constexpr int kEndorsedStatus = 4;
constexpr int kRatedStatus = 5;
constexpr int kPremiumStands = 1;
constexpr int kMinimumStands = 2;
constexpr int kSpecialMinimumByOverride = 4;  // override word (0, 2) with worksheetModeText 2
constexpr int kModeTwo = 2;
constexpr int kSpecialMinimum = 20;  // totals
constexpr int kCoverageLines = 10;
constexpr int kPremiumAmount = 0;    // coverageAmounts (0, i)
constexpr int kChangeAmount = 1;

constexpr int kPremiumRow = 16;
constexpr int kAdjustmentRow = 17;
constexpr int kAfterMinimumRow = 18;
constexpr int kPriorRow = 19;
constexpr int kDifferenceRow = 20;
constexpr int kTermRow = 21;
constexpr int kReturnPremiumRow = 22;

int Subtotal(int b, int item) { return 4 * b + item; }

bool InUse(int status) { return status >= 1 && status <= 5; }

int ModeValue(RatingContext& ctx) { return static_cast<int>(platform::Val((*ctx.worksheetModeText).View())); }

// The plain half of the original: INT (x + 0.5), so -1.5 gives -1.
float RoundChange(float x) { return std::floor(x + 0.5f); }

}  // namespace

void ComputeSublineTotals(RatingContext& ctx, WorksheetStorage& storage) {
  const int kind = *ctx.policyKind;
  for (int b = 0; b <= 2; ++b) {
    const int status = ctx.policyWords[b];
    // A removed subline, status 6, takes part only when the policy is being cancelled.
    if (InUse(status) || (status == kRemovedStatus && kind == kCancellation)) ApplySublineMinimum(ctx, b);
  }
  const int mode = ModeValue(ctx);
  const float special = ctx.totals[kSpecialMinimum];
  // With a special minimum of 500 and sublines 0 and 1 standing at 200 and 250, the sum of 450
  // falls short and the combined minimum applies; a sum of exactly 500 does not bring it in. In
  // mode 2 the amounts are not compared, and only override 4 on subline 0 applies it.
  if ((special > 0.0f && ctx.totals[Subtotal(0, 2)] + ctx.totals[Subtotal(1, 2)] < special && mode != kModeTwo) ||
      (mode == kModeTwo && ctx.sublineResultWords(0, kMinimumOverrideWord) == kSpecialMinimumByOverride)) {
    ApplySpecialCombinedMinimum(ctx);
  }
  for (int b = 0; b <= 2; ++b) RecomputeSublineReturnPremiums(ctx, storage, b);
}

void ApplySublineMinimum(RatingContext& ctx, int b) {
  const float premium = ctx.totals[Subtotal(b, 0)];
  const float minimum = ctx.totals[Subtotal(b, 1)];
  // Equal amounts leave the premium standing. An override then wins over the comparison: 1 forces
  // the premium, 2 or more the minimum, and 0 changes nothing.
  bool minimumStands = premium < minimum;
  const int override_word = ctx.sublineResultWords(b, kMinimumOverrideWord);
  if (override_word == kPremiumStands) minimumStands = false;
  if (override_word >= kMinimumStands) minimumStands = true;
  ctx.totals[Subtotal(b, 2)] = minimumStands ? minimum : premium;
  ctx.sublineResultWords(b, kMinimumFlagWord) = minimumStands ? kMinimumStands : kPremiumStands;
}

void ApplySpecialCombinedMinimum(RatingContext& ctx) {
  ctx.sublineResultWords(0, kMinimumEntryWord) = ctx.sublineResultWords(0, kSpecialCandidateWord).Get();
  // Entries are numbered from 1, so 0 means that no entry of subline 1 carries a minimum. With
  // both flags at minimum, entries other than the candidate come out at 0.
  ctx.sublineResultWords(1, kMinimumEntryWord) = 0;
  ctx.sublineResultWords(0, kMinimumFlagWord) = kMinimumStands;
  ctx.sublineResultWords(1, kMinimumFlagWord) = kMinimumStands;
  const float special = ctx.totals[kSpecialMinimum];
  ctx.totals[Subtotal(0, 1)] = special;
  // Subline 0 takes the whole amount and subline 1 none, so the policy total counts it once.
  ctx.totals[Subtotal(0, 2)] = special;
  ctx.totals[Subtotal(1, 1)] = 0.0f;
  ctx.totals[Subtotal(1, 2)] = 0.0f;
}

void RecomputeSublineReturnPremiums(RatingContext& ctx, WorksheetStorage& storage, int b) {
  // Cleared ahead of the status test: the entries add to this cell, and a subline without a listed
  // status must not keep an old sum.
  ctx.totals[Subtotal(b, 3)] = 0.0f;
  const int status = ctx.policyWords[b];
  if (status >= 1 && status <= 6) {
    ctx.stepWords[step_word::progressDisplay] = 0;
    const int count = ctx.policyWords[kEntryCountWord];
    for (int e = 1; e <= count; ++e) {
      if (ctx.entryRecordTable(e, 0) == 0) continue;
      *ctx.entryIndex = 0;
      // The slot and the entry number are set ahead of the read, which is passed neither.
      ctx.entryWords(0, entry_word::entryNumber) = e;
      storage.ReadClassEntry();
      if (ctx.entryWords(0, entry_word::entrySubline) != b) continue;
      *ctx.sublineIndex = b;
      SetTermFactor(ctx);
      ComputeEntryReturnPremium(ctx);
      // The sum and the rated mark both use the return premium just computed, and the write comes
      // last so that the entry is stored with its new status.
      AddReturnPremiumToSubline(ctx);
      MarkEntryRated(ctx);
      storage.WriteClassEntry();
    }
  }
  // Cleared only after the loop, because MarkEntryRated still reads the override for each entry.
  ctx.sublineResultWords(b, kMinimumOverrideWord) = 0;
}

// Works from the amount after minimum to the difference from the prior premium, then to the share
// for the term. A premium of 300 without adjustment, a prior 250 and a term factor of 0.5 give a
// difference of 50 and a return premium of 25. Removed by an endorsement, the same entry gives
// -250 and -125.
void ComputeEntryReturnPremium(RatingContext& ctx) {
  const int s = ctx.Slot();
  const int b = ctx.Subline();
  const int entry = ctx.entryWords(s, entry_word::entryNumber);
  const int status = ctx.entryWords(s, entry_word::recordStatus);
  const int kind = *ctx.policyKind;
  const int flag = ctx.sublineResultWords(b, kMinimumFlagWord);
  constexpr int c0 = column::premium;
  if (InUse(status) || kind == kCancellation) {
    if (flag == kPremiumStands) {
      ctx.F(kAfterMinimumRow, c0) = ctx.F(kPremiumRow, c0) + ctx.F(kAdjustmentRow, c0);
    } else if (ctx.sublineResultWords(b, kMinimumEntryWord) == entry) {
      // The entry that carries the subline's minimum takes all of it.
      const float minimum = ctx.F(kPremiumRow, column::minimum);
      ctx.F(kAfterMinimumRow, c0) = minimum;
      // With a premium of 80 and a minimum of 100 the adjustment becomes 20, so premium plus
      // adjustment equals the amount after minimum.
      ctx.F(kAdjustmentRow, c0) = minimum - ctx.F(kPremiumRow, c0);
    } else {
      ctx.F(kAdjustmentRow, c0) = 0.0f;
      ctx.F(kAfterMinimumRow, c0) = 0.0f;
    }
  } else {
    ctx.F(kAdjustmentRow, c0) = 0.0f;
    ctx.F(kAfterMinimumRow, c0) = 0.0f;
  }
  ctx.F(kDifferenceRow, c0) = ctx.F(kAfterMinimumRow, c0) - ctx.F(kPriorRow, c0);

  constexpr int c2 = column::second;
  if (b == 2 && ctx.SecondColumn() && rating::IsSpecialClass(ctx.entryReals(s, entry_real::classCode)) != 0) {
    if (status < kRemovedStatus || kind == kCancellation) {
      if (flag == kPremiumStands) {
        ctx.F(kAfterMinimumRow, c2) = ctx.F(kPremiumRow, c2) + ctx.F(kAdjustmentRow, c2);
      } else if (flag == kMinimumStands) {
        // The minimum is carried in column 0, so column 2 must add nothing to it.
        ctx.F(kAdjustmentRow, c2) = 0.0f;
        ctx.F(kAfterMinimumRow, c2) = 0.0f;
      }
    } else {
      // A removed entry has no premium after minimum in column 2 either; a
      // stale row 18 would come back as a return premium.
      ctx.F(kAdjustmentRow, c2) = 0.0f;
      ctx.F(kAfterMinimumRow, c2) = 0.0f;
    }
    ctx.F(kDifferenceRow, c2) = ctx.F(kAfterMinimumRow, c2) - ctx.F(kPriorRow, c2);
  } else {
    ctx.F(kDifferenceRow, c2) = 0.0f;
  }

  for (int c : {c0, c2}) {
    if (c == c2 && !ctx.SecondColumn()) continue;
    // The term factor's sign is dropped, so the direction of the change comes from the difference
    // alone.
    ctx.F(kReturnPremiumRow, c) =
        kind == kFullTerm ? 0.0f : RoundChange(ctx.F(kDifferenceRow, c) * std::fabs(ctx.F(kTermRow, c)));
  }
}

void AddReturnPremiumToSubline(RatingContext& ctx) {
  const int b = ctx.Subline();
  float sum = ctx.totals[Subtotal(b, 3)] + ctx.F(kReturnPremiumRow, column::premium);
  if (b == 2 && ctx.SecondColumn()) sum += ctx.F(kReturnPremiumRow, column::second);
  ctx.totals[Subtotal(b, 3)] = sum;
}

void MarkEntryRated(RatingContext& ctx) {
  const int s = ctx.Slot();
  const int b = ctx.Subline();
  const int entry = ctx.entryWords(s, entry_word::entryNumber);
  // In mode 2 an entry is marked only when an override was given for its subline.
  const bool asked = ModeValue(ctx) != kModeTwo || ctx.sublineResultWords(b, kMinimumOverrideWord) != 0;
  if (!asked || ctx.F(kReturnPremiumRow, column::premium) == 0.0f) return;
  if (ctx.entryRecordTable(entry, 2) != kEndorsedStatus) return;
  // The status is held in the record table and in the slot's words; both change together, and the
  // subline's own status follows if it was 4.
  ctx.entryRecordTable(entry, 2) = kRatedStatus;
  ctx.entryWords(s, entry_word::recordStatus) = kRatedStatus;
  if (ctx.policyWords[b] == kEndorsedStatus) ctx.policyWords[b] = kRatedStatus;
}

void ComputePolicyTotals(RatingContext& ctx) {
  handover::RealTable& t = ctx.totals;
  t[32] = t[2] + t[6] + t[10];
  t[28] = t[3] + t[7] + t[11];
  // Has to precede the two sums below, which take cells 34 and 30 from it. Cells 33 and 29 are
  // used as they stand.
  SumCoverageNameAmounts(ctx);
  t[35] = t[32] + t[33] + t[34];
  t[31] = t[28] + t[29] + t[30];
  // The value 1 is what makes PrintSpecialCombinedMinimum print its lines.
  ctx.policyWords[kSpecialMinimumFlagWord] = t[kSpecialMinimum] > 0.0f ? 1 : 2;
  ctx.block.SetReal("outsidePremiumTotal", {}, t[33] + t[34]);
}

void SumCoverageNameAmounts(RatingContext& ctx) {
  handover::RealTable amounts(ctx.block, "coverageAmounts");
  const bool surcharge = ctx.rules.StateSurchargeLine != rating::StateSurcharge::kNone;
  // Line 0 is the state surcharge where the build has one; it is figured
  // from the other lines' sum and added after it.
  float premium = 0.0f;
  float change = 0.0f;
  for (int i = surcharge ? 1 : 0; i < kCoverageLines; ++i) {
    premium += amounts(kPremiumAmount, i);
    change += amounts(kChangeAmount, i);
  }
  ctx.totals[34] = premium;
  ctx.totals[30] = change;
  if (!surcharge) return;
  StateSurcharge(ctx);
  ctx.totals[34] = ctx.totals[34] + amounts(kPremiumAmount, 0);
  ctx.totals[30] = ctx.totals[30] + amounts(kChangeAmount, 0);
}

void SetStatisticalCodes(RatingContext& ctx) {
  handover::IntTable& words = ctx.policyWords;
  const int form = ctx.CoverageForm();
  if (form == 1) words[kCoverageCodeWord] = 3;
  if (form == kClaimsMadeForm) {
    // Claims-made gets 1 with a retroactive date and 4 without; a form that is neither this nor 1
    // leaves the word as it was.
    words[kCoverageCodeWord] = ctx.block.Text("policyTexts", {kRetroactiveDate}).empty() ? 4 : 1;
  }
  words[kLimitsIdWord] = words[policy_word::limitsKind] == 1 ? 1 : 3;
  handover::RealTable factors(ctx.block, "modificationFactors");
  // Both factors must be exactly 1 for code 9; 1.0 with 0.95 gives code 1.
  words[kModificationCodeWord] = (factors[2] == 1.0f && factors[3] == 1.0f) ? 9 : 1;
}

}  // namespace glrate::worksheet
