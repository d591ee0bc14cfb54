// The rates of the current class entry from the class-rate files, and its
// minimum premium from the caller's tables.
#pragma once

#include "handover/image.h"
#include "platform/channels.h"
#include "rating/build_rules.h"

namespace glrate::rating {

// The class-rate record of classCode for rateSource (1..4), and what that
// source takes from it into the working set and the slot of entryIndex.
void ReadClassRates(handover::Image& block, platform::Channels& channels, const BuildRules& rules);

// The minimum premium of the entry into stepFactor: a special code of
// classFactorTable, or the caller's factor table by limit table number.
void LookUpClassMinimum(handover::Image& block);

}  // namespace glrate::rating
