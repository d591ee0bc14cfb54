#include "rating/class_rates.h"

namespace glrate::rating {

void ReadClassRates(handover::Image&, platform::Channels&, const BuildRules&) {}
void LookUpClassMinimum(handover::Image&) {}

}  // namespace glrate::rating
