// Where the rating pass and the totals call into the printed worksheet and the
// state surcharge line. They do nothing yet; each is filled where that part
// of the program is written.
#pragma once

#include "worksheet/rating_context.h"

namespace glrate::worksheet {

class WorksheetStorage;

// The entry lines of the group in slots 0..groupSize, read by the pass in
// its print mode.
void PrintClassEntries(RatingContext& ctx, WorksheetStorage& storage);

// The builds with a state surcharge line: coverage-name line 0 (its name,
// premium, change amount and third amount) from totals (32), (33) and (34)
// as SumCoverageNameAmounts has just summed lines 1..9.
void StateSurcharge(RatingContext& ctx);

}  // namespace glrate::worksheet
