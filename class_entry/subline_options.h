// Subline step 2, the deductible: its kind, basis and amount (from the
// deductible table of the kind or typed), and its factors and code from the
// table row, which the rater may override in a form.
#pragma once

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

// Subline step 2 for sublineIndex; for premises/operations outside an
// action also the partner pass over products' deductible.
void SublineOptionsStep(ClassEntryProgram& program);
// The subline's deductible through the working set, while the subline is
// not in use or no entry walk has ended yet.
void EditSublineDeductible(ClassEntryProgram& program);
// Prompt 18 and the deductible change code.
void AskDeductibleKind(ClassEntryProgram& program);
// The basis (prompt 19), the amount (prompt 20 over the kind's table) and
// the factor form.
void EditDeductibleAmount(ClassEntryProgram& program);
// The stored factors and code from the chosen row of the kind's table,
// keeping overrides unless OverrideLock is 1.
void DeductibleFactorsFromTable(ClassEntryProgram& program);
void DeductibleFactorForm(ClassEntryProgram& program);

}  // namespace glrate::class_entry
