/*
 * Recomputes a policy's premiums, or prints its entry lines, by walking the stored entries in
 * groups of slots. In a recompute a group is loaded, its occupied slots are rated and priced, and
 * the group is stored before the next one is gathered; subline and policy totals follow the last
 * group. The routines below group level take no entry argument: they find theirs through
 * entryIndex and sublineIndex, which RateEntryGroup sets first.
 */
#include "worksheet/rating_pass.h"

#include "handover/views.h"
#include "platform/mbf.h"
#include "rating/bits.h"
#include "rating/policy_words.h"
#include "rating/step_words.h"
#include "worksheet/entry_premium.h"
#include "worksheet/limit_tables.h"
#include "worksheet/output_entry_points.h"
#include "worksheet/rating_steps.h"
#include "worksheet/step_factor.h"
#include "worksheet/subline_totals.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace step_word = rating::step_word;

namespace {

constexpr int kSublineStepMask = 120;  // stepWords (120 + b)
constexpr int kWorksheetSections = 8;  // controlWords
constexpr int kSkipStatus4Section = 3; // bit of worksheetSections
using rating::kPolicyStatusWord;
using rating::kEntryCountWord;
constexpr int kFullTerm = 3;           // policyKind
constexpr int kUnchangedStatus = 3;
constexpr int kEndorsedStatus = 4;
constexpr int kRatedStatus = 5;
constexpr int kRemovedStatus = 7;
constexpr int kLookupStatusUnknown = 3;  // rate-lookup status that takes no step 1
constexpr int kClassFound = 1;
// Mask bits count from 0, so bit n - 1 asks for step n: bit 4 is step 5 and bit 12 is step 13.
constexpr int kIncreasedLimitsBit = 4;
constexpr int kSpecialMinimumBit = 12;
constexpr int kBaseLossCostBit = 0;
constexpr int kPolicyModifierBit = 11;
constexpr int kNeverModified = 2;        // entry word 14
constexpr int kMinimumNeutralOnes[] = {1, 6, 7, 8, 12, 13};
constexpr int kMinimumNeutralZeros[] = {2, 17};
constexpr int kFirstReturnRow = 17;
constexpr int kLastReturnRow = 22;
constexpr int kPriorPremiumRow = 19;
constexpr int kTermFactorRow = 21;
constexpr int kLastStep = 16;
constexpr int kExclusionRow = 2;
constexpr int kTransitionRow = 7;
constexpr int kSlots = 6;

int EntryOfSlot(RatingContext& ctx) { return ctx.entryWords(ctx.Slot(), entry_word::entryNumber); }
int StatusOf(RatingContext& ctx, int entry) { return ctx.entryRecordTable(entry, 2); }

bool Rated(int status) { return status == 1 || status == 2 || status == 3 || status == 5; }

}  // namespace

float TermFactor(RatingContext& ctx) { return platform::MbfToFloat((*ctx.termFactorText).View()); }

// The order matters: steps 5 and 6 take limit and deductible factors from the block's tables, and
// the totals can be formed only after the last group is rated and stored.
void RecomputePremiums(RatingContext& ctx, WorksheetStorage& storage) {
  LoadLimitFactorTables(ctx);
  LoadDeductibleFactorTables(ctx);
  ClearTotals(ctx);
  RateClassEntries(ctx, storage, PassMode::kRecompute);
  ComputeSublineTotals(ctx, storage);
  ComputePolicyTotals(ctx);
  SetStatisticalCodes(ctx);
}

void ClearTotals(RatingContext& ctx) {
  constexpr int kKeptTotal = 15;
  // Clearing stops here because the rating steps read totals (24), (25) and (27) as factors;
  // zeroing those would wipe out the policy factors before step 9 and step 12 use them.
  constexpr int kLastCleared = 23;
  for (int i = 0; i <= kLastCleared; ++i) {
    if (i != kKeptTotal) ctx.totals[i] = 0.0f;
  }
  for (int b = 0; b <= 2; ++b) {
    ctx.sublineResultWords(b, kSpecialCandidateWord) = 0;
    ctx.sublineResultWords(b, kMinimumEntryWord) = 0;
  }
}

void RateClassEntries(RatingContext& ctx, WorksheetStorage& storage, PassMode mode) {
  handover::IntTable& stepWords = ctx.stepWords;
  handover::IntTable& policyWords = ctx.policyWords;
  const bool recompute = mode == PassMode::kRecompute;
  stepWords[step_word::progressDisplay] = stepWords[step_word::recomputeFlag] != 0 ? 1 : 0;
  const int startGroupSize = ctx.block.Int("startGroupSize");
  const int sections = ctx.controlWords[kWorksheetSections];
  stepWords[step_word::runningEntry] = 1;
  while (stepWords[step_word::runningEntry] <= policyWords[kEntryCountWord]) {
    policyWords[policy_word::groupSize] = startGroupSize;
    const int groupSize = startGroupSize;
    // A zero entry number ends a group for RateEntryGroup, so numbers left from the previous group
    // must go. With startGroupSize 5 and eight listed entries, uncut groups hold entries in slots
    // 0 to 5 and then in slots 0 and 1, and the zero in slot 2 ends the second.
    for (int s = 0; s <= groupSize; ++s) ctx.entryWords(s, entry_word::entryNumber) = 0;
    int slot = 0;
    while (slot <= groupSize && stepWords[step_word::runningEntry] <= policyWords[kEntryCountWord]) {
      const int e = stepWords[step_word::runningEntry];
      const int status = StatusOf(ctx, e);
      // A recompute takes entries of any status; printing leaves out status 7, and status 4 as
      // well when bit 3 of the sections word is set.
      const bool listed = recompute || (status != kRemovedStatus &&
                                        !(status == kEndorsedStatus && rating::TestBit(sections, kSkipStatus4Section)));
      if (ctx.entryRecordTable(e, 0) != 0 && listed) {
        ctx.entryWords(slot, entry_word::entryNumber) = e;
        ++slot;
      }
      stepWords[step_word::runningEntry] = e + 1;
    }
    storage.LoadEntryGroup();
    if (recompute) {
      RateEntryGroup(ctx);
      storage.StoreEntryGroup();
    } else {
      PrintClassEntries(ctx, storage);
    }
  }
  policyWords[policy_word::groupSize] = startGroupSize;
}

void RateEntryGroup(RatingContext& ctx) {
  const int groupSize = ctx.policyWords[policy_word::groupSize];
  for (int s = 0; s <= groupSize && s < kSlots; ++s) {
    const int entry = ctx.entryWords(s, entry_word::entryNumber);
    if (entry == 0) break;
    *ctx.entryIndex = s;
    *ctx.sublineIndex = ctx.entryWords(s, entry_word::entrySubline);
    const int status = StatusOf(ctx, entry);
    // Status 0 is no entry: it is deleted when the group is stored.
    if (status == 0) continue;
    // The entry's minimum rate as stored, before any step runs: the entry
    // premium puts an entered minimum rate back from it, also for an entry
    // whose steps do not run.
    ctx.workingReals[entry_real::entryMinimum] = ctx.F(row::baseRate, column::minimum);
    // Status 7 gets no new steps: its mask stays as stored, and Rated turns it away below.
    if (status >= 1 && status <= 5) SetRatingStepMask(ctx);
    PrepareReturnPremiumRows(ctx);
    // The status is read again because SetRatingStepMask may just have changed it. An entry of
    // status 4 with a nonzero mask is 5 by now and is rated; with an empty mask it is still 4 and
    // goes straight to its premium.
    if (Rated(StatusOf(ctx, entry)) && ctx.entryWords(s, entry_word::ratingStepMask) != 0) RunRatingSteps(ctx);
    ComputeEntryPremium(ctx);
  }
  *ctx.entryIndex = 0;
}

void SetRatingStepMask(RatingContext& ctx) {
  const int s = ctx.Slot();
  const int b = ctx.Subline();
  std::int16_t m = ctx.entryWords(s, entry_word::ratingStepMask);
  // Steps requested for this entry, for its subline (words 120 to 122 for sublines 0 to 2) and for
  // the whole policy add up; none replaces another.
  m = static_cast<std::int16_t>(m | ctx.stepWords[kSublineStepMask + b] | ctx.stepWords[step_word::globalStepMask]);
  // New increased limits bring the special minimum along, so step 5 is never asked for without
  // step 13.
  if (rating::TestBit(m, kIncreasedLimitsBit)) m = rating::SetBit(m, kSpecialMinimumBit);
  const int lookup = ctx.entryWords(s, entry_word::rateLookupStatus);
  if (lookup == kLookupStatusUnknown) m = rating::ClearBit(m, kBaseLossCostBit);
  // In return premium mode a found class has its base loss cost set again even when nobody asked
  // for step 1.
  if (lookup == kClassFound && *ctx.returnPremiumMode != 0) m = rating::SetBit(m, kBaseLossCostBit);
  if (ctx.entryWords(s, entry_word::noPolicyModifier) == kNeverModified) m = rating::ClearBit(m, kPolicyModifierBit);
  ctx.entryWords(s, entry_word::ratingStepMask) = m;
  const int entry = EntryOfSlot(ctx);
  const int status = StatusOf(ctx, entry);
  // An entry that has steps to run counts as rated from here on, and the subline's word and the
  // policy status follow it. With an empty mask statuses 3 and 4 stand.
  if (m != 0 && (status == kUnchangedStatus || status == kEndorsedStatus)) {
    ctx.entryRecordTable(entry, 2) = kRatedStatus;
    ctx.policyWords[b] = kRatedStatus;
    ctx.policyWords[kPolicyStatusWord] = kRatedStatus;
  }
}

void PrepareReturnPremiumRows(RatingContext& ctx) {
  if (*ctx.policyKind == kFullTerm) return;
  const int status = StatusOf(ctx, EntryOfSlot(ctx));
  if (status == kEndorsedStatus || status == kRemovedStatus) {
    for (int c : {column::premium, column::second}) {
      if (c == column::second && !ctx.SecondColumn()) continue;
      for (int r = kFirstReturnRow; r <= kLastReturnRow; ++r) {
        // Status 4 keeps its row 19, the prior premium, while status 7 loses the whole range 17 to
        // 22.
        if (r == kPriorPremiumRow && status == kEndorsedStatus) continue;
        ctx.F(r, c) = 0.0f;
      }
    }
    return;
  }
  SetTermFactor(ctx);
}

void SetTermFactor(RatingContext& ctx) {
  const float factor = TermFactor(ctx);
  ctx.F(kTermFactorRow, column::premium) = ctx.Pick(ctx.F(kTermFactorRow, column::premium), factor);
  if (ctx.SecondColumn()) {
    ctx.F(kTermFactorRow, column::second) = ctx.Pick(ctx.F(kTermFactorRow, column::second), factor);
  }
}

void RunRatingSteps(RatingContext& ctx) {
  // Several steps write only columns 0 and 2, so the minimum column gets its neutral 1 or 0 here;
  // Pick decides between that and a value already stored under the override lock.
  for (int r : kMinimumNeutralOnes) ctx.F(r, column::minimum) = ctx.Pick(ctx.F(r, column::minimum), 1.0f);
  for (int r : kMinimumNeutralZeros) ctx.F(r, column::minimum) = ctx.Pick(ctx.F(r, column::minimum), 0.0f);
  LoadCurrentEntry(ctx);
  const int s = ctx.Slot();
  // The mask is copied before the loop, so the set of steps is fixed even if a step touches the
  // entry's words. Steps run in ascending order.
  const std::int16_t mask = ctx.entryWords(s, entry_word::ratingStepMask);
  for (int n = 1; n <= kLastStep; ++n) {
    if (rating::TestBit(mask, n - 1)) ApplyRatingStep(ctx, n);
  }
  // The requests are used up; left standing, they would run the same steps again on the next
  // recompute.
  ctx.entryWords(s, entry_word::ratingStepMask) = 0;
}

void LoadCurrentEntry(RatingContext& ctx) {
  const int s = ctx.Slot();
  ctx.entryWords(s, entry_word::recordStatus) = StatusOf(ctx, EntryOfSlot(ctx));
  handover::TextTable entryTexts(ctx.block, "entryTexts");
  for (int i = 0; i < rating::working_word::mirroredCount; ++i) ctx.workingWords[i] = ctx.entryWords(s, i).Get();
  for (int i = 0; i < rating::working_text::mirroredCount; ++i) ctx.workingTexts[i] = entryTexts(s, i).Get();
  for (int i = 0; i < rating::working_real::mirroredCount; ++i) ctx.workingReals[i] = ctx.entryReals(s, i).Get();
  // These four come from the factor matrix after the mirrored copy, so the matrix values stand.
  // Step 13 later falls back on the minimum taken here.
  ctx.workingReals[entry_real::baseRate] = ctx.F(row::baseRate, column::premium).Get();
  ctx.workingReals[entry_real::entryMinimum] = ctx.F(row::baseRate, column::minimum).Get();
  ctx.workingReals[entry_real::exclusionRate] = ctx.F(kExclusionRow, column::premium).Get();
  ctx.workingReals[entry_real::secondSetCarry] = ctx.F(kTransitionRow, column::premium).Get();
}

void ApplyRatingStep(RatingContext& ctx, int n) {
  RatingStepTable(ctx, n);
  ApplyStepFactor(ctx);
}

}  // namespace glrate::worksheet
