// The subline step machine: a subline picked in the subline list walks its
// limits, its deductible and its class entries; a removed one is brought
// back instead, and one in use picked during an action is chosen for the
// subline level.
#pragma once

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

// For sublineIndex.
void SublineStepMachine(ClassEntryProgram& program);
// Prompt 134; the subline and its entries back at their in-use statuses
// (7 to 3, anything else to 4), counted again and marked in the list.
void IncludeSubline(ClassEntryProgram& program);

}  // namespace glrate::class_entry
