// The last two policy steps, both marked pick lists: the exclusions and
// endorsements with their factors, and the sublines, which lead into each
// subline's steps or take a subline out of the rating.
#include <bit>
#include <cstdint>

#include "class_entry/class_entry_steps.h"
#include "class_entry/class_entry_storage.h"
#include "class_entry/list_selection.h"
#include "class_entry/policy_steps.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_math.h"
#include "rating/bits.h"
#include "rating/formatting.h"
#include "rating/rounding.h"
#include "rating/table_helpers.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
namespace fa = screen::field_attr;

// policyWords elements.
constexpr int kSublinesChosen = 3;
// Bit i stands for item i of the exclusion list. CombineExclusionFactors reads this word and not
// the list's copy in stepWords, so the marks must be stored here before the factors are combined.
constexpr int kExclusionBits = 23;
constexpr int kActiveEntryCount = 34;
// The marks of the subline list itself, kept apart from kSublinesChosen, where ChooseSublines sets
// the bit of the subline picked in the pass.
constexpr int kSublineListBits = 36;

constexpr int kExclusionList = 128;
constexpr int kSublineList = 0;
constexpr int kExclusionMode = 1;
constexpr int kSublineMode = 2;
constexpr int kSelect = 1;
constexpr int kRemove = 2;

constexpr int kFixedFactorPrompt = 129;
constexpr int kRangedFactorPrompt = 130;
constexpr int kLowSubstitution = 24;   // \X
constexpr int kHighSubstitution = 25;  // \Y
constexpr int kNameSubstitution = 26;  // \Z
constexpr int kPremisesFactor = 13;    // exclusionFactors
constexpr int kProductsFactor = 14;
constexpr int kProductsItem = 6;
// Items above this one never enter the combined factors, whatever their marks.
constexpr int kLastFactorItem = 6;
// Factors are stored as whole thousandths and divided by this for display and arithmetic: 850
// stands for 0.85.
constexpr float kFactorScale = 1000.0f;
// The fixed items' bounds: the single 38D1B717 (0.000099999997) to 2.
const float kLowestFixedFactor = std::bit_cast<float>(0x38D1B717u);
constexpr float kHighestFixedFactor = 2.0f;

constexpr int kCannotRemovePrompt = 133;
constexpr int kCannotRemoveLine = 67;
constexpr int kChangedStatus = 5;
constexpr int kEntryCountColumn = 3;  // sublineResultWords (s, 3)
constexpr int kLastResultWord = 8;

bool IsReply(const Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

// The items that exclude each other: 0 and 1, 7 and 8.
int ExcludedBy(int i) {
  // The result -1 means the item has no opposite; ExclusionListChoice passes it on to ClearBit,
  // which must then leave the mask alone.
  switch (i) {
    case 0: return 1;
    case 1: return 0;
    case 7: return 8;
    case 8: return 7;
    default: return -1;
  }
}

// Only 3 and 4 have a removed status of their own. For 1 and 2 the result is 0, which
// RemoveSubline also gives to the subline's entries and so marks them for deletion.
int RemovedStatus(int status) {
  switch (status) {
    case 3: return 7;
    case 4: return 6;
    default: return 0;
  }
}

}  // namespace

void EditExclusionList(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  IntTable policyWords(block, "policyWords");
  stepWords[step_word::selectionMask] = policyWords[kExclusionBits].Get();
  stepWords[step_word::listPrompt] = kExclusionList;
  stepWords[step_word::listMode] = kExclusionMode;
  program.trap().Call([&] { RunListSelection(program); });
  // The marks go back to the policy whichever way the list was left, and before the factors are
  // combined from them.
  policyWords[kExclusionBits] = stepWords[step_word::selectionMask].Get();
  program.trap().Call([&] { CombineExclusionFactors(block); });
}

void ExclusionListChoice(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  const int i = stepWords[step_word::selectedItem];
  // This is a reference into the block and not a copy, so the assignments below change the list's
  // mask directly.
  auto mask = stepWords[step_word::selectionMask];
  if (stepWords[step_word::selectionState] == kSelect) {
    program.trap().Call([&] { EditExclusionFactor(program, i); });
    // F1 at the factor prompt gives up the pick: neither the item's own mark nor that of its
    // opposite changes.
    if (IsReply(block, "replyCodeF1")) return;
    // Picking an item drops its opposite in the same step. With item 0 marked the mask is 1;
    // picking item 1 makes it 3, and clearing bit 0 leaves 2.
    mask = rating::ClearBit(rating::SetBit(mask.Get(), i), ExcludedBy(i));
  } else if (stepWords[step_word::selectionState] == kRemove) {
    mask = rating::ClearBit(mask.Get(), i);
  }
}

void EditExclusionFactor(ClassEntryProgram& program, int i) {
  // These two items carry no factor, so nothing is asked and the caller goes straight on to the
  // mark.
  if (i == 7 || i == 8) return;
  Image& block = program.block();
  IntTable exclusionFactors(block, "exclusionFactors");
  RealTable work(block, "factorWorkReal");
  const int low = block.Int("exclusionLowBounds", {i});
  const int high = block.Int("exclusionHighBounds", {i});
  int prompt;
  // Equal bounds mean the item has one standard factor, which is offered but may be changed within
  // the wide fixed bounds. Different bounds limit the answer to their own range, and the prompt
  // text shows both ends.
  if (low == high) {
    // A stored 0 means no factor was set yet. The standard one is written before the prompt, so it
    // stays even when the prompt is left with F1.
    if (exclusionFactors[i] == 0) exclusionFactors[i] = static_cast<std::int16_t>(low);
    block.SetReal("lowerBound", {}, kLowestFixedFactor);
    block.SetReal("upperBound", {}, kHighestFixedFactor);
    prompt = kFixedFactorPrompt;
  } else {
    block.SetReal("lowerBound", {}, low / kFactorScale);
    block.SetReal("upperBound", {}, high / kFactorScale);
    block.SetText("substText", {kLowSubstitution}, rating::NumberText(low / kFactorScale));
    block.SetText("substText", {kHighSubstitution}, rating::NumberText(high / kFactorScale));
    prompt = kRangedFactorPrompt;
  }
  block.SetText("substText", {kNameSubstitution}, block.Text("exclusionNames", {i}));
  *work = exclusionFactors[i] / kFactorScale;
  // The prompt is tied to the work real through its address, so the real has to hold the current
  // factor before the prompt is shown and holds the answer after it.
  block.SetInt("fieldAttr", {prompt, fa::boundAddress}, static_cast<std::int16_t>(work.Address()));
  block.SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  program.ShowTitledPrompt();
  if (!IsReply(block, "replyCodeF1")) {
    // Rounding rather than truncating keeps a single-precision answer exact in thousandths: one
    // that is a hair below 850 after scaling is still stored as 850.
    exclusionFactors[i] = platform::RoundToInteger(static_cast<double>(*work) * kFactorScale);
  }
}

// Multiplies the factors of the marked items into the premises factor and takes item 6 alone as
// the products factor, so item 6 counts in both. With items 0 and 2 marked at 900 and 950,
// premises gets 0.9 * 0.95 = 0.855, stored as 855, and products gets 1000. Without marks both are
// 1000.
void CombineExclusionFactors(Image& block) {
  IntTable exclusionFactors(block, "exclusionFactors");
  const auto marked = static_cast<std::int16_t>(block.Int("policyWords", {kExclusionBits}));
  float p = 1.0f;
  for (int i = 0; i <= kLastFactorItem; ++i) {
    if (rating::TestBit(marked, i)) p = p * (exclusionFactors[i] / kFactorScale);
  }
  exclusionFactors[kPremisesFactor] = platform::RoundToInteger(static_cast<double>(rating::Round3(p)) * kFactorScale);
  p = 1.0f;
  if (rating::TestBit(marked, kProductsItem)) p = exclusionFactors[kProductsItem] / kFactorScale;
  exclusionFactors[kProductsFactor] = platform::RoundToInteger(static_cast<double>(rating::Round3(p)) * kFactorScale);
}

void ChooseSublines(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  IntTable policyWords(block, "policyWords");
  IntTable picked(block, "pickedSubline");
  stepWords[step_word::selectionMask] = policyWords[kSublineListBits].Get();
  stepWords[step_word::listPrompt] = kSublineList;
  stepWords[step_word::listMode] = kSublineMode;
  // Coming back into this step with F1 takes sublines 0 and 1 out of the chosen word. The list's
  // own marks were copied above and are not affected.
  if (IsReply(block, "replyCodeF1")) {
    policyWords[kSublinesChosen] = rating::ClearBit(rating::ClearBit(policyWords[kSublinesChosen], 0), 1);
  }
  // The subline the rater picks in this pass, none yet.
  *picked = -1;
  program.trap().Call([&] { RunListSelection(program); });
  // The word is read again after the list has run, so a bit that RemoveSubline cleared in the
  // meantime stays cleared. Without a pick the index is still -1, and SetBit must then change
  // nothing.
  policyWords[kSublinesChosen] = rating::SetBit(policyWords[kSublinesChosen], *picked);
  policyWords[kSublineListBits] = stepWords[step_word::selectionMask].Get();
}

void SublineListChoice(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  const int s = stepWords[step_word::selectedItem];
  if (!rating::RuleApplies(s, static_cast<std::int16_t>(stepWords[step_word::selectionMask]))) return;
  // The steps called from here work on the subline in sublineIndex and show its name as the title,
  // so both are set before either branch.
  block.SetInt("sublineIndex", {}, static_cast<std::int16_t>(s));
  block.SetText("titleText", {}, block.Text("sublineNames", {s}));
  const int state = stepWords[step_word::selectionState];
  if (state == kSelect) {
    block.SetInt("pickedSubline", {}, static_cast<std::int16_t>(s));
    program.trap().Call([&] { program.steps().SublineSteps(); });
  } else if (state == kRemove) {
    // A subline with this status is refused: the prompt is shown and its status, entries and marks
    // stay as they are.
    if (block.Int("policyWords", {s}) == kChangedStatus) {
      block.SetInt("promptNumber", {}, kCannotRemovePrompt);
      block.SetInt("extraLine", {}, kCannotRemoveLine);
      program.ShowTitledPrompt();
      return;
    }
    program.trap().Call([&] { RemoveSubline(program, s); });
  }
}

void RemoveSubline(ClassEntryProgram& program, int s) {
  Image& block = program.block();
  IntTable policyWords(block, "policyWords");
  IntTable sublineResultWords(block, "sublineResultWords");
  IntTable entryRecordTable(block, "entryRecordTable");
  IntTable stepWords(block, "stepWords");
  const int status = policyWords[s];
  // A subline never set up or already removed has nothing to take out: a
  // second removal would turn the entries kept for reinstating to 0, which
  // the next save deletes.
  if (status < 1 || status > 4) return;
  const int removed = RemovedStatus(status);
  policyWords[s] = static_cast<std::int16_t>(removed);
  // The subline's entry count must be subtracted before the loop below clears it, since column 3
  // is among the result words 1 to 8. With 12 active entries, 5 of them in this subline, 7 remain.
  policyWords[kActiveEntryCount] =
      static_cast<std::int16_t>(policyWords[kActiveEntryCount] - sublineResultWords(s, kEntryCountColumn));
  for (int w = 1; w <= kLastResultWord; ++w) sublineResultWords(s, w) = 0;
  const int entryCount = policyWords[kEntryCountWord];
  for (int k = 1; k <= entryCount; ++k) {
    // Skips entries without a work file record and those of the other sublines.
    if (entryRecordTable(k, kRecordColumn) == 0 || entryRecordTable(k, kSublineColumn) != s) continue;
    // An entry already waiting for deletion at the next save stays so.
    if (entryRecordTable(k, kStatusColumn) == 0) continue;
    entryRecordTable(k, kStatusColumn) = static_cast<std::int16_t>(removed);
  }
  // The mark has to go from both places: ChooseSublines copies the list's mask back to the policy
  // when the list ends, while the chosen word is changed here directly.
  stepWords[step_word::selectionMask] = rating::ClearBit(stepWords[step_word::selectionMask], s);
  policyWords[kSublinesChosen] = rating::ClearBit(policyWords[kSublinesChosen], s);
  const int action = block.Int("actionNumber");
  if (action != 0) {
    // Records that this policy action changed something; actions count from 1 and bits from 0, so
    // action 3 sets bit 2.
    stepWords[step_word::policyChangeWord] = rating::SetBit(stepWords[step_word::policyChangeWord], action - 1);
  }
}

}  // namespace glrate::class_entry
