// The choice of a class entry's classification: by code or by a search key
// through the classification file, or by a code typed directly.
#pragma once

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

void SelectClassCode(ClassEntryProgram& program);

}  // namespace glrate::class_entry
