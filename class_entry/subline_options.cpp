/*
 * Walks one subline's deductible from its kind through basis and amount to the factor form, all on
 * a working copy of the stored entry. EditSublineDeductible loads that copy, runs the two field
 * steps and exchanges it with the store at the end, so the methods between share their state
 * through the block and must run inside that bracket. The table number, list position, source and
 * change code bypass the copy and are written straight to deductibleWords. The reply left by the
 * last prompt decides whether the steps move on or back. Premises/operations outside an action
 * runs the same walk again for products.
 */
#include "class_entry/subline_options.h"

#include <cmath>

#include "class_entry/step_loop.h"
#include "class_entry/step_words.h"
#include "class_entry/subline_limits.h"
#include "handover/views.h"
#include "platform/basic_math.h"
#include "rating/factor_tables.h"
#include "rating/overrides.h"
#include "rating/table_helpers.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
namespace fa = screen::field_attr;

// Working set of the deductible: word 0 the kind, 4 the basis, 5 the
// amount in tens of dollars, 6 the table's code; reals 0..2 the factors.
constexpr int kKindWord = 0, kBasisWord = 4, kAmountWord = 5, kCodeWord = 6;
// deductibleWords (s, w).
constexpr int kTableWord = 0, kPositionWord = 2, kSourceWord = 3, kChangeCodeWord = 7;

constexpr int kNoDeductible = 1;
constexpr int kBodilyInjuryKind = 2, kPropertyDamageKind = 3, kBothKind = 4;
constexpr int kKindPrompt = 18, kBasisPrompt = 19, kAmountPrompt = 20;
constexpr int kDeductibleName = 23;  // \W
constexpr int kLabels = 24;          // \X..\Z
constexpr int kBothText = 1, kBodilyInjuryText = 28, kPropertyDamageText = 42;  // \A \b \p
constexpr int kDeductibleUnit = 10;
// Kind 3 is read from table 11 for products and from table 8 for the other sublines, so the two
// groups must keep their offsets apart.
constexpr int kPremisesTables = 5, kProductsTables = 8;  // table id = kind + these
constexpr int kProducts = 1, kProtective = 2;
constexpr int kCompanyPage = 19, kProtectivePage = 35;
// The largest amount, 320000 dollars, is 32000 in units of kDeductibleUnit and so still fits the
// 16-bit amount word.
constexpr float kBounds[] = {10.0f, 320000.0f, 0.001f, 1.0f};  // formBounds (0..3)
constexpr int kFactorLowBound = 2;
constexpr int kBasisWithoutFactors = 1;
constexpr int kReturnPremiumKept = 3, kChangeKept = 5;
constexpr int kNoReturnPremium = -1;

int Subline(const Image& block) { return block.Int("sublineIndex"); }

void Ask(ClassEntryProgram& program, int prompt) {
  program.block().SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  program.ShowTitledPrompt();
}

struct DeductibleTables {
  explicit DeductibleTables(Image& block)
      : deductibleKind(block, "deductibleKind"),
        deductibleWords(block, "deductibleWords"),
        deductibleFactors(block, "deductibleFactors"),
        workingWords(block, "workingWords"),
        workingReals(block, "workingReals") {}
  IntTable deductibleKind, deductibleWords;
  RealTable deductibleFactors;
  IntTable workingWords;
  RealTable workingReals;
};

int TableOf(int s, int kind) { return kind + (s == kProducts ? kProductsTables : kPremisesTables); }

}  // namespace

void SublineOptionsStep(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  // The partner pass needs both subline 0 and no action; products or protective picked directly
  // get the single step.
  const int count = s != 0 || block.Int("actionNumber") != 0 ? 1 : 2;
  RunSteps(block, "sublineOptionStep", count, [&](int step) {
    if (step == 1) {
      EditSublineDeductible(program);
      return;
    }
    // Cleared so that AskDeductibleKind does ask in the partner pass: a -1 left by an earlier F1
    // could make it skip the question.
    block.SetInt("partnerBack", {}, 0);
    AsProductsPartner(program, [&] { EditSublineDeductible(program); });
  });
}

void EditSublineDeductible(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  if (block.Int("policyWords", {s}) != 0 && block.Int("stepWords", {step_word::sublineSetupDone}) != 0) return;
  DeductibleTables t(block);
  rating::LoadEntryToWork(s, t.deductibleKind, t.deductibleWords, t.deductibleFactors, t.workingWords,
                          t.workingReals);
  // A subline never given a kind is entered backwards at its kind too: with
  // kind 0 there is no table to offer an amount from.
  const int kind = t.deductibleKind[s];
  // Coming back with F1 resumes at the last field: kind 3 starts at step 2, while kind 1 has no
  // amount to return to and starts at step 1.
  const bool atAmount = ReplyIsF1(block) && kind != kNoDeductible && kind != 0;
  block.SetInt("deductibleFieldStep", {}, static_cast<std::int16_t>(atAmount ? 2 : 1));
  // With kind 1 the second step asks nothing, so the reply given at the kind question also carries
  // the walk past it.
  while (rating::StepInRange(block.Int("deductibleFieldStep"), 2)) {
    if (block.Int("deductibleFieldStep") == 1) {
      AskDeductibleKind(program);
    } else if (t.workingWords[kKindWord] != kNoDeductible) {
      EditDeductibleAmount(program);
    }
    block.SetInt("deductibleFieldStep", {},
                 rating::NextStep(block.Int("deductibleFieldStep"), block.Text("replyText"),
                                  block.Text("replyCodeF1")));
  }
  // Reached whichever way the loop ends, so leaving by F1 also exchanges the set; an early return
  // inside the loop would lose the edits.
  rating::SwapEntryWork(s, t.deductibleKind, t.deductibleWords, t.deductibleFactors, t.workingWords,
                        t.workingReals);
}

void AskDeductibleKind(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  IntTable deductibleWords(block, "deductibleWords");
  IntTable workingWords(block, "workingWords");
  const int mode = block.Int("returnPremiumMode");
  // The kind stays as loaded and the reply is untouched, so the caller's loop moves on in the
  // direction it already had.
  if (mode == kReturnPremiumKept && deductibleWords(s, kChangeCodeWord) == kChangeKept) return;
  // The subline picked in the subline list, as the list holds it while its
  // handler runs.
  const int picked = block.Int("stepWords", {step_word::selectedItem});
  // The question is skipped only when all four tests fail: subline 0 picked, moving forward, a
  // kind already set and partnerBack nonzero.
  const bool ask = picked != 0 || ReplyIsF1(block) || workingWords[kKindWord] == 0 || block.Int("partnerBack") == 0;
  if (!ask) return;
  // A missing kind becomes 1 before the prompt, so Enter accepts no deductible. It stays 1 after
  // F1 too, and the exchange then stores it.
  if (workingWords[kKindWord] == 0) workingWords[kKindWord] = kNoDeductible;
  // The prompt edits a separate answer, so F1 leaves the working kind unchanged.
  block.SetInt("deductibleKindAnswer", {}, workingWords[kKindWord]);
  Ask(program, kKindPrompt);
  if (ReplyIsF1(block)) {
    // In the partner pass s is 1 while the list still holds 0, which gives -1; for the picked
    // subline itself the result is 0.
    block.SetInt("partnerBack", {}, static_cast<std::int16_t>(s != picked ? -1 : 0));
    return;
  }
  const int kind = block.Int("deductibleKindAnswer");
  workingWords[kKindWord] = static_cast<std::int16_t>(kind);
  // Kinds 2 to 4 count as chosen (1), kind 1 does not (0). With mode -1 that value is the new
  // change code; in other modes it picks the row of statusTransitions and the old code picks the
  // column, so the old code must be read before it is replaced.
  const int chosen = kind >= kBodilyInjuryKind ? 1 : 0;
  if (mode == kNoReturnPremium) {
    deductibleWords(s, kChangeCodeWord) = static_cast<std::int16_t>(chosen);
  } else {
    deductibleWords(s, kChangeCodeWord) = block.Int("statusTransitions", {chosen, deductibleWords(s, kChangeCodeWord)});
  }
}

void EditDeductibleAmount(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  IntTable deductibleWords(block, "deductibleWords");
  IntTable workingWords(block, "workingWords");
  const int kind = workingWords[kKindWord];
  // Protective's list and factors come from one table too: kind + 5, the
  // table its factors are read from.
  deductibleWords(s, kTableWord) = static_cast<std::int16_t>(TableOf(s, kind));
  // Kind 4 takes text 1, kind 3 text 42 and kind 2 text 28; the prompts read the chosen one
  // through slot 23.
  const int name = kind == kBothKind ? kBothText : kind == kPropertyDamageKind ? kPropertyDamageText : kBodilyInjuryText;
  block.SetText("substText", {kDeductibleName}, block.Text("substText", {name}));
  // Must be set before BuildAmountChoices, which multiplies the list by it: a listed 50 is offered
  // as 500 dollars.
  block.SetInt("amountUnit", {}, kDeductibleUnit);
  RunSteps(block, "deductibleAmountStep", 3, [&](int step) {
    switch (step) {
      case 1:
        Ask(program, kBasisPrompt);
        break;
      case 2: {
        const int table = deductibleWords(s, kTableWord);
        // Without a mapped table there is no list to offer. Source 2 makes step 3 skip the table
        // lookup and go straight to the form.
        if (block.Int("factorTableMap", {table}) == 0) {
          deductibleWords(s, kSourceWord) = 2;
          break;
        }
        // Edition 17's option list is the limit list; its deductible list
        // is filled here alike.
        if (program.rules().OptionIndexTableFillsLimitList) {
          FillDeductibleList(block);
        } else {
          FillOptionIndexTable(block, program.rules());
        }
        BuildAmountChoices(block);
        const int n = block.Int("amountList", {0});
        IntTable fieldAttr(block, "fieldAttr");
        // The prompt is bound to the stored position word, so its answer is read back from
        // deductibleWords below. The address depends on s and is set anew before each prompt.
        fieldAttr(kAmountPrompt, fa::boundAddress) = static_cast<std::int16_t>(deductibleWords.Address(s, kPositionWord));
        // One choice more than the list holds: with n = 6, answers 1 to 6 take a listed amount,
        // and 7 is the other amount, which leaves the amount word as it was.
        fieldAttr(kAmountPrompt, fa::maximum) = static_cast<std::int16_t>(n + 1);
        Ask(program, kAmountPrompt);
        // Leaves before source and amount are derived from the position, so going back does not
        // change them.
        if (ReplyIsF1(block)) break;
        const int position = deductibleWords(s, kPositionWord);
        if (position == n + 1) {
          deductibleWords(s, kSourceWord) = 2;
        } else {
          deductibleWords(s, kSourceWord) = 1;
          workingWords[kAmountWord] = block.Int("amountList", {position});
        }
        break;
      }
      case 3:
        // Only a listed amount has a row to read; for another amount the stored factors and code
        // stay as they are.
        if (deductibleWords(s, kSourceWord) == 1) DeductibleFactorsFromTable(program);
        DeductibleFactorForm(program);
        break;
    }
  });
}

void DeductibleFactorsFromTable(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  IntTable deductibleWords(block, "deductibleWords");
  RealTable deductibleFactors(block, "deductibleFactors");
  const int kind = block.Int("workingWords", {kKindWord});
  const int t = TableOf(s, kind);
  deductibleWords(s, kTableWord) = static_cast<std::int16_t>(t);
  // Positions count from 1 and table rows from 0, so position 3 reads row 2.
  const int row = deductibleWords(s, kPositionWord) - 1;
  const int lock = block.Int("OverrideLock");
  for (int f = 0; f <= 2; ++f) {
    // Columns 2 to 4 hold the three factors in thousandths: 125 becomes 0.125. Column 1 holds the
    // code, read below without scaling.
    const float table = static_cast<float>(rating::FactorTableValue(block, t, row, f + 2)) / 1000.0f;
    deductibleFactors(s, f) = rating::PickOverride(deductibleFactors(s, f), table, lock);
  }
  // The code goes through float because PickOverride works on reals, and is rounded back to a
  // whole number.
  const float code = rating::PickOverride(static_cast<float>(deductibleWords(s, kCodeWord)),
                                          static_cast<float>(rating::FactorTableValue(block, t, row, 1)), lock);
  deductibleWords(s, kCodeWord) = static_cast<std::int16_t>(platform::RoundToInteger(code));
}

void DeductibleFactorForm(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  const int row = s == kProducts ? 1 : 0;
  for (int f = 0; f <= 2; ++f) block.SetText("substText", {kLabels + f}, block.Text("factorLabels", {row, f}));
  // All four bounds are reset on each call, because basis 1 lowers the factor bound to 0 further
  // down and the next form would otherwise inherit that.
  for (int k = 0; k <= 3; ++k) block.SetReal("formBounds", {k}, kBounds[k]);
  IntTable workingWords(block, "workingWords");
  RealTable workingReals(block, "workingReals");
  IntTable deductibleWords(block, "deductibleWords");
  RealTable deductibleFactors(block, "deductibleFactors");
  const int lock = block.Int("OverrideLock");
  // The working values are picked against the stored ones, so DeductibleFactorsFromTable must have
  // run first when the amount came from the list.
  for (int f = 0; f <= 2; ++f) workingReals[f] = rating::PickOverride(workingReals[f], deductibleFactors(s, f), lock);
  workingWords[kCodeWord] = static_cast<std::int16_t>(platform::RoundToInteger(rating::PickOverride(
      static_cast<float>(workingWords[kCodeWord]), static_cast<float>(deductibleWords(s, kCodeWord)), lock)));
  if (workingWords[kBasisWord] == kBasisWithoutFactors) {
    // For this basis 0 takes the place of the table's factor, by the same override rule as above.
    for (int f = 0; f <= 2; ++f) workingReals[f] = rating::PickOverride(workingReals[f], 0.0f, lock);
    // The factors of this basis are 0: Enter on a shown 0 keeps it rather
    // than forcing an entered factor.
    block.SetReal("formBounds", {kFactorLowBound}, 0.0f);
  }
  // The form shows plain positive numbers, so the sign is dropped here; MarkOverride sets the
  // marks again after the page, from the edited and the stored values.
  for (int f = 0; f <= 2; ++f) workingReals[f] = std::fabs(workingReals[f].Get());
  workingWords[kCodeWord] = static_cast<std::int16_t>(std::abs(workingWords[kCodeWord].Get()));
  // The word is in tens, the form in dollars: 50 is shown as 500.
  block.SetReal("deductibleAmountEntry", {}, static_cast<float>(workingWords[kAmountWord]) * kDeductibleUnit);
  block.SetInt("pageStart", {}, s == kProtective ? kProtectivePage : kCompanyPage);
  ShowFormPage(program);
  // Back to tens, rounded, so a typed 504 is kept as 50, that is 500 dollars.
  workingWords[kAmountWord] = static_cast<std::int16_t>(
      platform::RoundToInteger(static_cast<double>(block.Real("deductibleAmountEntry")) / kDeductibleUnit));
  // Protective has one factor, asked on its own page; the edited value fills all three places.
  if (s == kProtective) {
    workingReals[1] = workingReals[0].Get();
    workingReals[2] = workingReals[0].Get();
    return;
  }
  // Must follow the form, since it needs the edited value beside the stored one.
  for (int f = 0; f <= 2; ++f) workingReals[f] = rating::MarkOverride(workingReals[f], deductibleFactors(s, f));
  workingWords[kCodeWord] = static_cast<std::int16_t>(platform::RoundToInteger(rating::MarkOverride(
      static_cast<float>(workingWords[kCodeWord]), static_cast<float>(deductibleWords(s, kCodeWord)))));
}

}  // namespace glrate::class_entry
