// The words, rows and columns the worksheet's rating reads and writes by
// name. The entry words mirror the working set's items (rating/working_set.h)
// where the working set has them.
#pragma once

#include "rating/working_set.h"

namespace glrate::worksheet {

namespace control_word {
inline constexpr int lineOfBusiness = 3;
inline constexpr int runMode = 5;
}  // namespace control_word

namespace policy_word {
inline constexpr int limitsKind = 12;
inline constexpr int limitAmounts = 13;  // 13..16 sublines 0 and 2, 17..20 subline 1
inline constexpr int coverageForm = 21;  // 2 = claims-made
inline constexpr int maturityYear = 22;
inline constexpr int exclusionBits = 23;
inline constexpr int transitionYear = 30;
inline constexpr int groupSize = 35;
}  // namespace policy_word

inline constexpr int kClaimsMadeForm = 2;
inline constexpr int kMaturityStartDate = 5;  // policyTexts (5)
inline constexpr int kHeadingRow = 16;        // substText (16), headingText
inline constexpr int kClassEntryProgram = 2;  // fileNames (2)
inline constexpr int kClaimsMadeRateFile = 6; // fileNames (6)

// entryWords of a slot beyond the working set's names.
namespace entry_word {
using namespace rating::working_word;
inline constexpr int noPolicyModifier = 14;  // 2 = the entry never takes rating step 12
inline constexpr int minimumKind = 22;       // 1 = a special combined minimum
}  // namespace entry_word

// entryReals of a slot.
namespace entry_real {
using namespace rating::working_real;
inline constexpr int transitionRatio = 5;
inline constexpr int transitionFactor = 6;
}  // namespace entry_real

// FactorMatrix columns: the premium of the first rate set, the entry's
// minimum premium, and the second rate set.
namespace column {
inline constexpr int premium = 0;
inline constexpr int minimum = 1;
inline constexpr int second = 2;
}  // namespace column

// FactorMatrix rows.
namespace row {
inline constexpr int baseRate = 0;
inline constexpr int sublineFactor = 1;
inline constexpr int exclusion = 2;
inline constexpr int yearFactor = 3;
inline constexpr int increasedLimits = 4;
inline constexpr int deductible = 5;
inline constexpr int claimsMade = 6;
inline constexpr int transition = 7;  // or 13, by transitionRowSwitch
inline constexpr int resetToOne = 8;
inline constexpr int rate = 9;
inline constexpr int policyFactor = 10;
inline constexpr int modifiedRate = 11;
inline constexpr int exposure = 12;
inline constexpr int otherTransition = 13;
inline constexpr int beforeModifier = 14;
inline constexpr int policyModifier = 15;
inline constexpr int entryPremium = 16;
inline constexpr int minimumAdjustment = 17;
}  // namespace row

// LossCostMatrix factors and parts.
inline constexpr int kBaseRateFactor = 1;
inline constexpr int kIncreasedLimitsFactor = 2;
inline constexpr int kLossCostPart = 0;
inline constexpr int kMultiplierPart = 1;

// entryFlags bits: the loss-cost reduction applied to column 0, to column 2.
inline constexpr int kReducedFirstColumnBit = 0;
inline constexpr int kReducedSecondColumnBit = 1;

// The single nearest 0.995 (3F7EB852): the loss-cost reduction.
inline constexpr float kLossCostReduction = 0.995f;

}  // namespace glrate::worksheet
