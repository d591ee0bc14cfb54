#include "rating/state_surcharge.h"

#include <cmath>

#include "rating/rounding.h"

namespace glrate::rating::surcharge {

void StateSurcharge(rating::StateSurcharge build, SurchargeLine& line) {
  const bool newJersey = build == rating::StateSurcharge::kNewJersey;
  if (line.applies == kApplies) {
    line.label = std::string(newJersey ? kNewJerseyText : kWestVirginiaText);
    line.amount = SurchargeAmount(build, line.premiumA, line.premiumB, line.premiumC, line.rate);
    if (line.lineCount == 0) line.lineCount = 1;
  } else {
    line.label = std::string(newJersey ? kNewJerseyNotApplying : kWestVirginiaNotApplying);
    line.amount = 0;
  }
  if (line.runMode != kNoChangeRunMode) {
    line.change = SurchargeChange(build, line.policyKind, line.amount, line.prior, line.termFactor);
    if (line.addFlag != 0) line.change = line.change + line.added;
  }
  line.third = 0;
}

float SurchargeAmount(rating::StateSurcharge build, float a, float b, float c, float rate) {
  const float base = a + b + c;
  const float product = base * rate;
  // New Jersey charges whole dollars and never pays one back.
  if (build == rating::StateSurcharge::kNewJersey) return RoundWholeAbs(product);
  return Round2(product);
}

float SurchargeChange(rating::StateSurcharge build, int policyKind, float newAmount, float prior, float termFactor) {
  if (policyKind == kFullTermPolicy) return 0;
  const float t = (newAmount - prior) * std::fabs(termFactor);
  if (build == rating::StateSurcharge::kNewJersey) return RoundWhole(t);
  return Round2(t);
}

}  // namespace glrate::rating::surcharge
