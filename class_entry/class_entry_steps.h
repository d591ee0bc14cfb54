// Entry points of the parts of the class-entry program that the body and the
// action loop run: the policy step machine and the action handlers of the
// three levels. They do nothing yet; each is filled where that part of the
// program is written. The action loop itself is in action_loop.h.
#pragma once

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

void PolicyStepMachine(ClassEntryProgram& program);
// The action numbered by actionNumber at the policy, subline and class level.
void PolicyActions(ClassEntryProgram& program);
void SublineActions(ClassEntryProgram& program);
void ClassActions(ClassEntryProgram& program);
void ClosePolicyLevel(ClassEntryProgram& program);
// The pick handlers of the exclusion list and of the subline list, for
// selectedItem in selectionState.
void ExclusionListChoice(ClassEntryProgram& program);
void SublineListChoice(ClassEntryProgram& program);
// Policy action 7's comparison of a subline's limits with those saved when
// the action began; only while actionNumber is 7.
void PolicyLimitsComparison(ClassEntryProgram& program);

}  // namespace glrate::class_entry
