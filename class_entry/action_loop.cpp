#include "class_entry/class_entry_steps.h"

namespace glrate::class_entry {}  // namespace glrate::class_entry
