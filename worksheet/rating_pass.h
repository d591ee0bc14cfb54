// The worksheet's recomputation of a whole policy: the factor tables
// refreshed, the totals cleared, every stored entry walked in groups, each
// re-rated in the steps its mask asks for and priced, then the subline and
// policy totals and the statistical codes. The same group walk serves the
// printing of the entry lines.
#pragma once

#include "worksheet/rating_context.h"
#include "worksheet/worksheet_storage.h"

namespace glrate::worksheet {

// The caller says which walk it wants: the original chose by recomputeFlag,
// which would re-rate a print asked for while a recompute is pending.
enum class PassMode { kRecompute, kPrint };

void RecomputePremiums(RatingContext& ctx, WorksheetStorage& storage);
// totals (0..23) := 0 but (15); the entry numbers that carry the subline and
// special minimums too, so that one from an earlier pass carries nothing.
void ClearTotals(RatingContext& ctx);
// The group walk over entries 1..entryCount, at most startGroupSize + 1 a
// group; stepWords (6) is the next entry number, which the group cut steps
// back. groupSize is startGroupSize again at the end.
void RateClassEntries(RatingContext& ctx, WorksheetStorage& storage, PassMode mode);
// Per slot of the group up to the first empty one: the mask, the return
// premium rows, the rating steps the mask asks for, the entry premium.
void RateEntryGroup(RatingContext& ctx);
void SetRatingStepMask(RatingContext& ctx);
void PrepareReturnPremiumRows(RatingContext& ctx);
// Row 21 of column 0 (and 2 with the second rate set) := the term factor of
// termFactorText, unless entered.
void SetTermFactor(RatingContext& ctx);
void RunRatingSteps(RatingContext& ctx);
void LoadCurrentEntry(RatingContext& ctx);
void ApplyRatingStep(RatingContext& ctx, int n);

// The term factor the calling program left in termFactorText as an MBF
// single; a text of another length is error 5.
float TermFactor(RatingContext& ctx);

}  // namespace glrate::worksheet
