// The stepping of the class-entry program's step machines on a counter
// that lives in the block: start at FirstStep (the last step when entered
// with the F1 code), run while the counter is 1..count, then back on the F1
// code and on otherwise. A step may set the counter itself.
#pragma once

#include <string_view>

#include "handover/image.h"
#include "rating/steps.h"

namespace glrate::class_entry {

template <class Step>
void RunSteps(handover::Image& block, std::string_view counter, int count, Step step) {
  block.SetInt(counter, {}, rating::FirstStep(count, block.Text("replyText"), block.Text("replyCodeF1")));
  while (rating::StepInRange(block.Int(counter), count)) {
    step(static_cast<int>(block.Int(counter)));
    block.SetInt(counter, {},
                 rating::NextStep(block.Int(counter), block.Text("replyText"), block.Text("replyCodeF1")));
  }
}

inline bool ReplyIsF1(const handover::Image& block) { return block.Text("replyText") == block.Text("replyCodeF1"); }

}  // namespace glrate::class_entry
