// The application of a set-up rating step to the factor matrix, with the
// worksheet's own multiplier lookup.
#pragma once

#include "worksheet/rating_context.h"

namespace glrate::worksheet {

// Stores the step's factor into its row for each of its columns: through
// the multiplier file when the step asks for it, with the loss-cost
// reduction of the base rate, and with column 2's base rate kept in step
// with column 0's. The set-up is emptied afterwards.
void ApplyStepFactor(RatingContext& ctx);

// The factor saved (a loss cost or an increased-limits factor) times the
// multiplier of the entry's territory at the step's multiplier column, for
// factor k and column c. Multipliers off: saved, and the cells L (k, c) and
// M (k, c) become 0. No record for the territory: the message, and saved
// with the cells as they were. Found: the cells take saved and the
// multiplier through PickOverride (and column 2's too on subline 2 with
// the second rate set's exposure), and the result is their product rounded
// by its size.
float RateWithLossCostMultiplier(RatingContext& ctx, int k, int c, float saved);

}  // namespace glrate::worksheet
