// After every entry has its premium: the subline minimums and the special
// combined minimum, each entry's return or additional premium in a second
// pass per subline, the policy totals and the statistical codes.
#pragma once

#include "worksheet/rating_context.h"
#include "worksheet/worksheet_storage.h"

namespace glrate::worksheet {

// sublineResultWords (b, j).
inline constexpr int kMinimumFlagWord = 1;      // 1 the premium stands, 2 the minimum ("MP")
inline constexpr int kMinimumOverrideWord = 2;  // one recompute's override of the caller
inline constexpr int kSpecialCandidateWord = 6;
inline constexpr int kMinimumEntryWord = 7;

void ComputeSublineTotals(RatingContext& ctx, WorksheetStorage& storage);
void ApplySublineMinimum(RatingContext& ctx, int b);
void ApplySpecialCombinedMinimum(RatingContext& ctx);
// Entries 1..entryCount with a record, each read into slot 0; those of
// subline b get their return or additional premium and are written back.
void RecomputeSublineReturnPremiums(RatingContext& ctx, WorksheetStorage& storage, int b);
// For the entry of the current slot.
void ComputeEntryReturnPremium(RatingContext& ctx);
void AddReturnPremiumToSubline(RatingContext& ctx);
void MarkEntryRated(RatingContext& ctx);

void ComputePolicyTotals(RatingContext& ctx);
void SumCoverageNameAmounts(RatingContext& ctx);
void SetStatisticalCodes(RatingContext& ctx);

}  // namespace glrate::worksheet
