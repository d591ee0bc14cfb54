/*
 * Decides what picking a subline does from its status and the current action. A subline in use
 * during an action is only noted for the subline level, a removed one is brought back with its
 * entries, and any other walks limits, deductible and class entries in turn. The steps work on
 * sublineIndex in the shared block, which must be set before the call.
 */
#include "class_entry/subline_steps.h"

#include "class_entry/class_entry_storage.h"
#include "class_entry/entry_walk.h"
#include "class_entry/step_loop.h"
#include "class_entry/step_words.h"
#include "class_entry/subline_limits.h"
#include "class_entry/subline_options.h"
#include "handover/views.h"
#include "rating/bits.h"
#include "rating/policy_words.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;

constexpr int kReinstatedPrompt = 134;
constexpr int kHoldLine = 67;
using rating::kActiveEntryCountWord;
constexpr int kSublineEntryCountColumn = 3;  // sublineResultWords (s, 3)
constexpr int kFirstInUse = 1, kLastInUse = 5, kFirstRemoved = 6;
constexpr int kRemovedCarried = 7;
constexpr std::int16_t kCarried = 3, kCarriedUnchanged = 4;

}  // namespace

void SublineStepMachine(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  const int s = block.Int("sublineIndex");
  const int status = block.Int("policyWords", {s});
  // Without an action a subline in use goes on to the three steps below.
  if (status >= kFirstInUse && status <= kLastInUse && block.Int("actionNumber") != 0) {
    // Stored as -(s + 1) so that subline 0 gives -1 and can be told from an empty 0.
    stepWords[step_word::pendingSubline] = static_cast<std::int16_t>(-(s + 1));
    stepWords[step_word::selectionState] = 0;
    return;
  }
  // Tested whether or not an action is running, and before the steps, so a removed subline is not
  // edited in the same call.
  if (status >= kFirstRemoved) {
    IncludeSubline(program);
    return;
  }
  RunSteps(block, "sublineStep", 3, [&](int step) {
    switch (step) {
      case 1:
        SublineLimitsStep(program);
        break;
      case 2:
        SublineOptionsStep(program);
        break;
      case 3:
        SublineClassEntries(program);
        break;
    }
  });
}

void IncludeSubline(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = block.Int("sublineIndex");
  block.SetInt("promptNumber", {}, kReinstatedPrompt);
  block.SetInt("extraLine", {}, kHoldLine);
  program.ShowTitledPrompt();
  IntTable policyWords(block, "policyWords");
  // Both results lie in the in-use range, so the next pick no longer reaches this method and the
  // counts below are not added twice.
  const std::int16_t restored = policyWords[s] == kRemovedCarried ? kCarried : kCarriedUnchanged;
  policyWords[s] = restored;
  IntTable entryRecordTable(block, "entryRecordTable");
  IntTable sublineResultWords(block, "sublineResultWords");
  const int entryCount = policyWords[kEntryCountWord];
  // Entry records are numbered from 1, so the count itself is a valid index.
  for (int k = 1; k <= entryCount; ++k) {
    // An entry of status 0 was taken back and goes at the next save: it
    // stays gone and is not counted.
    if (entryRecordTable(k, kRecordColumn) == 0 || entryRecordTable(k, kSublineColumn) != s ||
        entryRecordTable(k, kStatusColumn) == 0) {
      continue;
    }
    entryRecordTable(k, kStatusColumn) = restored;
    // Adds to the present count rather than setting it: from 0, three returning entries give 3.
    // The policy's count of active entries must rise by the same number.
    sublineResultWords(s, kSublineEntryCountColumn) =
        static_cast<std::int16_t>(sublineResultWords(s, kSublineEntryCountColumn) + 1);
    policyWords[kActiveEntryCountWord] = static_cast<std::int16_t>(policyWords[kActiveEntryCountWord] + 1);
  }
  IntTable stepWords(block, "stepWords");
  stepWords[step_word::selectionMask] = rating::SetBit(stepWords[step_word::selectionMask], s);
  const int action = block.Int("actionNumber");
  // Actions count from 1 and bits from 0, so action 7 marks bit 6; action 0 has no bit and is left
  // out.
  if (action != 0) stepWords[step_word::policyChangeWord] = rating::SetBit(stepWords[step_word::policyChangeWord], action - 1);
}

}  // namespace glrate::class_entry
