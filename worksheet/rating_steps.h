// The fourteen rating steps of the worksheet. Each step fills one row of the
// current slot's factor matrix: it sets up its columns, row, factor and
// multiplier kind, and ApplyStepFactor (step_factor.h) stores the factor;
// steps 4 and 9 write their rows themselves.
#pragma once

#include <string_view>

#include "worksheet/rating_context.h"

namespace glrate::worksheet {

// Sets up step n (1..16); 15, 16 and any other number set up nothing.
void RatingStepTable(RatingContext& ctx, int n);

void SetBaseLossCost(RatingContext& ctx);          // 1
void SetSublineFactor(RatingContext& ctx);         // 2
void ApplyPremisesExclusion(RatingContext& ctx);   // 3
void SetYearFactor(RatingContext& ctx);            // 4
void SetIncreasedLimitFactor(RatingContext& ctx);  // 5, which applies itself and sets up 6
void SetDeductibleFactor(RatingContext& ctx);      // 6
void SetClaimsMadeFactor(RatingContext& ctx);      // 7
void SetTransitionFactor(RatingContext& ctx);      // 8
void SetPolicyFactors(RatingContext& ctx);         // 9
void SetExposureAmount(RatingContext& ctx);        // 10
void ResetTransitionRow(RatingContext& ctx);       // 11
void SetPolicyModifier(RatingContext& ctx);        // 12
void SetSpecialMinimumRate(RatingContext& ctx);    // 13
void ResetFactorRow8(RatingContext& ctx);          // 14

// The transition ratios of the entry's class from the class-rate files,
// then its transition factor.
void SelectTransitionExposures(RatingContext& ctx);
void TransitionRatio(RatingContext& ctx);

// The maturity year of a claims-made policy, 1..5, from the two-digit years
// at the end of the policy date and the maturity start date. The years are
// read in a century window, 80..99 as 1980..1999 and 00..79 as 2000..2079,
// so that a policy after 1999 counts its years from a start before 2000.
int MaturityYear(std::string_view policyDateText, std::string_view maturityStartDate);

}  // namespace glrate::worksheet
