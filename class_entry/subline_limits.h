// Subline step 1, the limits of insurance: each limit's two parts picked
// from the limit lists the calling program loads into the factor tables, or
// typed as another amount (in thousands of dollars), and the increased
// limits factors typed where the limits chosen have no standard factor.
// The multi-field form page and the amount choice texts here serve the
// deductible step too.
#pragma once

#include <cstdint>
#include <functional>

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

// Subline step 1 for sublineIndex; for premises/operations also the
// partner pass over products' limits.
void SublineLimitsStep(ClassEntryProgram& program);
// A step of premises/operations' partner pass: run on the products subline
// (1) as a set-up subline, under its name, then back on subline 0 with the
// set-up word as it was.
void AsProductsPartner(ClassEntryProgram& program, const std::function<void()>& step);
// One subline's limits: loaded into the working set, edited, exchanged with
// the store, then policy action 7's comparison.
void EnterSublineLimits(ClassEntryProgram& program);
// Working words 12..20 := policyWords 12..20, words 0..1 :=
// limitChoiceWords (s, 0..1, 8), reals 3..5 and 6..8 := the subline's
// factors of limits kind 1 and 2.
void LoadSublineLimits(ClassEntryProgram& program);
// The five fields: the kind (prompt 1), limit 0, limit 1, the factor form
// and the copy to the partner subline.
void EditLimitFields(ClassEntryProgram& program);
// Limit L's two parts and their order check.
void EditLimit(ClassEntryProgram& program, int L);
// Prompt 3 over the list in amountList.
void ChooseLimitAmount(ClassEntryProgram& program);
// Prompt 5, an amount in dollars not in the list.
void EnterLimitAmount(ClassEntryProgram& program);
// Prompt 15 and the second part asked again when the first is larger.
void CheckLimitOrder(ClassEntryProgram& program);
void LimitFactorForm(ClassEntryProgram& program);
void CopyLimitsToPartner(ClassEntryProgram& program);

// The list position of an amount and where it came from: the first
// position of amountList that holds it with source 1, else the other
// amount's n + 1 with source 2. How it was set is 2, looked up.
struct AmountChoice {
  std::int16_t howSet = 2;
  std::int16_t position = 0;
  std::int16_t source = 0;
};
AmountChoice FindAmountChoice(const handover::Image& block, int amount);
// Whether the subline's limits need typed factors: an other amount in any
// part, or listed positions (a, b) beyond the standard pairs of a limit.
bool LimitFactorsNeeded(const handover::Image& block, int s);
// (how set, position, source) into limitChoiceWords (s, L, p), (p + 2) and
// (p + 4) for the limit L and part p being set (limitNumber, limitPart).
void StoreLimitWords(handover::Image& block, AmountChoice choice);
// The list of the limit being set, from table limitChoiceWords (s, L, 0):
// row 1 for part 1, row 0 for part 2; column 0 holds the count.
void FillLimitList(handover::Image& block);
// The deductible list of table deductibleWords (s, 0): column 0 of its
// rows 0 .. the directory's count.
void FillDeductibleList(handover::Image& block);
// The deductible list; edition 17 fills the limit list here.
void FillOptionIndexTable(handover::Image& block, const rating::BuildRules& rules);
// fieldStrings (1..n): amountList's amounts times amountUnit as dollars,
// right-justified to the width of the last; (n + 1) the other amount's text.
void BuildAmountChoices(handover::Image& block);
// The form page from pageStart in formPromptList: every prompt shown, then
// the editable ones asked in turn; returns with the last field's reply.
void ShowFormPage(ClassEntryProgram& program);

}  // namespace glrate::class_entry
