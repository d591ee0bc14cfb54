// The rate chain of a class entry: its loss cost from the class-rate file
// (or typed at prompt 39), multiplied by the company's loss cost multiplier
// of its column and territory; for the owners' and contractors' protective
// special classes with a large exposure, the excess rated again in column
// set 2; then the fields that depend on the rates: the entry's minimum
// premium, the transition ratios and the premises exclusion rate. Each runs
// on the entry in slot entryIndex and the working set.
#pragma once

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

// Field 10: the class rate (source 1), the excess split, prompt 39 for a
// class without a rate, and the multiplier for column sets 0 and 2.
void RateClassEntry(ClassEntryProgram& program);
// Field 11: the minimum premium by the class or its limit table (prompt 41).
void AskClassMinimum(ClassEntryProgram& program);
// Field 12: the transition ratios of the class (prompts 141 and 142).
void AskTransitionRatios(ClassEntryProgram& program);
// Field 13: the premises exclusion and its rate (prompts 42 and 43).
void AskExclusionRate(ClassEntryProgram& program);

// Steps of field 10.
// A special protective class above its threshold (16291/16292: 1,000,000;
// 27111/27112: 100) on subline 2 keeps the threshold as its exposure and
// moves the rest to column set 2 (prompt 107 or 108 for its rate); any other
// entry has its column set 2 cleared.
void SpecialClassExcess(ClassEntryProgram& program);
// Prompt 39, the basic-limits rate; an answer other than the class's own is
// stored negative, as entered.
void AskBasicLimitsRate(ClassEntryProgram& program);
// The multiplier's byte position for the entry's class, subline and form,
// kept in the program's rateChainWords.
int ChooseMultiplierColumn(ClassEntryProgram& program);

}  // namespace glrate::class_entry
