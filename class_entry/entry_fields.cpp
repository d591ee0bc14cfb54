/*
 * Asks for the fields of one class entry and leaves the answers in the block's working set.
 * EditClassEntryFields walks the field numbers and calls ClassEntryFieldStep for those whose mask
 * bit is set; the step number travels in stepWords, not as an argument. Order matters, because
 * later fields read what earlier ones left: the premium base kind decides the exposure unit and
 * the wording of the amount prompt. replyText links the two sides, as each prompt's reply decides
 * where the walk goes next.
 */
#include "class_entry/entry_fields.h"

#include <cstdint>
#include <string>

#include "class_entry/class_entry_storage.h"
#include "class_entry/class_selection.h"
#include "class_entry/entry_options.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_text.h"
#include "rating/bits.h"
#include "rating/steps.h"
#include "rating/table_helpers.h"
#include "rating/working_set.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
using handover::TextTable;
namespace ww = rating::working_word;
namespace wr = rating::working_real;
namespace wt = rating::working_text;
namespace fa = screen::field_attr;

constexpr int kSuffixLength = 6;
constexpr int kLetterNames = 16;  // premiumBaseNames (16 + kind): the text whose first character is the letter
// Kinds run from 1 to 8. The name of a kind is entry kind - 1 of premiumBaseNames and its letter
// comes from entry kind + 16, so kind 3 uses entries 2 and 19.
constexpr int kPremiumBaseKinds = 8;
constexpr int kPerThousandUnit = 5;
constexpr int kEachUnit = 2;
constexpr int kUnitChosenKind = 6;
constexpr int kContractsKind = 8;  // protective: 27111 and 27112 are rated per contract
constexpr int kCostKind = 2;       // the other protective classes, by total cost
constexpr const char* kProtectiveLetter = "C";
constexpr int kNoCompanionBit = 1;  // classBits bit 1: no products companion is offered

// The premium base amount's bounds, and the thresholds of the special
// classes above which the amount is rated in column set 2.
constexpr float kLowestAmount = 1.0f;
constexpr float kHighestAmount = 900000000.0f;
constexpr float kContractThreshold = 100.0f;
constexpr float kCostThreshold = 1000000.0f;
constexpr int kSecondColumn = 2;
constexpr int kExcessRow = 12;

constexpr const char* kAmountText = "\\E \\1Amount of \\x Base\\0";
constexpr const char* kSpecialMinimumText = "\\ \\1This is a special combined minimum premium code\\0 \\  \\ ";

bool IsReply(const Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

// Ties a prompt to a place in the block by storing the address in the prompt's attributes. Without
// a list argument the choice list already stored there stays.
void Bind(Image& block, int prompt, int address, int list = -1) {
  block.SetInt("fieldAttr", {prompt, fa::boundAddress}, static_cast<std::int16_t>(address));
  if (list >= 0) block.SetInt("fieldAttr", {prompt, fa::choiceList}, static_cast<std::int16_t>(list));
}

// Anything else the prompt needs, such as F2Line, a binding or bounds, must be set before this
// call, which shows the prompt at once.
void Ask(ClassEntryProgram& program, int prompt) {
  program.block().SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  program.ShowTitleLinePrompt();
}

// Comparing with == is exact here: a single holds every whole number up to 16777216.
bool IsProtectiveContractClass(float code) { return code == 27111.0f || code == 27112.0f; }
bool IsProtectiveCostClass(float code) { return code == 16291.0f || code == 16292.0f; }

}  // namespace

// Any reply but F1 becomes the description; F1 leaves the former one in place.
void AskDescription(ClassEntryProgram& program) {
  Image& block = program.block();
  if (program.rules().EntryFieldsBindPrompts) {
    Bind(block, kDescriptionPrompt, TextTable(block, "workingTexts").Address(wt::description));
  }
  Ask(program, kDescriptionPrompt);
  if (!IsReply(block, "replyCodeF1")) block.SetText("workingTexts", {wt::description}, block.Text("replyText"));
}

// Unlike the description, nothing is copied from replyText here; the bound word locationNumber is
// where the answer belongs.
void AskLocationNumber(ClassEntryProgram& program) {
  Image& block = program.block();
  if (program.rules().EntryFieldsBindPrompts) {
    Bind(block, kLocationPrompt, IntTable(block, "workingWords").Address(ww::locationNumber));
  }
  Ask(program, kLocationPrompt);
}

void AskCodeSuffix(ClassEntryProgram& program) {
  Image& block = program.block();
  TextTable entryTexts2(block, "entryTexts2");
  const int slot = block.Int("entryIndex");
  // The prompt offers the entry's own suffix: the suffix some other entry's
  // answer replaced would, taken with Enter, be written into this entry.
  block.SetText("codeSuffixBefore", {}, entryTexts2(slot, 1).Get());
  if (program.rules().EntryFieldsBindPrompts) {
    Bind(block, kCodeSuffixPrompt, TextTable(block, "codeSuffixBefore").Address());
  }
  block.SetInt("F2Line", {}, kNoCodeSuffixLine);
  Ask(program, kCodeSuffixPrompt);
  std::string answer;
  // F2 means no suffix and is stored as six blanks; F1 puts the entry's own suffix back, so
  // stepping back changes nothing in it.
  if (IsReply(block, "replyCodeF2")) {
    answer = std::string(kSuffixLength, ' ');
  } else if (IsReply(block, "replyCodeF1")) {
    answer = platform::Left(entryTexts2(slot, 1).View(), kSuffixLength);
  } else {
    answer = block.Text("replyText");
  }
  entryTexts2(slot, 0) = answer;
  // Must come before the next line, which overwrites the suffix being saved here.
  block.SetText("codeSuffixBefore", {}, entryTexts2(slot, 1).Get());
  entryTexts2(slot, 1) = answer;
  block.SetText("lastCodeSuffix", {}, answer);
}

void AskPremiumBaseKind(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable workingWords(block, "workingWords");
  const float code = block.Real("workingReals", {wr::classCode});
  // A protective class from the file needs no question: 27111 and 27112 get kind 8, any other
  // class kind 2, and the letter is C for both.
  if (block.Int("sublineIndex") == 2 && workingWords[ww::rateLookupStatus] == 1) {
    workingWords[ww::premiumBaseKind] = IsProtectiveContractClass(code) ? kContractsKind : kCostKind;
    block.SetText("workingTexts", {wt::premiumBaseLetter}, kProtectiveLetter);
    return;
  }
  TextTable premiumBaseNames(block, "premiumBaseNames");
  if (program.rules().EntryFieldsBindPrompts) {
    Bind(block, kPremiumBaseKindPrompt, workingWords.Address(ww::premiumBaseKind), premiumBaseNames.Address(0));
  }
  Ask(program, kPremiumBaseKindPrompt);
  // After F1 the letter stays as it was; otherwise it is taken anew to match the kind.
  if (IsReply(block, "replyCodeF1")) return;
  block.SetText("workingTexts", {wt::premiumBaseLetter},
                premiumBaseNames[workingWords[ww::premiumBaseKind] + kLetterNames].Get());
}

// Kinds 1 to 5 fix the unit at 5, kind 6 lets the user choose, and the rest, including 0 for no
// kind, get 2.
void ChooseExposureUnit(ClassEntryProgram& program) {
  IntTable workingWords(program.block(), "workingWords");
  const int kind = workingWords[ww::premiumBaseKind];
  if (kind >= 1 && kind <= 5) {
    workingWords[ww::exposureUnit] = kPerThousandUnit;
  } else if (kind == kUnitChosenKind) {
    Ask(program, kExposureUnitPrompt);
  } else {
    workingWords[ww::exposureUnit] = kEachUnit;
  }
}

void EnterPremiumBase(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable workingWords(block, "workingWords");
  RealTable workingReals(block, "workingReals");
  RealTable excessExposure(block, "excessExposure");
  // Joins the two parts of the amount, so 100 with an excess of 50 is offered as 150. The excess
  // is then zeroed, or a second pass through this field would add it again.
  workingReals[wr::exposure] = workingReals[wr::exposure] + *excessExposure;
  workingReals[wr::amountBefore] = workingReals[wr::exposure].Get();
  *excessExposure = 0;
  block.SetReal("lowerBound", {}, kLowestAmount);
  block.SetReal("upperBound", {}, kHighestAmount);
  block.SetInt("promptNumber", {}, kPremiumBasePrompt);

  // The text names the premium base kind; a kind of none has no name to
  // show, so its text is the plain one.
  const int kind = workingWords[ww::premiumBaseKind];
  std::string named;
  if (kind >= 1 && kind <= kPremiumBaseKinds) {
    named = "Premium Base: \\1" + block.Text("premiumBaseNames", {kind - 1}) + "\\0 \\ ";
  }
  std::string text = block.Text("premiumBaseTextSwitch") == "1" ? std::string(kAmountText) : named + kAmountText;
  RealTable classFactorTable(block, "classFactorTable");
  float minimum = 0;
  const float code = workingReals[wr::classCode];
  // Only whether the code is in the table matters here; the value looked up is not used. A match
  // replaces the text chosen above, even the plain one.
  if (rating::LookupKeyValue(classFactorTable, code, minimum) != 0) text = kSpecialMinimumText + named + kAmountText;
  block.SetText("promptText", {kPremiumBasePrompt}, text);
  block.SetInt("F2Line", {}, kNoPremiumBaseLine);
  program.ShowTitleLinePrompt();

  // The part above the threshold goes to row 12 of column set 2, while exposure keeps the whole
  // amount. For 16291, 1500000 leaves 500000 there; for a special class with the threshold of 100,
  // 250 leaves 150. An amount equal to the threshold has no excess.
  if (program.rules().PremiumBaseSplitsSpecialClasses && rating::IsSpecialClass(code) != 0) {
    const float amount = workingReals[wr::exposure];
    const float threshold = IsProtectiveCostClass(code) ? kCostThreshold : kContractThreshold;
    if (amount > threshold) block.SetReal("FactorMatrix", {block.Int("entryIndex"), kSecondColumn, kExcessRow}, amount - threshold);
  }
  // The flag is 1 for no amount and 2 for an amount; F1 leaves it as it was.
  if (!IsReply(block, "replyCodeF1")) workingWords[ww::exposureFlag] = IsReply(block, "replyCodeF2") ? 1 : 2;
  if (workingWords[ww::exposureFlag] == 1) {
    // No amount: nothing to rate and no transition; the F2 that said so
    // must not reach the walk, where it ends the walk.
    workingReals[wr::exposure] = 0;
    workingWords[ww::transitionAnswer] = 2;
    block.SetText("replyText", {}, "");
  }
}

// Asked on subline 0 only. Where the class bits rule a companion out, the answer is filled in
// without a prompt.
void AskCompanion(ClassEntryProgram& program) {
  Image& block = program.block();
  if (block.Int("sublineIndex") != 0) return;
  IntTable workingWords(block, "workingWords");
  if (rating::TestBit(workingWords[ww::classBits], kNoCompanionBit) != 0) {
    workingWords[ww::companionAnswer] = kNoCompanion;
    return;
  }
  if (program.rules().EntryFieldsBindPrompts) {
    Bind(block, kCompanionPrompt, workingWords.Address(ww::companionAnswer),
         TextTable(block, "companionChoices").Address(0));
  }
  Ask(program, kCompanionPrompt);
}

// Steps 10 to 13 go out through the program's seams, the others to functions called directly. A
// number without a case does nothing.
void ClassEntryFieldStep(ClassEntryProgram& program) {
  const ProgramSeams& seams = program.steps();
  switch (program.block().Int("stepWords", {step_word::entryFieldStep})) {
    case 1:
      AskDescription(program);
      break;
    case 2:
      AskClassOption(program);
      break;
    case 3:
      AskLocationNumber(program);
      break;
    case 4:
      AskCodeSuffix(program);
      break;
    case 5:
      ChooseTerritory(program);
      break;
    case 6:
      AskPremiumBaseKind(program);
      break;
    case 7:
      ChooseExposureUnit(program);
      break;
    case 8:
      EnterPremiumBase(program);
      break;
    case 9:
      ChooseRateSource(program);
      break;
    case 10:
      seams.RateClassEntry();
      break;
    case 11:
      seams.AskClassMinimum();
      break;
    case 12:
      seams.AskTransitionRatios();
      break;
    case 13:
      seams.AskExclusionRate();
      break;
    case 14:
      AskCompanion(program);
      break;
    default:
      break;
  }
}

void EditClassEntryFields(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  IntTable workingWords(block, "workingWords");
  // All bits set: every field is asked unless its bit is cleared below. Field n has bit n - 1, so
  // bit 0 is the description and bit 5 the premium base kind.
  std::int16_t mask = -1;
  // The classification file answered these two; in direct class-code mode
  // there was no file to answer them.
  if (!DirectClassCodeMode(block, program.rules()) && workingWords[ww::rateLookupStatus] == 1) {
    // A blank description in the file does not count as an answer, so the field is still asked.
    if (!platform::RTrim(block.Text("workingTexts", {wt::description})).empty()) mask = rating::ClearBit(mask, 0);
    if (workingWords[ww::premiumBaseKind] != 0) mask = rating::ClearBit(mask, 5);
  }
  stepWords[step_word::entryFieldMask] = mask;
  const std::string f1 = block.Text("replyCodeF1");
  std::int16_t field = rating::FirstStep(kEntryFields, block.Text("replyText"), f1);
  while (rating::StepInRange(field, kEntryFields)) {
    stepWords[step_word::entryFieldStep] = field;
    // A masked field is passed over but still goes through NextStep with the same reply, so F1
    // moves back across it to the field before.
    if (rating::TestBit(stepWords[step_word::entryFieldMask], field - 1) != 0) ClassEntryFieldStep(program);
    // The step is read back from stepWords, not from field, so a step that changes the word
    // redirects the walk.
    field = rating::NextStep(stepWords[step_word::entryFieldStep], block.Text("replyText"), f1);
  }
  // Leaves the number at which the walk ended, which lies outside the range of fields.
  stepWords[step_word::entryFieldStep] = field;
}

}  // namespace glrate::class_entry
