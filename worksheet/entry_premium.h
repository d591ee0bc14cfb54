// An entry's premium from its filled factor matrix: the premium of column 0
// (and of column 2 with the second rate set), the entry's minimum premium
// in column 1, and its share of the subline's accumulators.
#pragma once

#include "worksheet/rating_context.h"

namespace glrate::worksheet {

// For the current slot, when its status is 1..5, or 6 on a cancellation
// (policyKind 4): the four routines below in order; otherwise nothing.
void ComputeEntryPremium(RatingContext& ctx);

// Rows 9, 11, 14, 16 and 17 of column c (0, or 2).
void ComputeColumnPremium(RatingContext& ctx, int c);
void ComputeColumnPremiums(RatingContext& ctx);
// Column 1; storedMinimumRate is the entry's minimum rate as loaded for the
// pass, before its steps ran.
void ComputeMinimumColumnPremium(RatingContext& ctx, float storedMinimumRate);
// Word 11 by the exposure; without exposure the premiums become 0 unless
// entered.
void CheckEntryExposure(RatingContext& ctx);
// The subline premium, the subline minimum and the special combined
// minimum candidate.
void AddEntryToSublineTotals(RatingContext& ctx);

}  // namespace glrate::worksheet
