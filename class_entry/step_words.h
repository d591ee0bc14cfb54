// The stepWords elements by name; the worksheet shares them (rating/step_words.h).
#pragma once

#include "rating/step_words.h"

namespace glrate::class_entry {
namespace step_word = rating::step_word;
}  // namespace glrate::class_entry
