/*
 * Works out the rates of one class entry and asks the operator for those the rate file does not
 * settle. The routines share no arguments beyond the program: they read and write the entry's
 * working set in the block, take defaults from the slot before, and leave the chosen multiplier
 * column in the program's rate chain words. In the base rate and the class minimum a negative sign
 * marks a figure entered by hand, so comparisons and limits use magnitudes. RateClassEntry has to
 * run before AskExclusionRate, whose upper limit is the base rate. Each lookup needs rateSource
 * set first, and some results come back through the shared stepFactor.
 */
#include "class_entry/rate_chain.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "class_entry/class_selection.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/runtime_error.h"
#include "rating/bits.h"
#include "rating/class_rate_file.h"
#include "rating/class_rates.h"
#include "rating/justify.h"
#include "rating/loss_cost_multiplier.h"
#include "rating/overrides.h"
#include "rating/policy_words.h"
#include "rating/steps.h"
#include "rating/table_helpers.h"
#include "rating/work_file_records.h"
#include "rating/working_set.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
namespace ww = rating::working_word;
namespace wr = rating::working_real;

using rating::kCoverageFormWord;
constexpr int kExclusionWord = 23;         // policyWords (23): bits 7 and 8, the premises exclusions
using rating::kLineOfBusinessWord;
// A non-blank name in this place is taken to mean that the claims-made rates were read; it affects
// the choice of the multiplier column.
constexpr int kClaimsMadeRateFile = 6;     // fileNames (6)
constexpr int kPremisesSubline = 0;
constexpr int kProductsSubline = 1;
constexpr int kProtectiveSubline = 2;

constexpr int kBasicLimitsPrompt = 39;
constexpr int kMinimumPrompt = 41;
constexpr int kExclusionPrompt = 42;
constexpr int kExclusionRatePrompt = 43;
constexpr int kExcessRatePrompt = 107;  // 108 with multipliers
constexpr int kMinimumRatioPrompt = 141;
constexpr int kMaximumRatioPrompt = 142;
constexpr std::string_view kBasicLimitsText = "\\C \\N (ELP) \\ \\ \\E \\1Basic Limits \\R\\0";
constexpr std::string_view kMinimumText = "\\C \\N (ELP) \\ \\ \\E \\1\\y\\0";

// Upper limit of the typed rates and minimums; the exclusion rate has a tighter one, the entry's
// own base rate.
constexpr float kHighestRate = 10000.0f;
constexpr float kLowestExclusionRate = 9.99999974738e-05f;  // the single nearest 0.0001
constexpr int kExclusionSteps = 2;

// Column set 2 (FactorMatrix (slot, 2, row)) and the cells of LossCostMatrix.
constexpr int kFirstSet = 0;
constexpr int kSecondSet = 2;
constexpr int kRateRow = 0;
constexpr int kMinimumColumn = 1;
constexpr int kExclusionRow = 2;
constexpr int kCarriedRow = 7;
// Holds the exposure above the threshold. A value above zero also marks the slot as split, which
// both the second-rate lookup and the second multiplication test.
constexpr int kExcessRow = 12;
constexpr int kMultiplierRow = 1;
constexpr int kLossCostPart = 0;

// entryFlags bits: the 0.995 reduction applied to column 0's and column 2's
// base rate; a rate entered or re-split again is to be reduced anew.
constexpr int kReducedBaseRateBit = 0;
constexpr int kReducedSecondRateBit = 1;
// Unlike the two above, this is a bit of entryRuleBits. k runs from 0 to 3, so bits 3 to 6 are
// taken.
constexpr int kEnteredRateRuleBit = 3;  // + k, the basic-limits rate k entered

// Both thresholds are exceeded strictly: an exposure of exactly 1000000 or 100 is not split.
constexpr float kProtectiveThreshold = 1000000.0f;  // 16291 and 16292
constexpr float kHoistThreshold = 100.0f;           // 27111 and 27112

int Slot(Image& block) { return block.Int("entryIndex"); }

// The subline and form the chain is written for; anything else from a file
// or the caller would read rates and multipliers outside their tables.
int CheckedSubline(Image& block) {
  const int s = block.Int("sublineIndex");
  if (s < kPremisesSubline || s > kProtectiveSubline) platform::Raise(platform::err::kIllegalFunctionCall);
  return s;
}
// Form 1 is occurrence and form 2 claims-made. The form goes straight into index and byte offset
// arithmetic, so another value would pick a neighbouring field without any error.
int CheckedCoverageForm(Image& block) {
  const int f = block.Int("policyWords", {kCoverageFormWord});
  if (f < 1 || f > 2) platform::Raise(platform::err::kIllegalFunctionCall);
  return f;
}

// Tells whether the latest prompt was left with F1. Call it before another prompt replaces
// replyText.
bool IsF1(Image& block) { return block.Text("replyText") == block.Text("replyCodeF1"); }

// When the rules reset the second column in every case, the block's flag is not consulted.
bool SecondSetComputed(ClassEntryProgram& program) {
  return program.rules().SecondColumnResetAlways || program.block().Int("secondColumnFlag") != 0;
}

// Whether the previous slot is one whose rates this entry may take as its
// defaults: not for slot 0, nor for the first companion slot, which follows
// the last premises entry of the page.
bool PreviousSlotCounts(Image& block, int slot, int subline) {
  if (slot == 0) return false;
  // With a premises entry in slot 0, slot 3 is the first products slot, so slot 2 belongs to
  // another subline. Slot 4 may again look back at slot 3.
  return !(slot == 3 && subline == kProductsSubline && block.Int("entryWords", {0, ww::entrySubline}) == 0);
}
// The slot test has to come first: for slot 0 the comparison would index slot -1. Comparing the
// singles exactly is sound for class codes, since whole numbers of this size, such as 16291, are
// held without rounding.
bool SameClassAsPreviousSlot(Image& block, int slot, int subline) {
  return PreviousSlotCounts(block, slot, subline) &&
         block.Real("entryReals", {slot - 1, wr::classCode}) == block.Real("workingReals", {wr::classCode});
}

void ClearEntryFlag(ClassEntryProgram& program, int slot, int bit) {
  // The edition-17 blocks keep no flag words for the slots.
  if (!rating::RecordVariantFor(program.rules()).EntryFlagsWord) return;
  IntTable entryFlags(program.block(), "entryFlags");
  entryFlags[slot] = rating::ClearBit(entryFlags[slot], bit);
}

// An answered bit keeps a later pass over the same field from putting the looked-up default over
// what the operator gave.
void SetAnswered(Image& block, int bit) {
  IntTable workingWords(block, "workingWords");
  workingWords[ww::answeredBits] = rating::SetBit(workingWords[ww::answeredBits], bit);
}
bool Answered(Image& block, int bit) {
  return rating::TestBit(block.Int("workingWords", {ww::answeredBits}), bit) != 0;
}

// The prompt bound by the program to a single of the working set, checked
// against lowerBound and upperBound.
void BindSingle(Image& block, int prompt, int item) {
  // After this the prompt's answer lands directly in the working set, which is why callers read
  // workingReals right after Ask. The range bit is added to the flags already there, leaving the
  // others as they were.
  IntTable fieldAttr(block, "fieldAttr");
  fieldAttr(prompt, screen::field_attr::boundAddress) =
      static_cast<std::int16_t>(block.layout().Address("workingReals", {item}));
  fieldAttr(prompt, screen::field_attr::fieldType) = static_cast<std::int16_t>(screen::FieldTypeCode::SingleField);
  fieldAttr(prompt, screen::field_attr::fieldFlags) = rating::SetBit(
      fieldAttr(prompt, screen::field_attr::fieldFlags), screen::field_flag::rangeCheck);
}

// The limits are shared by the prompts, so they are set immediately before the prompt is shown.
void Ask(ClassEntryProgram& program, int prompt, float lower, float upper) {
  Image& block = program.block();
  block.SetReal("lowerBound", {}, lower);
  block.SetReal("upperBound", {}, upper);
  block.SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  program.ShowTitleLinePrompt();
}

// What every step of field 10 reads of the entry, found once per field.
struct Chain {
  // Building a Chain raises an error for a bad subline or form before any rate table is touched.
  // The tables are views of the block, not copies: what AskBasicLimitsRate writes through its own
  // view is seen by RateClassEntry here.
  explicit Chain(ClassEntryProgram& program)
      : block(program.block()),
        slot(Slot(block)),
        subline(CheckedSubline(block)),
        form(CheckedCoverageForm(block)),
        multipliers(block.Int("multiplierInUse") != 0),
        workingReals(block, "workingReals"),
        workingWords(block, "workingWords"),
        FactorMatrix(block, "FactorMatrix"),
        LossCostMatrix(block, "LossCostMatrix") {}
  // Must stay the first member: members are initialised in order of declaration, and the later
  // ones are built from it.
  Image& block;
  int slot;
  int subline;
  int form;
  bool multipliers;
  RealTable workingReals;
  IntTable workingWords;
  RealTable FactorMatrix;
  RealTable LossCostMatrix;
};

// The loss cost the chain starts from: an entered (negative) one of the
// entry's own stays, once, as it was before its multiplier; anything else is
// read from the file again, so no rate is ever multiplied twice.
float EnteredLossCost(Chain& c) {
  // With multipliers in use FactorMatrix holds the multiplied rate, so the figure as entered has
  // to come from LossCostMatrix. A stored -0.45 is returned as it is; a stored 0.45 gives 0.
  const float v = c.multipliers ? c.LossCostMatrix(c.slot, kFirstSet, kMultiplierRow, kLossCostPart).Get()
                                : c.FactorMatrix(c.slot, kFirstSet, kRateRow).Get();
  return v < 0.0f ? v : 0.0f;
}

float Multiply(ClassEntryProgram& program, Chain& c, float lossCost, int columnSet) {
  rating::MultiplierRequest request;
  request.lossCost = lossCost;
  // Taken from the program's words, so ChooseMultiplierColumn must have run for this entry before.
  request.multiplierColumn = program.rateChainWords().multiplierColumn;
  request.columnSet = columnSet;
  request.territoryNumber = c.workingWords[ww::territoryNumber];
  request.lineOfBusiness = c.block.Int("controlWords", {kLineOfBusinessWord});
  request.firstRecord = program.FirstMultiplierRecord();
  // The line of business is checked just when multipliers are in use; an entry without them may
  // carry another number.
  if (c.multipliers && (request.lineOfBusiness < rating::kFirstLineOfBusiness ||
                        request.lineOfBusiness > rating::kLastLineOfBusiness)) {
    platform::Raise(platform::err::kIllegalFunctionCall);
  }
  return rating::RateWithLossCostMultiplier(program.multipliers(), program.MultiplierScreen(), program.rules(),
                                            request);
}

// Splits an exposure above the class's threshold: the threshold amount stays in the working set at
// the base rate, and the rest goes to column set 2 with a second rate that the operator confirms
// or types.
void SpecialClassExcess(ClassEntryProgram& program, Chain& c) {
  Image& block = c.block;
  const int slot = c.slot;
  RealTable& workingReals = c.workingReals;
  RealTable& FactorMatrix = c.FactorMatrix;
  RealTable excessExposure(block, "excessExposure");
  const float classCode = workingReals[wr::classCode];
  // A positive excess means the slot was split on an earlier pass, so its second rate is brought
  // back as the default for the prompt below.
  if (c.subline == kProtectiveSubline && FactorMatrix(slot, kSecondSet, kExcessRow) > 0.0f &&
      rating::IsSpecialClass(classCode) != 0) {
    if (program.rules().SecondRateFromStoredValues) {
      workingReals[wr::secondRate] = c.multipliers
                                         ? c.LossCostMatrix(slot, kSecondSet, kMultiplierRow, kLossCostPart).Get()
                                         : FactorMatrix(slot, kSecondSet, kRateRow).Get();
    } else if (block.Int("classFound") == 1) {
      // The record just read, by the form: bytes 5-8 occurrence, 9-12
      // claims-made; one the read did not find holds another class's rates.
      workingReals[wr::secondRate] = rating::ClassRateAt(block.Text("classHits", {1}), 4 * c.form + 1);
    }
  }
  // The exposure of an entry split before is its working amount plus the
  // excess kept from then, so splitting again gives the same split.
  const float total = workingReals[wr::exposure] + *excessExposure;
  const bool protective = (classCode == 16291.0f || classCode == 16292.0f) && total > kProtectiveThreshold;
  const bool hoist = (classCode == 27111.0f || classCode == 27112.0f) && total > kHoistThreshold;
  // Only subline 2 rates and stores column set 2: a split elsewhere would
  // lose the excess.
  if (c.subline != kProtectiveSubline || !(protective || hoist)) {
    // Clearing the kept excess along with the column stops it from being added to the total of a
    // later pass.
    ResetSecondColumn(block);
    *excessExposure = 0.0f;
    return;
  }
  const float threshold = protective ? kProtectiveThreshold : kHoistThreshold;
  Ask(program, kExcessRatePrompt + (c.multipliers ? 1 : 0), 0.0f, kHighestRate);
  // For 27111 and 27112 the second rate reaches the matrix later, in RateClassEntry, which stores
  // the multiplied rate for both kinds of class.
  if (protective) FactorMatrix(slot, kSecondSet, kRateRow) = workingReals[wr::secondRate].Get();
  FactorMatrix(slot, kSecondSet, kExclusionRow) = workingReals[wr::exclusionRate].Get();
  FactorMatrix(slot, kSecondSet, kCarriedRow) = workingReals[wr::secondSetCarry].Get();
  // For 16291 with 1500000, 500000 goes here and 1000000 stays as the exposure. On the next pass
  // 1000000 plus the kept 500000 gives 1500000 again, and the same split.
  FactorMatrix(slot, kSecondSet, kExcessRow) = total - threshold;
  *excessExposure = FactorMatrix(slot, kSecondSet, kExcessRow).Get();
  workingReals[wr::exposure] = threshold;
  // This replaces a 2 left by the lookup, so RateClassEntry also tests the base rate itself for
  // zero. Together with a lookup status of 1 it makes AskClassMinimum skip its prompt.
  c.workingWords[ww::zeroRate] = 1;
  ClearEntryFlag(program, slot, kReducedSecondRateBit);
}

int ChooseMultiplierColumn(ClassEntryProgram& program, Chain& c) {
  const bool claimsMadeRead = rating::IsBlank(c.block.Text("fileNames", {kClaimsMadeRateFile})) == 0;
  const int column = rating::ChooseMultiplierColumn(c.workingReals[wr::classCode], c.subline, c.form,
                                                    claimsMadeRead, program.rules());
  program.rateChainWords().multiplierColumn = column;
  return column;
}

}  // namespace

void RateClassEntry(ClassEntryProgram& program) {
  Chain c(program);
  Image& block = c.block;
  RealTable& workingReals = c.workingReals;
  IntTable& workingWords = c.workingWords;
  // A negative figure carries the operator's loss cost into the lookup; zero leaves the rate to
  // the file.
  workingReals[wr::baseRate] = EnteredLossCost(c);
  block.SetInt("rateSource", {}, rating::kSourceLossCost);
  rating::ReadClassRates(block, program.machine().channels(), program.rules());
  const bool secondSet = SecondSetComputed(program);
  // The split comes after the read, because it may take the second rate from the record just
  // found, and before the test below, because it changes zeroRate.
  if (secondSet) SpecialClassExcess(program, c);
  // A class without a rate of its own gets one typed, also when the split
  // of its excess has said otherwise.
  if (workingWords[ww::rateLookupStatus] == 2 || workingWords[ww::zeroRate] == 2 || workingReals[wr::baseRate] == 0.0f) {
    AskBasicLimitsRate(program);
  }
  // Has to precede both multiplications, which take the column from the program's words.
  ChooseMultiplierColumn(program, c);
  workingReals[wr::baseRate] = Multiply(program, c, workingReals[wr::baseRate], kFirstSet);
  if (secondSet && c.subline == kProtectiveSubline && c.FactorMatrix(c.slot, kSecondSet, kExcessRow) > 0.0f) {
    const float second = Multiply(program, c, workingReals[wr::secondRate], kSecondSet);
    workingReals[wr::secondRate] = second;
    // The multiplied second rate is kept in the working set and in the matrix, so the two agree
    // when the entry is stored.
    c.FactorMatrix(c.slot, kSecondSet, kRateRow) = second;
  }
}

// For callers without a Chain; the subline and form are checked again here.
void SpecialClassExcess(ClassEntryProgram& program) {
  Chain c(program);
  SpecialClassExcess(program, c);
}

void AskBasicLimitsRate(ClassEntryProgram& program) {
  Image& block = program.block();
  const int slot = Slot(block);
  const int subline = CheckedSubline(block);
  // Picks one of four basic-limits rates: 0 and 1 for occurrence and claims-made, 2 and 3 for the
  // same forms of the products subline. Subline 2 shares 0 and 1 with premises.
  const int k = 2 * (subline == kProductsSubline ? 1 : 0) + CheckedCoverageForm(block) - 1;
  RealTable workingReals(block, "workingReals");
  const float v = workingReals[wr::basicLimitsRates + k];
  workingReals[wr::baseRate] = v;
  if (SameClassAsPreviousSlot(block, slot, subline)) {
    SetAnswered(block, ww::baseRateAnsweredBit);
    if (workingReals[wr::baseRate] == 0.0f) {
      // The previous entry's loss cost, before its multiplier, and unsigned:
      // it is offered, and marked entered below only if it differs.
      const float l = block.Real("LossCostMatrix", {slot - 1, kFirstSet, kMultiplierRow, kLossCostPart});
      // A previous loss cost of -0.45 is offered as 0.45. Without multipliers, or where no loss
      // cost was kept, the previous slot's rate serves instead.
      workingReals[wr::baseRate] = block.Int("multiplierInUse") != 0 && l != 0.0f
                                       ? std::fabs(l)
                                       : std::fabs(block.Real("FactorMatrix", {slot - 1, kFirstSet, kRateRow}));
    }
  }
  if (!Answered(block, ww::baseRateAnsweredBit) && v > 0.0f) workingReals[wr::baseRate] = v;
  if (block.Int("multiplierInUse") != 0) block.SetText("promptText", {kBasicLimitsPrompt}, std::string(kBasicLimitsText));
  BindSingle(block, kBasicLimitsPrompt, wr::baseRate);
  Ask(program, kBasicLimitsPrompt, 0.0f, kHighestRate);
  IntTable stepWords(block, "stepWords");
  auto changeFlag = stepWords[step_word::changeFlag];
  // The answer is compared with the slot's stored rate, not with the default shown. With 1.25
  // stored, typing 1.30 for claims-made products (k = 3) sets bit 6 and leaves -1.30 as the base
  // rate.
  if (workingReals[wr::baseRate] != block.Real("entryExtraReals", {slot, k}) || changeFlag == 1) {
    IntTable entryRuleBits(block, "entryRuleBits");
    entryRuleBits[slot] = rating::SetBit(entryRuleBits[slot], kEnteredRateRuleBit + k);
    workingReals[wr::baseRate] = -workingReals[wr::baseRate];
    if (subline != kProductsSubline) ClearEntryFlag(program, slot, kReducedBaseRateBit);
  }
  // The flag forces the mark above even when the number is unchanged; clearing it keeps an old
  // change from marking the next rate.
  changeFlag = 0;
  // Leaving with F1 does not count as an answer.
  if (!IsF1(block)) SetAnswered(block, ww::baseRateAnsweredBit);
}

int ChooseMultiplierColumn(ClassEntryProgram& program) {
  Chain c(program);
  return ChooseMultiplierColumn(program, c);
}

void AskClassMinimum(ClassEntryProgram& program) {
  Image& block = program.block();
  const int slot = Slot(block);
  const int subline = CheckedSubline(block);
  rating::LookUpClassMinimum(block);
  // Copied at once, since stepFactor is shared with other lookups; m is also what the answer is
  // compared with at the end.
  const float m = block.Real("stepFactor");
  RealTable workingReals(block, "workingReals");
  IntTable workingWords(block, "workingWords");
  workingReals[wr::entryMinimum] = m;
  // On this way out the looked-up minimum stands, and minimumStatus keeps the value it had.
  if (block.Int("minimumNotAsked") != 0 ||
      (workingWords[ww::rateLookupStatus] == 1 && workingWords[ww::zeroRate] == 1)) {
    return;
  }
  if (SameClassAsPreviousSlot(block, slot, subline)) {
    // Setting the bit here is what lets the previous slot's minimum survive the reset to m below.
    SetAnswered(block, ww::minimumAnsweredBit);
    if (workingReals[wr::entryMinimum] == 0.0f) {
      workingReals[wr::entryMinimum] = std::fabs(block.Real("FactorMatrix", {slot - 1, kMinimumColumn, kRateRow}));
    }
  }
  if (!Answered(block, ww::minimumAnsweredBit)) workingReals[wr::entryMinimum] = m;
  if (block.Int("multiplierInUse") != 0) {
    block.SetText("promptText", {kMinimumPrompt}, std::string(kMinimumText));
    BindSingle(block, kMinimumPrompt, wr::entryMinimum);
  }
  Ask(program, kMinimumPrompt, 0.0f, kHighestRate);
  if (!IsF1(block)) SetAnswered(block, ww::minimumAnsweredBit);
  // Any difference from the lookup counts as entered. With 100 looked up and 150 typed, the
  // minimum becomes -150 with status 2; a default accepted from the previous slot is marked the
  // same way if the lookup gave 0.
  if (m != workingReals[wr::entryMinimum]) {
    workingWords[ww::minimumStatus] = 2;
    workingReals[wr::entryMinimum] = -workingReals[wr::entryMinimum];
  } else {
    workingWords[ww::minimumStatus] = 1;
  }
}

void AskTransitionRatios(ClassEntryProgram& program) {
  Image& block = program.block();
  platform::Channels& channels = program.machine().channels();
  const int slot = Slot(block);
  RateChainWords& words = program.rateChainWords();
  // Cleared first, so that every early return reports the ratios as not asked.
  words.transitionRatiosAsked = 0;
  RealTable workingReals(block, "workingReals");
  IntTable workingWords(block, "workingWords");
  RealTable entryReals(block, "entryReals");
  IntTable entryWords(block, "entryWords");
  if (entryWords(slot, ww::classWord19) == 0) {
    workingReals[wr::transitionAsked] = 0.0f;
    return;
  }
  // Taking the magnitude first gives a negative working value whichever sign was saved: 0.8 and
  // -0.8 both become -0.8.
  workingReals[wr::minimumRatio] = -std::fabs(entryReals(slot, wr::minimumRatio));
  workingReals[wr::maximumRatio] = -std::fabs(entryReals(slot, wr::maximumRatio));
  block.SetInt("rateSource", {}, rating::kSourceRatiosByYear);
  // The ratios' own lookup; the entry's status and found flag stay its own.
  const std::int16_t status = rating::ReadClassRatesKeepingStatus(block, channels, program.rules());
  const bool noRatios = entryReals(slot, wr::minimumRatio) == 0.0f && entryReals(slot, wr::maximumRatio) == 0.0f;
  // A transition answer of 1 is required in every case; beyond it one reason is enough: status 2
  // from the lookup, a zeroRate of 2, word 26 set, or both saved ratios zero.
  const bool ask = (status == 2 || workingWords[ww::zeroRate] == 2 || entryWords(slot, ww::classWord26) == 1 ||
                    noRatios) &&
                   workingWords[ww::transitionAnswer] == 1;
  if (!ask) {
    workingReals[wr::transitionAsked] = 0.0f;
    return;
  }
  block.SetInt("rateSource", {}, rating::kSourceRatiosByYear);
  rating::ReadClassRatesKeepingStatus(block, channels, program.rules());
  const int lock = block.Int("OverrideLock");
  // The prompt shows a magnitude; the sign is put back when the answer is saved, so 0.85 is kept
  // as -0.85.
  workingReals[wr::minimumRatio] =
      std::fabs(rating::PickOverride(workingReals[wr::minimumRatio], entryReals(slot, wr::minimumRatio), lock));
  block.SetInt("promptNumber", {}, kMinimumRatioPrompt);
  program.ShowTitleLinePrompt();
  entryReals(slot, wr::minimumRatio) = -workingReals[wr::minimumRatio];
  workingReals[wr::maximumRatio] =
      std::fabs(rating::PickOverride(workingReals[wr::maximumRatio], entryReals(slot, wr::maximumRatio), lock));
  block.SetInt("promptNumber", {}, kMaximumRatioPrompt);
  program.CallScreenDriver();
  entryReals(slot, wr::maximumRatio) = -workingReals[wr::maximumRatio];
  // Set after both prompts, so a run that stops between them does not report the ratios as asked.
  words.transitionRatiosAsked = -1;
  workingReals[wr::transitionAsked] = 1.0f;
}

void AskExclusionRate(ClassEntryProgram& program) {
  Image& block = program.block();
  const int slot = Slot(block);
  const int subline = CheckedSubline(block);
  RealTable workingReals(block, "workingReals");
  IntTable workingWords(block, "workingWords");
  // Answer 2 stands for no exclusion. The rate is cleared with it, so that one left from before is
  // not carried into this entry.
  const auto noExclusion = [&] {
    workingWords[ww::exclusionAnswer] = 2;
    workingReals[wr::exclusionRate] = 0.0f;
  };
  if (rating::HasBit7or8(block.Int("policyWords", {kExclusionWord})) == 0 || subline != kPremisesSubline) {
    noExclusion();
    return;
  }
  // The exclusion rate's own lookup, its status kept apart in word 27; the
  // entry's status and found flag stay its own.
  block.SetInt("rateSource", {}, rating::kSourceSingleRate);
  // The class code is set aside and put back, so the entry keeps its own whatever the lookup
  // leaves in the working set.
  const float classCode = workingReals[wr::classCode];
  const std::int16_t status = rating::ReadClassRatesKeepingStatus(block, program.machine().channels(), program.rules());
  workingReals[wr::classCode] = classCode;
  workingWords[ww::exclusionLookupStatus] = status;
  if (status != 1) {
    noExclusion();
    return;
  }
  // The base rate may be negative as an entered one, hence the magnitude.
  if (std::fabs(workingReals[wr::baseRate]) < kLowestExclusionRate) {
    // No exclusion rate could lie between 0.0001 and a base rate below it.
    noExclusion();
    return;
  }
  // Saved before the prompts, because stepFactor is shared.
  const float lookedUp = block.Real("stepFactor");
  const std::string f1 = block.Text("replyCodeF1");
  // Step 1 asks whether there is an exclusion, step 2 its rate. The start and each move depend on
  // the latest reply, so on entry replyText must still hold the reply of the field before.
  for (int step = rating::FirstStep(kExclusionSteps, block.Text("replyText"), f1);
       rating::StepInRange(step, kExclusionSteps); step = rating::NextStep(step, block.Text("replyText"), f1)) {
    if (step == 1) {
      block.SetInt("promptNumber", {}, kExclusionPrompt);
      program.ShowTitleLinePrompt();
      continue;
    }
    // No prompt is shown here, so replyText is unchanged and the reply that led to this step also
    // decides the next move.
    if (workingWords[ww::exclusionAnswer] != 1) {
      workingReals[wr::exclusionRate] = 0.0f;
      continue;
    }
    // An exclusion rate may not exceed the base rate: with a base rate of -1.30 the answer must
    // lie between 0.0001 and 1.30.
    const float upper = std::fabs(workingReals[wr::baseRate]);
    // True for a rate not yet answered whose class differs from the previous slot's; the lookup
    // then replaces even a non-zero rate left in the working set. For the same class that rate
    // stays as the default. Testing slot 0 first avoids reading slot -1.
    const bool ownDefault =
        !Answered(block, ww::exclusionAnsweredBit) &&
        (slot == 0 || block.Real("entryReals", {slot - 1, wr::classCode}) != classCode);
    if (workingWords[ww::exclusionLookupStatus] == 1 && (workingReals[wr::exclusionRate] == 0.0f || ownDefault)) {
      workingReals[wr::exclusionRate] = lookedUp;
    }
    Ask(program, kExclusionRatePrompt, kLowestExclusionRate, upper);
    if (!IsF1(block)) SetAnswered(block, ww::exclusionAnsweredBit);
  }
}

}  // namespace glrate::class_entry
