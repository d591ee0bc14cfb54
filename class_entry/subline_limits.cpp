/*
 * Enters the limits of the current subline through nested step machines whose counters live in the
 * block: sublines, fields, parts of a limit, and the list or typed amount for each part. Policy
 * values are first copied to working words and reals, edited there, and handed to SwapEntryDetail
 * at the end. The helpers take their position from sublineIndex, limitNumber and limitPart, so
 * these must be set before a helper runs. Movement depends on replyText: a step that asks nothing
 * leaves the last reply, and F1 therefore carries on backwards through it.
 */
#include "class_entry/subline_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "class_entry/step_loop.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_math.h"
#include "rating/factor_tables.h"
#include "rating/formatting.h"
#include "rating/overrides.h"
#include "rating/table_helpers.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
namespace fa = screen::field_attr;

// Working words of the limits: the kind at 12, the amounts at 13..20 as the
// policy words hold them; reals 3..5 and 6..8 the factors of kinds 1 and 2,
// reals 0..2 the factors the form shows.
constexpr int kLimitsKindWord = 12;
// Amounts are held in thousands, each limit as a pair of occurrence and aggregate. Sublines 0 and
// 2 both use words 13 to 16.
constexpr int kFirstAmountWord = 13;
// Moves subline 1 to words 17 to 20. Its aggregate for the second limit is 13 + 4 + 2 + 1 = 20;
// the same amount of subline 0 is in word 16.
constexpr int kProductsAmountOffset = 4;  // subline 1's group of four
constexpr int kKind1Factors = 3, kKind2Factors = 6;
constexpr int kSingleLimit = 1, kSplitLimits = 2;

constexpr int kKindPrompt = 1;
constexpr int kListPrompt = 3;
constexpr int kOtherAmountPrompt = 5;
constexpr int kOrderPrompt = 15;
constexpr int kHoldLine = 67;

// Substitution rows.
constexpr int kLimitName = 21, kPartName = 22, kFirstValue = 23, kLabels = 24;  // \U \V \W \X..\Z
constexpr int kCombinedSingle = 49, kBodilyInjury = 28, kPropertyDamage = 42;   // \w \b \p
constexpr int kEachOccurrence = 41, kAggregate = 27;                           // \o \a
constexpr int kOtherAmountText = 52;                                           // \z

constexpr int kLimitUnit = 1000;
constexpr float kLowestOtherAmount = 1000.0f;
// In thousands this is 32000, which still fits the 16-bit word the amount is stored in.
constexpr float kHighestOtherAmount = 32000000.0f;
constexpr float kLowestFactor = 0.001f, kHighestFactor = 100.0f;
constexpr int kFactorBound = 2;  // formBounds (2..3)

constexpr int kSplitPage = 0, kSinglePage = 7;
constexpr int kProtective = 2;
// The places of prompts 11 and 12 in the two pages; protective drops prompt
// 11, so its page ends with prompt 12.
constexpr std::array<int, 4> kProtectivePlaces = {3, 4, 9, 10};
// The -1 after prompt 12 ends the page there, in the split page at place 4 and in the single page
// at place 10.
constexpr std::array<std::int16_t, 4> kProtectiveEntries = {12, -1, 12, -1};

// The second half of formPromptList runs parallel to the first: the entry 40 places after a prompt
// is the index of its lower bound in formBounds, and the upper bound follows it.
constexpr int kBoundIndexOffset = 40;  // formPromptList (place + 40)
constexpr int kPromptOnly = 4;
constexpr std::int16_t kDisplayOnlyFlags = 2;
constexpr std::int16_t kRangeCheckFlags = 1;
constexpr int kBlankedColumns = 29;

constexpr int kPolicyLimitsAction = 7;

int Subline(const Image& block) { return block.Int("sublineIndex"); }

// The working word of (subline s, limit L, part p).
int AmountWord(int s, int L, int p) { return kFirstAmountWord + (s == 1 ? kProductsAmountOffset : 0) + 2 * L + (p - 1); }

void Ask(ClassEntryProgram& program, int prompt) {
  program.block().SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  program.ShowTitledPrompt();
}

}  // namespace

void SublineLimitsStep(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  // Outside a policy action, limits are asked only while the subline's status is still 0.
  if (block.Int("policyWords", {s}) != 0 && block.Int("actionNumber") == 0) return;
  // Subline 0 has a second step for the products limits, so F1 there leads back to the premises
  // limits. The other sublines have only their own.
  RunSteps(block, "sublineLimitStep", s == 0 ? 2 : 1, [&](int step) {
    if (step == 1) {
      EnterSublineLimits(program);
      return;
    }
    // Products' limits follow premises/operations' as a set-up subline's.
    AsProductsPartner(program, [&] { EnterSublineLimits(program); });
  });
}

// Runs a step as subline 1 while the caller stays on subline 0. The set-up word is forced to 1 so
// that EditLimitFields neither asks the kind again nor copies the limits back over subline 0.
// Index and title return to subline 0 by fixed value, so the caller must be on subline 0; only the
// set-up word is saved and restored.
void AsProductsPartner(ClassEntryProgram& program, const std::function<void()>& step) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  const std::int16_t setupDone = stepWords[step_word::sublineSetupDone];
  block.SetInt("sublineIndex", {}, 1);
  stepWords[step_word::sublineSetupDone] = 1;
  block.SetText("titleText", {}, block.Text("sublineNames", {1}));
  step();
  block.SetInt("sublineIndex", {}, 0);
  stepWords[step_word::sublineSetupDone] = setupDone;
  block.SetText("titleText", {}, block.Text("sublineNames", {0}));
}

// Loads, edits and hands back one subline's limits. The hand-over runs however the editing ended,
// F1 included, and comes before the comparison of action 7.
void EnterSublineLimits(ClassEntryProgram& program) {
  Image& block = program.block();
  LoadSublineLimits(program);
  EditLimitFields(program);
  IntTable policyWords(block, "policyWords");
  IntTable limitChoiceWords(block, "limitChoiceWords");
  RealTable limitFactorsKind1(block, "limitFactorsKind1");
  RealTable limitFactorsKind2(block, "limitFactorsKind2");
  IntTable workingWords(block, "workingWords");
  RealTable workingReals(block, "workingReals");
  rating::SwapEntryDetail(policyWords, limitChoiceWords, limitFactorsKind1, limitFactorsKind2, workingWords,
                          workingReals, Subline(block));
  if (block.Int("actionNumber") == kPolicyLimitsAction) program.steps().PolicyLimitsComparison();
}

void LoadSublineLimits(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  IntTable workingWords(block, "workingWords");
  RealTable workingReals(block, "workingReals");
  IntTable policyWords(block, "policyWords");
  IntTable limitChoiceWords(block, "limitChoiceWords");
  // Copies the kind and all eight amounts, not just the current subline's four, because
  // CopyLimitsToPartner writes into the other group.
  for (int i = kLimitsKindWord; i <= kLimitsKindWord + 8; ++i) workingWords[i] = policyWords[i].Get();
  for (int L = 0; L <= 1; ++L) workingWords[L] = limitChoiceWords(s, L, 8).Get();
  for (int f = 0; f <= 2; ++f) {
    workingReals[kKind1Factors + f] = block.Real("limitFactorsKind1", {s, f});
    // Only column 0 is read for split limits; LimitFactorForm writes the same factor to columns 1
    // to 4.
    workingReals[kKind2Factors + f] = block.Real("limitFactorsKind2", {s, f, 0});
  }
}

void EditLimitFields(ClassEntryProgram& program) {
  Image& block = program.block();
  // The set-up word and the kind are read anew at each field, so an answer to field 1 decides at
  // once whether field 3 applies. A field that does not apply is passed over in the direction of
  // the last reply.
  RunSteps(block, "limitFieldStep", 5, [&](int field) {
    const bool setupDone = block.Int("stepWords", {step_word::sublineSetupDone}) != 0;
    switch (field) {
      case 1:
        if (!setupDone) Ask(program, kKindPrompt);
        break;
      case 2:
        EditLimit(program, 0);
        break;
      case 3:
        if (block.Int("workingWords", {kLimitsKindWord}) == kSplitLimits) EditLimit(program, 1);
        break;
      case 4:
        if (LimitFactorsNeeded(block, Subline(block))) LimitFactorForm(program);
        break;
      case 5:
        if (!setupDone) CopyLimitsToPartner(program);
        break;
    }
  });
}

// Asks one limit in three steps: part 1 the occurrence, part 2 the aggregate, step 3 their order.
// Entered with F1 it starts at the order check, which leaves the reply alone when the amounts are
// in order and so leads back to the aggregate.
void EditLimit(ClassEntryProgram& program, int L) {
  Image& block = program.block();
  const rating::BuildRules& rules = program.rules();
  const int s = Subline(block);
  IntTable limitChoiceWords(block, "limitChoiceWords");
  RunSteps(block, "limitPartStep", 3, [&](int step) {
    if (step == 3) {
      // Set here too, because the check can be the first step to run when the limit is entered
      // backwards.
      block.SetInt("limitNumber", {}, static_cast<std::int16_t>(L));
      CheckLimitOrder(program);
      return;
    }
    const int p = step;
    block.SetInt("limitNumber", {}, static_cast<std::int16_t>(L));
    block.SetInt("limitPart", {}, static_cast<std::int16_t>(p));
    const int kind = block.Int("workingWords", {kLimitsKindWord});
    const int limitName = kind == kSingleLimit ? kCombinedSingle : L == 0 ? kBodilyInjury : kPropertyDamage;
    block.SetText("substText", {kLimitName}, block.Text("substText", {limitName}));
    block.SetText("substText", {kPartName}, block.Text("substText", {p == 1 ? kEachOccurrence : kAggregate}));
    block.SetInt("amountUnit", {}, kLimitUnit);
    const int word = AmountWord(s, L, p);
    // Sub-field 1 takes the amount from the list or keeps the present one; sub-field 2 asks for a
    // typed amount, when the list's extra last line was chosen.
    RunSteps(block, "limitSubField", 2, [&](int subField) {
      const int amount = block.Int("workingWords", {word});
      if (subField == 1) {
        if (rules.OptionIndexTableFillsLimitList) {
          FillOptionIndexTable(block, rules);
        } else {
          FillLimitList(block);
        }
        // Word p tells how the part was set: 1 from the list, 2 by StoreLimitWords from an amount
        // already known or typed.
        const bool listed = limitChoiceWords(s, L, p) == 1;
        const bool choose = rules.LimitListOnlyWithoutAction
                                ? amount == 0 || (listed && block.Int("actionNumber") == 0)
                                : amount == 0 || listed || block.Int("limitListForced") != 0;
        // The list is shown for an amount of 0 under either rule. An amount that is kept is looked
        // up again, so its position and source agree with the list just filled.
        if (choose) {
          block.SetInt("limitListForced", {}, 0);
          ChooseLimitAmount(program);
        } else {
          StoreLimitWords(block, FindAmountChoice(block, amount));
        }
        return;
      }
      // Source 2 alone is not enough: a kept or typed amount outside the list has it as well, but
      // is marked 2 in word p and must not be asked again.
      if (limitChoiceWords(s, L, p) != 2 && limitChoiceWords(s, L, p + 4) == 2) EnterLimitAmount(program);
    });
    // F1 out of the aggregate of the first limit asks its occurrence from
    // the list again, rather than leaving the limit.
    if (p == 2 && L == 0 && ReplyIsF1(block) && rules.LimitPartTwoBackForcesList) {
      block.SetText("replyText", {}, "");
      block.SetInt("limitListForced", {}, 1);
      // RunSteps moves on by one after this step, so 0 leads to part 1.
      block.SetInt("limitPartStep", {}, 0);
    }
  });
}

// Offers the n amounts of the list and one more line for another amount. The list must have been
// filled for this part beforehand, as amountList[0] gives n.
void ChooseLimitAmount(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  const int L = block.Int("limitNumber");
  const int p = block.Int("limitPart");
  IntTable limitChoiceWords(block, "limitChoiceWords");
  IntTable amountList(block, "amountList");
  BuildAmountChoices(block);
  const int n = amountList[0];
  IntTable fieldAttr(block, "fieldAttr");
  // The prompt works directly on the part's position word, so the present choice is its starting
  // value and the answer needs no copying.
  fieldAttr(kListPrompt, fa::boundAddress) = static_cast<std::int16_t>(limitChoiceWords.Address(s, L, p + 2));
  fieldAttr(kListPrompt, fa::maximum) = static_cast<std::int16_t>(n + 1);
  Ask(program, kListPrompt);
  if (ReplyIsF1(block)) return;
  limitChoiceWords(s, L, p) = 1;
  const int position = limitChoiceWords(s, L, p + 2);
  // With 9 amounts, answer 10 means another amount: the source becomes 2 and the amount word stays
  // unchanged until EnterLimitAmount. Answers 1 to 9 give source 1 and store the amount below.
  limitChoiceWords(s, L, p + 4) = static_cast<std::int16_t>(position == n + 1 ? 2 : 1);
  if (position != n + 1) block.SetInt("workingWords", {AmountWord(s, L, p)}, amountList[position]);
}

void EnterLimitAmount(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  const int L = block.Int("limitNumber");
  const int p = block.Int("limitPart");
  const int word = AmountWord(s, L, p);
  // Only policy action 7 saves the amounts it clears; under any other
  // action the save area holds nothing of this subline's.
  float shown = 0.0f;
  if (program.rules().OtherLimitDefaultsToCurrent) {
    shown = static_cast<float>(block.Int("workingWords", {word})) * kLimitUnit;
  } else if (block.Int("actionNumber") == kPolicyLimitsAction) {
    // The save area starts with the amount of word 13, so word 20 is element 7.
    shown = static_cast<float>(block.Int("savedLimitAmounts", {word - kFirstAmountWord})) * kLimitUnit;
  }
  block.SetReal("otherLimitAmount", {}, shown);
  block.SetReal("lowerBound", {}, kLowestOtherAmount);
  block.SetReal("upperBound", {}, kHighestOtherAmount);
  Ask(program, kOtherAmountPrompt);
  // F1 leaves the part set from the list, so stepping back shows the list.
  if (ReplyIsF1(block)) return;
  // The answer is in dollars and the word in thousands: 1,250,400 is stored as 1250.
  const int amount = platform::RoundToInteger(static_cast<double>(block.Real("otherLimitAmount")) / kLimitUnit);
  block.SetInt("workingWords", {word}, static_cast<std::int16_t>(amount));
  // A typed amount that happens to be in the list gets its list position and source 1, and so by
  // itself does not call for the factor form.
  StoreLimitWords(block, FindAmountChoice(block, amount));
}

// Finds the amount in the list last filled. The first match gives its position and source 1;
// without one, as with an empty list, the position is n + 1 and the source 2. The first value is 2
// in both cases, so the part counts as set without the list.
AmountChoice FindAmountChoice(const Image& block, int amount) {
  const int n = block.Int("amountList", {0});
  for (int i = 1; i <= n; ++i) {
    if (block.Int("amountList", {i}) == amount) return {2, static_cast<std::int16_t>(i), 1};
  }
  return {2, static_cast<std::int16_t>(n + 1), 2};
}

void CheckLimitOrder(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  const int L = block.Int("limitNumber");
  const int first = block.Int("workingWords", {AmountWord(s, L, 1)});
  const int second = block.Int("workingWords", {AmountWord(s, L, 2)});
  // Equal amounts are in order. The return leaves the reply alone, so the stepping keeps its
  // direction.
  if (first <= second) return;
  block.SetText("substText", {kFirstValue}, rating::FormatDollarsRight(static_cast<double>(first) * kLimitUnit, 10));
  block.SetText("substText", {kFirstValue + 1},
                rating::FormatDollarsRight(static_cast<double>(second) * kLimitUnit, 10));
  block.SetInt("promptNumber", {}, kOrderPrompt);
  block.SetInt("F2Line", {}, kHoldLine);
  program.ShowTitledPrompt();
  // Whatever was answered, the reply becomes F1, which sends EditLimit back from the check to the
  // aggregate; the limit cannot be left forwards while the order is wrong.
  block.SetText("replyText", {}, block.Text("replyCodeF1"));
}

// Tells whether factors must be typed: when a part's source is 2, meaning its amount is not in the
// list, or when the pair of list positions has no standard factor. Occurrence position 2 with
// aggregate position 6 needs none, with position 7 it does. Occurrence positions above 4 are not
// tested against the table.
bool LimitFactorsNeeded(const Image& block, int s) {
  for (int L = 0; L <= 1; ++L) {
    if (block.Int("limitChoiceWords", {s, L, 5}) == 2 || block.Int("limitChoiceWords", {s, L, 6}) == 2) return true;
  }
  // The largest aggregate position that has a standard factor for each
  // occurrence position 1..4.
  constexpr int kStandardUpTo[] = {0, 4, 6, 7, 9};
  for (int L = 0; L <= 1; ++L) {
    const int a = block.Int("limitChoiceWords", {s, L, 3});
    const int b = block.Int("limitChoiceWords", {s, L, 4});
    if (a >= 1 && a <= 4 && b > kStandardUpTo[a]) return true;
  }
  return false;
}

void LimitFactorForm(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  const int row = s == 1 ? 1 : 0;
  for (int f = 0; f <= 2; ++f) block.SetText("substText", {kLabels + f}, block.Text("factorLabels", {row, f}));
  RealTable workingReals(block, "workingReals");
  const bool single = block.Int("workingWords", {kLimitsKindWord}) == kSingleLimit;
  const int stored = single ? kKind1Factors : kKind2Factors;
  // The form shows the factors without sign, while the stored ones keep theirs for MarkOverride
  // after the page.
  for (int f = 0; f <= 2; ++f) workingReals[f] = std::fabs(workingReals[stored + f].Get());
  block.SetText("substText", {kFirstValue}, block.Text("sublineNames", {s}));
  block.SetReal("formBounds", {kFactorBound}, kLowestFactor);
  block.SetReal("formBounds", {kFactorBound + 1}, kHighestFactor);
  block.SetInt("pageStart", {}, single ? kSinglePage : kSplitPage);
  IntTable formPromptList(block, "formPromptList");
  std::array<std::int16_t, 4> kept{};
  if (s == kProtective) {
    block.SetText("substText", {kLabels + 1}, "2");
    for (std::size_t i = 0; i < kProtectivePlaces.size(); ++i) {
      kept[i] = formPromptList[kProtectivePlaces[i]];
      formPromptList[kProtectivePlaces[i]] = kProtectiveEntries[i];
    }
    // For the protective subline factors 0 and 2 start at 1 whatever was stored, and go through
    // MarkOverride with the middle one.
    workingReals[0] = 1.0f;
    workingReals[2] = 1.0f;
  }
  ShowFormPage(program);
  if (s == kProtective) {
    // The prompt list is shared by the sublines. Left changed, it would end the next subline's
    // page early.
    for (std::size_t i = 0; i < kProtectivePlaces.size(); ++i) formPromptList[kProtectivePlaces[i]] = kept[i];
  }
  for (int f = 0; f <= 2; ++f) {
    workingReals[stored + f] = rating::MarkOverride(workingReals[f], workingReals[stored + f]);
  }
  if (!single) {
    RealTable limitFactorsKind2(block, "limitFactorsKind2");
    for (int f = 0; f <= 2; ++f) {
      // One factor serves all columns, so a change to column 0 must reach 1 to 4 as well.
      for (int c = 1; c <= 4; ++c) limitFactorsKind2(s, f, c) = workingReals[kKind2Factors + f].Get();
    }
  }
}

// Gives the partner subline the amounts just entered, as a starting point: from subline 0, words
// 13 to 16 go to 17 to 20. The amounts are always overwritten, the list positions only where the
// partner has none yet. Subline 2 also has subline 1 as its partner.
void CopyLimitsToPartner(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = Subline(block);
  const int partner = s == 1 ? 0 : 1;
  IntTable workingWords(block, "workingWords");
  for (int L = 0; L <= 1; ++L) {
    for (int p = 1; p <= 2; ++p) workingWords[AmountWord(partner, L, p)] = workingWords[AmountWord(s, L, p)].Get();
  }
  // A single limit's aggregate is not carried over. The 0 makes EditLimit show the list for it
  // when the partner's limits are entered.
  if (workingWords[kLimitsKindWord] == kSingleLimit) workingWords[AmountWord(partner, 0, 2)] = 0;
  IntTable limitChoiceWords(block, "limitChoiceWords");
  for (int L = 0; L <= 1; ++L) {
    for (int w = 3; w <= 4; ++w) {
      if (limitChoiceWords(partner, L, w) == 0) limitChoiceWords(partner, L, w) = limitChoiceWords(s, L, w).Get();
    }
  }
}

// The choice words of a limit lie in pairs by part: 1 and 2 how it was set, 3 and 4 the list
// position, 5 and 6 the source. Part 2 therefore writes words 2, 4 and 6. Subline, limit and part
// come from the block.
void StoreLimitWords(Image& block, AmountChoice choice) {
  const int s = Subline(block);
  const int L = block.Int("limitNumber");
  const int p = block.Int("limitPart");
  IntTable limitChoiceWords(block, "limitChoiceWords");
  limitChoiceWords(s, L, p) = choice.howSet;
  limitChoiceWords(s, L, p + 2) = choice.position;
  limitChoiceWords(s, L, p + 4) = choice.source;
}

void FillLimitList(Image& block) {
  const int s = Subline(block);
  const int L = block.Int("limitNumber");
  // The table holds the occurrence amounts in row 1 and the aggregates in row 0, the reverse of
  // the part numbers.
  const int row = block.Int("limitPart") == 1 ? 1 : 0;
  const int t = block.Int("limitChoiceWords", {s, L, 0});
  IntTable amountList(block, "amountList");
  // Column 0 of the row is its count; the amounts follow in columns 1 to n.
  const int n = rating::FactorTableValue(block, t, row, 0);
  amountList[0] = static_cast<std::int16_t>(n);
  for (int i = 1; i <= n; ++i) amountList[i] = rating::FactorTableValue(block, t, row, i);
}

void FillOptionIndexTable(Image& block, const rating::BuildRules& rules) {
  // EditLimit calls this only when the rule is set, so there it gives the limit list in either
  // case.
  if (rules.OptionIndexTableFillsLimitList) {
    FillLimitList(block);
  } else {
    FillDeductibleList(block);
  }
}

void FillDeductibleList(Image& block) {
  const int t = block.Int("deductibleWords", {Subline(block), 0});
  IntTable amountList(block, "amountList");
  const int n = 1 + rating::FactorTableCount(block, t);
  amountList[0] = static_cast<std::int16_t>(n);
  // Here the amounts run down column 0 from row 0, so entry 1 comes from row 0 and entry n from
  // row n - 1.
  for (int i = 1; i <= n; ++i) amountList[i] = rating::FactorTableValue(block, t, i - 1, 0);
}

void BuildAmountChoices(Image& block) {
  IntTable amountList(block, "amountList");
  const int n = amountList[0];
  const double unit = block.Int("amountUnit");
  // The width of the last amount is used for every line, so the column lines up only if the list
  // ends with its longest amount.
  const auto width = static_cast<double>(rating::FormatDollars(amountList[n] * unit).size());
  for (int i = 1; i <= n; ++i) {
    block.SetText("fieldStrings", {i}, rating::FormatDollarsRight(amountList[i] * unit, width));
  }
  // The extra line that ChooseLimitAmount recognises as position n + 1.
  block.SetText("fieldStrings", {n + 1}, block.Text("substText", {kOtherAmountText}));
}

// Shows the page from pageStart up to the -1 entry, then asks its fields in turn, F1 going back
// and any other reply on. The page is left by F1 on the first field or by passing the last, and
// replyText then tells the caller which.
void ShowFormPage(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable formPromptList(block, "formPromptList");
  IntTable fieldAttr(block, "fieldAttr");
  platform::Console& console = program.machine().console();
  // Shows prompt p display-only, whatever its own flags.
  auto display = [&](int p) {
    const std::int16_t flags = fieldAttr(p, fa::fieldFlags);
    fieldAttr(p, fa::fieldFlags) = kDisplayOnlyFlags;
    block.SetInt("promptNumber", {}, static_cast<std::int16_t>(p));
    program.CallScreenDriver();
    // The flags belong to the shared prompt table and decide below whether the field's range is
    // checked, so they must be restored after each display.
    fieldAttr(p, fa::fieldFlags) = flags;
  };
  program.ShowScreenTitle();
  const int start = block.Int("pageStart");
  int first = -1;
  int place = start;
  for (; formPromptList[place] != -1; ++place) {
    const int p = formPromptList[place];
    display(p);
    // Remembers the first place that takes an answer; prompts of type 4 before it are shown but
    // not asked.
    if (first < 0 && fieldAttr(p, fa::fieldType) != kPromptOnly) first = place;
  }
  const int last = place - 1;
  // A page without an answer field is shown and left at once, with formPlace unchanged.
  if (first < 0) return;
  block.SetInt("formFirstPlace", {}, static_cast<std::int16_t>(first));
  block.SetInt("formPlace", {}, static_cast<std::int16_t>(first));
  while (block.Int("formPlace") >= first && block.Int("formPlace") <= last) {
    const int at = block.Int("formPlace");
    const int p = formPromptList[at];
    if (fieldAttr(p, fa::fieldFlags) == kRangeCheckFlags) {
      // The field at place 3, for example, finds its bound index k at place 43 and takes bounds k
      // and k + 1.
      const int k = formPromptList[at + kBoundIndexOffset];
      block.SetReal("lowerBound", {}, block.Real("formBounds", {k}));
      block.SetReal("upperBound", {}, block.Real("formBounds", {k + 1}));
    }
    const std::string text = block.Text("promptText", {p});
    // The first two characters of the prompt text are a code that is exchanged around the reading;
    // only the text after them is kept.
    const std::string rest = text.size() > 2 ? text.substr(2) : std::string();
    block.SetText("promptText", {p}, "\\1" + rest);
    block.SetInt("promptNumber", {}, static_cast<std::int16_t>(p));
    program.CallScreenDriver();
    block.SetText("promptText", {p}, "\\0" + rest);
    // The answer's line is cleared of what the reading left, and the field
    // shown again as the page shows it.
    const std::string reply = block.Text("replyText");
    if (console.Row() > 1) {
      const int column = console.Column();
      console.Locate(console.Row() - 1, column);
      // The blanks stop at column 80: from column 60 only 21 are printed instead of 29.
      console.Print(std::string(std::min(kBlankedColumns, 81 - column), ' '));
    }
    display(p);
    // Displaying the field goes through the screen driver again, so the answer's own reply is put
    // back before it decides the next place.
    block.SetText("replyText", {}, reply);
    block.SetInt("formPlace", {}, static_cast<std::int16_t>(ReplyIsF1(block) ? at - 1 : at + 1));
  }
}

}  // namespace glrate::class_entry
