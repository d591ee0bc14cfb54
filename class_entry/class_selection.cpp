#include "class_entry/class_selection.h"

namespace glrate::class_entry {

void SelectClassCode(ClassEntryProgram&) {}

}  // namespace glrate::class_entry
