#include "class_entry/class_entry_steps.h"

namespace glrate::class_entry {

void PolicyActions(ClassEntryProgram&) {}
void SublineActions(ClassEntryProgram&) {}
void ClassActions(ClassEntryProgram&) {}
void ClosePolicyLevel(ClassEntryProgram&) {}
void PolicyLimitsComparison(ClassEntryProgram&) {}

}  // namespace glrate::class_entry
