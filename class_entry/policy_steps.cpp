// The policy step machine and its single-question steps: the package option
// and group, the transition year, the state surcharge and the coverage form
// with the claims-made dates and their date editor.
#include "class_entry/policy_steps.h"

#include <string>

#include "class_entry/class_entry_steps.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "platform/keyboard.h"
#include "rating/policy_dates.h"
#include "rating/policy_words.h"
#include "rating/steps.h"
#include "screen/screen_call_block.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
using handover::TextTable;
namespace fa = screen::field_attr;

// policyWords elements.
constexpr int kPackageOption = 41;
constexpr int kPackageGroup = 42;
constexpr int kPackageCode = 43;
constexpr int kTransitionYear = 30;
constexpr int kSurchargeApplies = 40;
using rating::kPolicyStatusWord;
constexpr int kCoverageForm = 21;
constexpr int kMaturityYear = 22;
// policyTexts elements.
constexpr int kRetroactiveDate = 4;
constexpr int kMaturityStartDate = 5;

using rating::kLineOfBusinessWord;
constexpr int kPackageTitle = 33;       // substText
constexpr int kClaimsMadeForm = 2;
constexpr int kOccurrenceForm = 1;

constexpr int kPackageOptionPrompt = 105;
constexpr int kPackageGroupPrompt = 74;
constexpr int kTransitionYearPrompt = 150;
constexpr int kSurchargePrompt = 148;
constexpr int kCoverageFormPrompt = 125;
constexpr int kRetroactiveDatePrompt = 127;
constexpr int kMaturityStartPrompt = 139;
constexpr int kRetroactiveDateKeyLine = 70;

// The date editor.
constexpr int kDateColumn = 10;
constexpr int kFullDate = 8;
// The lengths also tell the dates apart: EditDateField treats 8 characters as the retroactive date
// and any other length as the 5-character maturity start.
constexpr int kMonthYear = 5;
constexpr std::string_view kDaysPerMonthText = "312831303130313130313031";
constexpr char kSoftKeyLead = '|';
constexpr unsigned char kLeftScan = 'K';   // 75, the left arrow
constexpr unsigned char kRightScan = 'M';  // 77, the right arrow

bool IsReply(const Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

void Bind(Image& block, int prompt, int address) {
  block.SetInt("fieldAttr", {prompt, fa::boundAddress}, static_cast<std::int16_t>(address));
}
void Choices(Image& block, int prompt, int address) {
  block.SetInt("fieldAttr", {prompt, fa::choiceList}, static_cast<std::int16_t>(address));
}

void Ask(ClassEntryProgram& program, int prompt) {
  program.block().SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  program.ShowTitledPrompt();
}

// The prompt's maximum, column 2 of its field attributes, read signed.
int PromptMaximum(Image& block, int prompt) { return block.Int("fieldAttr", {prompt, fa::maximum}); }

// The commercial auto build keeps the switch as a text.
int ModificationSwitch(Image& block) {
  if (handover::IntTable s(block, "modificationFactorSwitch"); s.Present()) return *s;
  return platform::RoundToInteger(platform::Val(block.Text("modificationSwitchText")));
}

// Runs the fields of a sequence with the step rules: entered with the F1 code
// it starts at the last, F1 goes back one, any other reply forward.
template <typename Field>
void RunFields(Image& block, int count, Field field) {
  // The direction comes from replyText as the field leaves it. A field that asks nothing leaves
  // the earlier reply in force, so the walk passes through it the way it was going. The loop ends
  // before the first field or behind the last, and the enclosing machine reads the same reply to
  // go on in that direction.
  const std::string f1 = block.Text("replyCodeF1");
  int n = rating::FirstStep(count, block.Text("replyText"), f1);
  while (rating::StepInRange(n, count)) {
    field(n);
    n = rating::NextStep(n, block.Text("replyText"), f1);
  }
}

// p moved back over the separator in front of positions 3 and 6, or on over
// the one behind positions 1 and 4.
int Back(int p) { return p - ((p == 3 || p == 6) ? 2 : 1); }
// In an eight-character date the digits are at 0, 1, 3, 4, 6 and 7: 1 goes on to 3, and 7 to 8,
// which ends the entry. In a five-character one 4 goes to 6, also past the end. Going back, 3
// leads to 1 and 0 to -1.
int On(int p) { return p + ((p == 1 || p == 4) ? 2 : 1); }

}  // namespace

// Step n is at index n - 1 of its table. Step 1 stands for leaving: F1 at step 2, the first one
// that runs, lands there. A step that only computes keeps the reply, so F1 at step 5 runs step 4
// again and goes on back to the modification factors at step 3.
void PolicyStepMachine(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  using Step = void (*)(ClassEntryProgram&);
  static constexpr Step kEightSteps[] = {nullptr, EditPolicyOptions, EditModificationFactors,
                                         [](ClassEntryProgram& p) { RecomputeCombinedFactors(p.block(), p.rules()); },
                                         AskTransitionYear, EditCoverageForm, EditExclusionList, ChooseSublines};
  static constexpr Step kNineSteps[] = {nullptr, EditPolicyOptions, EditModificationFactors,
                                        [](ClassEntryProgram& p) { RecomputeCombinedFactors(p.block(), p.rules()); },
                                        AskTransitionYear, AskSurchargeApplies, EditCoverageForm, EditExclusionList,
                                        ChooseSublines};
  // The tables differ only by the surcharge question. The count has to match the table chosen, or
  // the last step would be missed or the index run past the end.
  const bool nine = program.rules().SurchargeQuestionEnabled;
  const Step* steps = nine ? kNineSteps : kEightSteps;
  const int count = nine ? 9 : 8;
  // The calling program may leave the F1 code here; the machine goes forward
  // into its first step whatever it left, and only the user's F1 goes back.
  block.SetText("replyText", {}, "");
  stepWords[step_word::policyStep] = 2;
  while (rating::StepWordInRange(block, step_word::policyStep, count)) {
    const int step = stepWords[step_word::policyStep];
    // LeaveBy must not come back here: index 0 holds nullptr, which the next line would call.
    if (step == 1) program.LeaveBy(&ClassEntryProgram::LeaveClassEntry);
    program.trap().Call([&program, steps, step] { steps[step - 1](program); });
    stepWords[step_word::policyStep] = rating::NextStepOrBack(block, step_word::policyStep);
  }
}

void EditPolicyOptions(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable policyWords(block, "policyWords");
  RunFields(block, 2, [&](int field) {
    if (field == 1) {
      if (ModificationSwitch(block) == 1 || block.Text("packageSubTexts", {1}).empty()) {
        policyWords[kPackageOption] = 1;
        return;
      }
      Bind(block, kPackageOptionPrompt, policyWords.Address(kPackageOption));
      Choices(block, kPackageOptionPrompt, TextTable(block, "packageSubTexts").Address(1));
      Ask(program, kPackageOptionPrompt);
      return;
    }
    block.SetText("titleText", {}, block.Text("substText", {kPackageTitle}));
    // The picker works on copies, so F1 leaves the stored group and code alone.
    block.SetInt("packageGroupWork", {}, policyWords[kPackageGroup]);
    block.SetInt("packageOptionWork", {}, policyWords[kPackageOption]);
    program.trap().Call([&] { PickPackageGroup(program); });
    if (!IsReply(block, "replyCodeF1")) {
      const int g = block.Int("packageGroupWork");
      policyWords[kPackageGroup] = static_cast<std::int16_t>(g);
      policyWords[kPackageCode] = static_cast<std::int16_t>(PackageCode(block.Text("packageGroupCodes", {g})));
    }
    // Runs after F1 too, from the stored group and option. The package factors come first because
    // the combination is made from items that include 0 and 9.
    program.trap().Call([&] { RecomputePackageFactors(block, program.rules()); });
    program.trap().Call([&] { RecomputeCombinedFactors(block, program.rules()); });
  });
}

// Reads the second and third characters: "A07" gives 7 and "A5" gives 5. The length test comes
// first because substr(1, 2) on an empty text throws.
int PackageCode(std::string_view code) {
  if (code.size() < 2) return 0;
  return platform::RoundToInteger(platform::Val(code.substr(1, 2)));
}

void PickPackageGroup(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable g(block, "packageGroupWork");
  const int o = block.Int("packageOptionWork");
  RealTable modificationFactors(block, "modificationFactors");
  RealTable packageFactorTable(block, "packageFactorTable");
  const bool notAsked = (ModificationSwitch(block) == 1 && block.Int("controlWords", {kLineOfBusinessWord}) > 1) ||
                        PromptMaximum(block, kPackageGroupPrompt) < 2;
  // With nothing to choose, group 1 is set and its factor replaces item 0, even a typed one.
  if (notAsked) {
    *g = 1;
    modificationFactors[0] = packageFactorTable(1, o).Get();
    return;
  }
  const int before = *g;
  Bind(block, kPackageGroupPrompt, g.Address());
  Ask(program, kPackageGroupPrompt);
  // A new group brings its own factor, while the same group keeps item 0: a typed -0.9 stays when
  // group 2 is confirmed and is replaced when 2 becomes 3.
  if (*g != before && *g > 0) modificationFactors[0] = packageFactorTable(*g, o).Get();
}

void AskTransitionYear(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable policyWords(block, "policyWords");
  if (PromptMaximum(block, kTransitionYearPrompt) < 2) {
    policyWords[kTransitionYear] = 1;
    return;
  }
  Bind(block, kTransitionYearPrompt, policyWords.Address(kTransitionYear));
  Choices(block, kTransitionYearPrompt, TextTable(block, "transitionYearNames").Address(0));
  Ask(program, kTransitionYearPrompt);
}

void AskSurchargeApplies(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable policyWords(block, "policyWords");
  // The status word is set only when the answer changes. No binding is made here, so prompt 148
  // must already point at word 40 for the answer to arrive.
  const int before = policyWords[kSurchargeApplies];
  Ask(program, kSurchargePrompt);
  if (policyWords[kSurchargeApplies] != before) {
    // 1 - 4 x NOT mode gives 5 for mode 0 and 1 for -1, and odd values for
    // any other mode; the status is 1 for -1 and 5 otherwise, as meant.
    policyWords[kPolicyStatusWord] = block.Int("returnPremiumMode") == -1 ? 1 : 5;
  }
}

void AskCoverageForm(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable policyWords(block, "policyWords");
  Bind(block, kCoverageFormPrompt, policyWords.Address(kCoverageForm));
  Choices(block, kCoverageFormPrompt, TextTable(block, "coverageFormNames").Address(1));
  // Where claims-made is not allowed, a form other than 1 is asked again. F1 gets out of the loop
  // whatever form the word holds.
  do {
    Ask(program, kCoverageFormPrompt);
  } while (!program.rules().ClaimsMadeFormAllowed && policyWords[kCoverageForm] != kOccurrenceForm &&
           !IsReply(block, "replyCodeF1"));
}

void EditCoverageForm(ClassEntryProgram& program) {
  Image& block = program.block();
  // Field 2 looks at the form as field 1 left it. With form 2 the dates run as a walk of their
  // own, which starts at its last field when entered with F1. With another form nothing is asked
  // and the reply carries on.
  RunFields(block, 2, [&](int field) {
    if (field == 1) {
      program.trap().Call([&] { AskCoverageForm(program); });
    } else if (block.Int("policyWords", {kCoverageForm}) == kClaimsMadeForm) {
      program.trap().Call([&] { ClaimsMadeDates(program); });
    }
  });
}

// AskMaturityStartDate calls the date editor itself, AskRetroactiveDate does not. The year comes
// last because it is derived from the stored start date; F1 from a later step passes through it to
// the start date.
void ClaimsMadeDates(ClassEntryProgram& program) {
  RunFields(program.block(), 3, [&](int field) {
    switch (field) {
      case 1:
        program.trap().Call([&] { AskRetroactiveDate(program); });
        program.trap().Call([&] { EditDateField(program); });
        break;
      case 2: program.trap().Call([&] { AskMaturityStartDate(program); }); break;
      default: program.trap().Call([&] { ComputeMaturityYear(program); }); break;
    }
  });
}

namespace {

// Nine blanks from column 1 put the text at column 10, where EditDateField prints it again. No new
// line follows, because the editor takes its row from the cursor.
void PrintDateUnderPrompt(ClassEntryProgram& program) {
  platform::Console& console = program.machine().console();
  console.Print(std::string(9, ' ') + program.block().Text("dateUnderEdit"));
}

}  // namespace

void AskRetroactiveDate(ClassEntryProgram& program) {
  Image& block = program.block();
  const std::string stored = block.Text("policyTexts", {kRetroactiveDate});
  // The editor tells the two dates apart by their length: a stored text of
  // another length would be edited, and stored, as the maturity start.
  const bool usable = platform::Val(stored) != 0 && stored.size() == kFullDate;
  block.SetText("dateUnderEdit", {}, usable ? stored : block.Text("policyDateText"));
  block.SetInt("F2Line", {}, kRetroactiveDateKeyLine);
  Ask(program, kRetroactiveDatePrompt);
  PrintDateUnderPrompt(program);
}

void AskMaturityStartDate(ClassEntryProgram& program) {
  Image& block = program.block();
  const std::string stored = block.Text("policyTexts", {kMaturityStartDate});
  if (platform::Val(stored) != 0 && stored.size() == kMonthYear) {
    block.SetText("dateUnderEdit", {}, stored);
  } else {
    const std::string policyDate = block.Text("policyDateText");
    // The first three characters (month and separator) and the last two (year) make five, the
    // length by which the editor knows this date.
    block.SetText("dateUnderEdit", {}, platform::Left(policyDate, 3) + platform::Right(policyDate, 2));
  }
  Ask(program, kMaturityStartPrompt);
  PrintDateUnderPrompt(program);
  program.trap().Call([&] { EditDateField(program); });
}

void ComputeMaturityYear(ClassEntryProgram& program) {
  Image& block = program.block();
  block.SetInt("policyWords", {kMaturityYear},
               static_cast<std::int16_t>(
                   rating::MaturityYear(block.Text("policyDateText"), block.Text("policyTexts", {kMaturityStartDate}))));
}

// Edits dateUnderEdit on the cursor's row and stores the result in the policy text its length
// selects. replyText is left with the last key, which the step walks read: F1 goes back and stores
// nothing, F2 on the full date stores an empty text, and a digit or Enter goes forward.
void EditDateField(ClassEntryProgram& program) {
  Image& block = program.block();
  platform::Console& console = program.machine().console();
  platform::Keyboard& keyboard = program.machine().keyboard();
  TextTable replyText(block, "replyText");
  IntTable row(block, "dateEditRow");
  IntTable p(block, "dateEditPosition");
  IntTable last(block, "dateEditLast");
  IntTable done(block, "dateEditDone");
  const std::string f1 = block.Text("replyCodeF1");
  const std::string f2 = block.Text("replyCodeF2");
  std::string text = block.Text("dateUnderEdit");
  *replyText = std::string();
  *row = static_cast<std::int16_t>(console.Row());
  *last = static_cast<std::int16_t>(text.size() == kFullDate ? kFullDate : kMonthYear);
  *done = 0;
  console.ShowCursor(true);
  console.Locate(*row, kDateColumn);
  console.Print(text);
  // The text is edited in place; a text shorter than its mask is padded so
  // that every position the cursor reaches holds a character.
  if (static_cast<int>(text.size()) < *last) text.resize(*last, ' ');
  // Each round starts at position 0 with what has been typed so far, and rounds repeat until the
  // month, and for a full date the day, passes the test below or F1 or F2 ends the edit.
  while (*done == 0) {
    *p = 0;
    while (*p >= 0 && *p < *last) {
      console.Locate(*row, kDateColumn + *p);
      std::string key = keyboard.WaitKey();
      *replyText = key;
      if (key.size() == 1 && key[0] != kSoftKeyLead) {
        char c = key[0];
        const bool enter = c == platform::key::kEnter;
        if (enter) {
          // Enter behind position 0 keeps the character there and steps on; at position 0 it
          // accepts the whole text by moving to the end.
          if (*p > 0) {
            c = text[*p];
          } else {
            *p = *last;
          }
        }
        // Other characters are ignored and leave the cursor where it is. The test against last
        // keeps the accepting Enter from writing behind the text.
        if ((!enter && c >= '0' && c <= '9') || (enter && *p != *last)) {
          console.Print(std::string(1, c));
          text[*p] = c;
          *p = static_cast<std::int16_t>(On(*p));
        }
        continue;
      }
      if (key[0] == kSoftKeyLead) {
        // A soft key arrives as the lead, a code character and an Enter. The Enter has to be taken
        // here, or the next read would treat it as one typed in the date.
        key += keyboard.WaitKey();
        keyboard.WaitKey();  // the Enter that ends a reply code
        *replyText = key;
        const char code = key.back();
        // Code 1 first steps back through the digits; only from position 0 does it reach -1 and
        // end the round.
        if (code == '1') *p = static_cast<std::int16_t>(Back(*p));
        // 9 lies past the end of the eight characters. In the month-year text code 2 moves
        // nothing.
        if (code == '2' && *last == kFullDate) *p = 9;
      }
      const unsigned char scan = static_cast<unsigned char>(key.back());
      if (key.size() == 2 && key[0] == '\0') {
        if (scan == kLeftScan) *p = static_cast<std::int16_t>(Back(*p));
        if (scan == kRightScan) *p = static_cast<std::int16_t>(On(*p));
      }
      // Only F1 may leave on the left; a left arrow at position 0 stays there.
      if (*p < 0 && (*replyText).Get() != f1) *p = 0;
    }
    *done = 0;
    const int month = platform::RoundToInteger(platform::Val(text.substr(0, 2)));
    // Every year reads in the century window, so none is refused.
    if (month > 0 && month < 13) {
      // Month 04 takes characters 6 and 7, "30", so day 30 passes and day 31 is refused. Comparing
      // as text works because both sides are two characters wide.
      const std::string_view days = kDaysPerMonthText.substr(2 * (month - 1), 2);
      if (*last != kFullDate || std::string_view(text).substr(3, 2) <= days) *done = 1;
    }
    // F1 ends the edit whatever the month and day are. The flag may reach 2 here, and any value
    // but 0 ends the loop.
    if ((*replyText).Get() == f1) *done = static_cast<std::int16_t>(*done + 1);
    if (*last == kFullDate && (*replyText).Get() == f2) *done = static_cast<std::int16_t>(*done + 1);
  }
  block.SetText("dateUnderEdit", {}, text);
  if ((*replyText).Get() != f1) {
    const std::string stored = (*replyText).Get() == f2 ? std::string() : text;
    block.SetText("policyTexts", {*last == kFullDate ? kRetroactiveDate : kMaturityStartDate}, stored);
  }
  console.ShowCursor(false);
}

}  // namespace glrate::class_entry
