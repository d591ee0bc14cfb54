// Three fields of a class entry: the limit table of its subline (prompts 121
// and 122), its territory (prompt 38, over a list of the subline's
// territories) and its transition exposure (prompts 123 and 124, and in the
// LA build the adjusted payroll question, prompt 154). The entry fields, the
// companion entry and the class actions ask them through the same routines.
#pragma once

#include <string>

#include "class_entry/class_entry_program.h"
#include "handover/image.h"

namespace glrate::class_entry {

inline constexpr int kPremisesLimitTablePrompt = 121;  // sublines 0 and 2
inline constexpr int kProductsLimitTablePrompt = 122;  // subline 1
inline constexpr int kTerritoryPrompt = 38;
inline constexpr int kTransitionPrompt = 123;
inline constexpr int kOldExposurePrompt = 124;
inline constexpr int kAdjustedPayrollPrompt = 154;

// The end of the territory list: territoryPositions (30), the caller's word
// for the list's end; a list that runs past the 30 places ends there too.
inline constexpr int kTerritoryPlaces = 30;
// At most this many territories fit fieldStrings and amountList (one place
// more for the answer).
inline constexpr int kMostTerritories = 31;

// Field 2: prompt 121 or 122 when the rater chooses the limit table (the
// code has no class data, or the class's table word is 4, or on sublines 0
// and 1 the word names no table 1 to 3); on subline 2 otherwise table 2.
void AskClassOption(ClassEntryProgram& program);

// The same question without its condition, bound here: prompt 121 to
// workingWords (16), prompt 122 to (17).
void AskClassOptionBound(ClassEntryProgram& program);

// The territory choice texts of subline s into fieldStrings (0..) and their
// screen places into amountList (0..count). A subline without territories,
// or whose rows run past territoryTable, is a run-time error.
void BuildTerritoryList(handover::Image& block, int s);

// Field 5: the territory (workingWords (4)), its number (workingWords (5))
// and its name (workingTexts (1)); no prompt for a single territory.
void ChooseTerritory(ClassEntryProgram& program);

// Field 9: whether the transition exposure is asked, the rate source of the
// later ratio lookup, and prompts 123 and 124 (154 in the LA build).
void ChooseRateSource(ClassEntryProgram& program);

}  // namespace glrate::class_entry
