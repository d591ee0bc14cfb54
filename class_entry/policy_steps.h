// The policy steps of a line's first visit and the routines the policy
// actions share with them: the package option and group, the transition
// year, the state surcharge question, the coverage form with its claims-made
// dates and the date editor, the modification factors and their recomputes,
// the exclusions list and the subline list. Every routine leaves the reply of
// its last field in replyText. The routines call one another as return
// points of the program's trap, as the action loop calls its actions: an
// error abandons the routine that raised it, and the steps go on.
#pragma once

#include <string_view>

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {


// The package option (prompt 105) and the package group (prompt 74).
void EditPolicyOptions(ClassEntryProgram& program);
void PickPackageGroup(ClassEntryProgram& program);
// packageCode of a group's code text: characters 2 and 3 as a number.
int PackageCode(std::string_view code);
void AskTransitionYear(ClassEntryProgram& program);
void AskSurchargeApplies(ClassEntryProgram& program);
void AskCoverageForm(ClassEntryProgram& program);

// The coverage form and the claims-made dates.
void EditCoverageForm(ClassEntryProgram& program);
void ClaimsMadeDates(ClassEntryProgram& program);
void AskRetroactiveDate(ClassEntryProgram& program);
void AskMaturityStartDate(ClassEntryProgram& program);
void ComputeMaturityYear(ClassEntryProgram& program);
// Edits dateUnderEdit (8 or 5 characters) at column 10 of the cursor's row
// and stores it in the retroactive or the maturity start date.
void EditDateField(ClassEntryProgram& program);

// The modification factors.
void EditModificationFactors(ClassEntryProgram& program);
void RecomputePackageFactors(handover::Image& block, const rating::BuildRules& rules);
void RecomputeCombinedFactors(handover::Image& block, const rating::BuildRules& rules);

// The exclusions and endorsements list and the subline list.
void EditExclusionList(ClassEntryProgram& program);
void ExclusionListChoice(ClassEntryProgram& program);
void EditExclusionFactor(ClassEntryProgram& program, int i);
void CombineExclusionFactors(handover::Image& block);
void ChooseSublines(ClassEntryProgram& program);
void SublineListChoice(ClassEntryProgram& program);
void RemoveSubline(ClassEntryProgram& program, int s);

}  // namespace glrate::class_entry
