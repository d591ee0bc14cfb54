// The worksheet's own copies of the classification lookup and of the class
// rate lookup, which rating step 1 runs when it re-rates an entry: the
// class's data refreshed from the classification file (return-premium mode)
// and its rates from the class-rate files.
#pragma once

#include <cstdint>

#include "worksheet/rating_context.h"

namespace glrate::worksheet {

// The class of the current slot re-read from the classification file
// (channel 1, opened and closed here): its rate-lookup status, code,
// premium base, limit tables, class bits, basic-limits rates, class words
// and description, each unless the user entered it (entryRuleBits), which
// gives way to the file under OverrideLock after a policy change that asks
// for it.
void LookUpClass(RatingContext& ctx);

// The class-rate record of the current class for rateSource, and what that
// source takes from it. Source 1 reads the loss cost of the entry's column
// into the working base rate (workingReals (10)) and word 8 (2 = the rate is
// 0) into the working set and the slot; sources 2 and 4 the transition
// ratios; source 3 the single rate. After sources 1 and 3 a class re-read in
// this run also carries its basic-limits rates to its companion, applies a
// stored basic-limits rate when the class rate is 0, and rates the special
// minimum (step 13). Only source 1 sets the entry's rate-lookup status and
// found flag (workingWords (6) and (9)). Returns the status of this lookup
// (1 found, 2 not).
std::int16_t SelectClassRate(RatingContext& ctx);

}  // namespace glrate::worksheet
