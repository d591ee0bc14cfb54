// The items of the current entry's working set (workingWords, workingReals,
// workingTexts) by name. Words 0..29, texts 0..4 and reals 0..9 mirror the
// entry's slot; the reals named after FactorMatrix cells mirror those cells.
// Both programs and the rating rules read these items, so they are named once.
#pragma once

namespace glrate::rating::working_word {

inline constexpr int entryNumber = 0;  // the row of entryRecordTable
inline constexpr int entrySubline = 1;
inline constexpr int recordStatus = 2;  // a copy of entryRecordTable (entry, 2)
inline constexpr int locationNumber = 3;
inline constexpr int territoryChoice = 4;   // 1-based in the subline's territories
inline constexpr int territoryNumber = 5;   // the territory's code as a number
inline constexpr int rateLookupStatus = 6;  // 1 the class came from the file, 2 not
inline constexpr int codeTextIndex = 7;     // selects entryCodeTexts
inline constexpr int zeroRate = 8;          // 2 when the class rate is 0, else 1
inline constexpr int minimumStatus = 9;     // 1 found; 2 entered apart from the looked-up minimum
inline constexpr int exposureUnit = 10;
inline constexpr int exposureFlag = 11;      // 2 = the entry has an exposure
inline constexpr int transitionAnswer = 12;  // prompt 123; 1 also keeps every real of the entry
inline constexpr int exclusionAnswer = 13;   // prompt 42, 1 yes 2 no
inline constexpr int premiumBaseKind = 15;
inline constexpr int premisesLimitTable = 16;  // sublines 0 and 2
inline constexpr int productsLimitTable = 17;  // subline 1
inline constexpr int classBits = 18;
inline constexpr int classWord19 = 19;   // which sublines take transition ratios from the rate files
inline constexpr int answeredBits = 20;  // bit 0 base rate, bit 1 minimum, bit 2 exclusion rate
inline constexpr int ratingStepMask = 21;
inline constexpr int adjustedPayrollFlag = 25;
inline constexpr int classWord26 = 26;             // 1 = the transition ratios are always asked
inline constexpr int exclusionLookupStatus = 27;   // the rate-source-3 status, kept apart from (6)
inline constexpr int companionAnswer = 28;
inline constexpr int linkedEntry = 29;

inline constexpr int mirroredCount = 30;  // words 0..29 mirror entryWords (slot, i)

// Bits of answeredBits.
inline constexpr int baseRateAnsweredBit = 0;
inline constexpr int minimumAnsweredBit = 1;
inline constexpr int exclusionAnsweredBit = 2;

}  // namespace glrate::rating::working_word

namespace glrate::rating::working_real {

inline constexpr int classCode = 0;
inline constexpr int oldExposure = 1;  // prompt 124
inline constexpr int exposure = 2;     // the premium base amount
inline constexpr int minimumRatio = 3;
inline constexpr int maximumRatio = 4;
inline constexpr int transitionCleared = 6;   // cleared with the old exposure
inline constexpr int adjustedPayroll = 7;
inline constexpr int transitionAsked = 8;     // 1.0 when the transition ratios were asked
inline constexpr int baseRate = 10;           // FactorMatrix (slot, 0, 0)
inline constexpr int entryMinimum = 11;       // FactorMatrix (slot, 1, 0)
inline constexpr int exclusionRate = 12;      // FactorMatrix (slot, 0, 2)
inline constexpr int secondSetCarry = 17;     // FactorMatrix (slot, 0, 7)
inline constexpr int basicLimitsRates = 20;   // 20..23, the class's four basic-limits rates
inline constexpr int secondRate = 25;         // the rate of column set 2
inline constexpr int amountBefore = 26;       // the premium base amount before an action

inline constexpr int mirroredCount = 10;  // reals 0..9 mirror entryReals (slot, i)

}  // namespace glrate::rating::working_real

namespace glrate::rating::working_text {

inline constexpr int description = 0;
inline constexpr int territoryName = 1;
inline constexpr int premiumBaseLetter = 2;
inline constexpr int changeDate = 3;

inline constexpr int mirroredCount = 5;  // texts 0..4 mirror entryTexts (slot, i)

}  // namespace glrate::rating::working_text
