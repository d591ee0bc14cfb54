#include "class_entry/entry_options.h"

#include <string>
#include <utility>

#include "class_entry/class_selection.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_math.h"
#include "platform/basic_text.h"
#include "platform/runtime_error.h"
#include "rating/bits.h"
#include "rating/class_rates.h"
#include "rating/steps.h"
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

constexpr int kChooseTable = 4;     // a limit table word: the rater chooses
constexpr int kProtectiveTable = 2;  // the table subline 2 takes
constexpr int kLowestTable = 1;
constexpr int kHighestTable = 3;
constexpr int kYes = 1;
constexpr int kNo = 2;
constexpr int kTransitionBySourceTwoBit = 0;  // classBits bit 0
constexpr int kDirectClassCodeModeWord = 0;   // optionWords (0)

// Territory table columns.
constexpr int kCodeColumn = 0;
constexpr int kNameColumn1 = 1;
constexpr int kNameColumn2 = 2;
constexpr int kSecondListColumn = 15;  // territoryPositions of the list's second column
constexpr int kOneLineAbove = 13;      // more territories than this: one line each
constexpr int kNoEmptyNameAbove = 10;  // more than this: an empty second name takes no line
constexpr char kLineBreak = '\r';

// The bounds of the old exposure: 1 to the single nearest 9,000,000,000.
constexpr float kLowestOldExposure = 1.0f;
constexpr float kHighestOldExposure = 8999999488.0f;

// The class-code ranges that take the LA build's adjusted payroll question:
// manufacturing on premises/operations, contracting on products.
constexpr float kManufacturingLow = 50000.0f, kManufacturingHigh = 59999.0f;
constexpr float kContractingLow = 90000.0f, kContractingHigh = 99999.0f;

bool IsReply(const Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

int OwnTableItem(int s) { return s == 1 ? ww::productsLimitTable : ww::premisesLimitTable; }
int TablePrompt(int s) { return s == 1 ? kProductsLimitTablePrompt : kPremisesLimitTablePrompt; }

bool NamesATable(int word) { return word >= kLowestTable && word <= kHighestTable; }

bool InDirectMode(const Image& block) { return block.Int("optionWords", {kDirectClassCodeModeWord}) == 1; }

void Bind(Image& block, int prompt, int address) {
  block.SetInt("fieldAttr", {prompt, fa::boundAddress}, static_cast<std::int16_t>(address));
}

// The territory's place in the list: a place past the table's 30 is the
// list's end word.
std::int16_t Place(IntTable& territoryPositions, int p) {
  return territoryPositions[p < kTerritoryPlaces ? p : kTerritoryPlaces].Get();
}

}  // namespace

void AskClassOption(ClassEntryProgram& program) {
  Image& block = program.block();
  const rating::BuildRules& rules = program.rules();
  IntTable workingWords(block, "workingWords");
  const int s = block.Int("sublineIndex");
  const int premises = workingWords[ww::premisesLimitTable];
  const int products = workingWords[ww::productsLimitTable];
  bool ask = workingWords[ww::rateLookupStatus] == 2 || (s == 1 && products == kChooseTable) ||
             (s != 1 && premises == kChooseTable);
  if (rules.ClassOptionAskedInDirectMode && InDirectMode(block)) ask = true;
  if (rules.ClassOptionEitherSubline && (premises == kChooseTable || products == kChooseTable)) ask = true;
  // A class offered on premises/operations or products whose own table word
  // names no table would leave its minimum premium and limits without a row:
  // the rater gives the table. The other subline's word is not looked at (0
  // there only means the class is not written on it).
  if ((s == 0 || s == 1) && !NamesATable(workingWords[OwnTableItem(s)])) ask = true;
  if (ask) {
    block.SetInt("promptNumber", {}, static_cast<std::int16_t>(TablePrompt(s)));
    program.ShowTitleLinePrompt();
    return;
  }
  if (s == 2) workingWords[ww::premisesLimitTable] = kProtectiveTable;
}

void AskClassOptionBound(ClassEntryProgram& program) {
  Image& block = program.block();
  const int s = block.Int("sublineIndex");
  const int prompt = TablePrompt(s);
  Bind(block, prompt, IntTable(block, "workingWords").Address(OwnTableItem(s)));
  block.SetInt("promptNumber", {}, static_cast<std::int16_t>(prompt));
  program.ShowTitleLinePrompt();
}

void BuildTerritoryList(Image& block, int s) {
  IntTable territoryFirst(block, "territoryFirst");
  IntTable territoryCount(block, "territoryCount");
  IntTable territoryPositions(block, "territoryPositions");
  IntTable amountList(block, "amountList");
  TextTable territoryTable(block, "territoryTable");
  TextTable fieldStrings(block, "fieldStrings");
  const int first = territoryFirst[s];
  const int count = territoryCount[s];
  // A subline without territories would offer an empty list and take
  // another subline's row; more than the list holds would write past it.
  if (count < 1) platform::Raise(platform::err::kIllegalFunctionCall);
  if (count > kMostTerritories || first < 0) platform::Raise(platform::err::kSubscriptOutOfRange);
  int j = 0;
  int p = 0;
  for (int row = first; row < first + count; ++row) {
    amountList[j] = Place(territoryPositions, p);
    const std::string code = territoryTable(row, kCodeColumn);
    std::string text;
    if (count > kOneLineAbove) {
      text = code + " " + territoryTable(row, kNameColumn1).Get();
      p += 1;
    } else {
      text = "Territory Code " + code + kLineBreak + territoryTable(row, kNameColumn1).Get();
      p += 2;
    }
    const std::string name2 = territoryTable(row, kNameColumn2);
    if (!(count > kNoEmptyNameAbove && name2.empty())) {
      text += kLineBreak + name2;
      p += 1;
    }
    fieldStrings[j] = text;
    if (amountList[j] > Place(territoryPositions, p)) p = kSecondListColumn;
    ++j;
  }
  amountList[j] = Place(territoryPositions, p);
}

void ChooseTerritory(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable workingWords(block, "workingWords");
  const int s = block.Int("sublineIndex");
  const int first = block.Int("territoryFirst", {s});
  const int count = block.Int("territoryCount", {s});
  if (count == 1) {
    workingWords[ww::territoryChoice] = 1;
  } else {
    BuildTerritoryList(block, s);
    IntTable fieldAttr(block, "fieldAttr");
    fieldAttr(kTerritoryPrompt, fa::boundAddress) = workingWords.Address(ww::territoryChoice);
    fieldAttr(kTerritoryPrompt, fa::choiceList) = TextTable(block, "fieldStrings").Address(0);
    fieldAttr(kTerritoryPrompt, fa::maximum) = count;
    fieldAttr(kTerritoryPrompt, fa::positionTable) = IntTable(block, "amountList").Address(0);
    // A choice left from another subline's entry (a companion takes its
    // premises entry's) may name none of this subline's territories; the
    // screen shows it as none, and only a territory of the list is taken.
    do {
      block.SetInt("promptNumber", {}, kTerritoryPrompt);
      program.ShowTitleLinePrompt();
    } while (!IsReply(block, "replyCodeF1") &&
             (workingWords[ww::territoryChoice] < 1 || workingWords[ww::territoryChoice] > count));
  }
  if (IsReply(block, "replyCodeF1")) return;
  const int row = first + workingWords[ww::territoryChoice] - 1;
  TextTable territoryTable(block, "territoryTable");
  workingWords[ww::territoryNumber] = platform::RoundToInteger(platform::Val(territoryTable(row, kCodeColumn).View()));
  block.SetText("workingTexts", {wt::territoryName},
                territoryTable(row, kNameColumn1).Get() + " " + territoryTable(row, kNameColumn2).Get());
}

namespace {

// The LA build's third step: the adjusted payroll flag of a manufacturing
// class on premises/operations or a contracting class on products that has
// a transition exposure.
void AskAdjustedPayroll(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable workingWords(block, "workingWords");
  const float code = block.Real("workingReals", {wr::classCode});
  const int s = block.Int("sublineIndex");
  const bool asked = workingWords[ww::transitionAnswer] == kYes &&
                     ((code >= kManufacturingLow && code <= kManufacturingHigh && s == 0) ||
                      (code >= kContractingLow && code <= kContractingHigh && s == 1));
  if (!asked) {
    workingWords[ww::adjustedPayrollFlag] = kNo;
    return;
  }
  block.SetInt("promptNumber", {}, kAdjustedPayrollPrompt);
  program.ShowTitleLinePrompt();
}

// The question itself: prompt 123, then the old exposure when the answer is
// yes (and the adjusted payroll in the LA build), walked with F1 back.
void AskTransitionExposure(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  RealTable workingReals(block, "workingReals");
  const int count = program.rules().AdjustedPayrollQuestionEnabled ? 3 : 2;
  const std::string f1 = block.Text("replyCodeF1");
  stepWords[step_word::transitionStep] = rating::FirstStep(count, block.Text("replyText"), f1);
  while (rating::StepInRange(stepWords[step_word::transitionStep], count)) {
    switch (stepWords[step_word::transitionStep]) {
      case 1:
        block.SetInt("promptNumber", {}, kTransitionPrompt);
        program.ShowTitleLinePrompt();
        break;
      case 2:
        if (block.Int("workingWords", {ww::transitionAnswer}) == kYes) {
          block.SetReal("lowerBound", {}, kLowestOldExposure);
          block.SetReal("upperBound", {}, kHighestOldExposure);
          block.SetInt("promptNumber", {}, kOldExposurePrompt);
          program.ShowTitleLinePrompt();
        } else {
          workingReals[wr::oldExposure] = 0;
          workingReals[wr::transitionCleared] = 0;
        }
        break;
      case 3:
        AskAdjustedPayroll(program);
        break;
      default:
        break;
    }
    stepWords[step_word::transitionStep] =
        rating::NextStep(stepWords[step_word::transitionStep], block.Text("replyText"), f1);
  }
}

// The direct class-code mode's probe of the rate source that would give the
// ratios: the entry's status and minimum mark stay as they were.
bool ProbeFindsRatios(ClassEntryProgram& program, int source) {
  Image& block = program.block();
  IntTable workingWords(block, "workingWords");
  IntTable probeStatus(block, "probeStatus");
  IntTable rateProbeOnly(block, "rateProbeOnly");
  block.SetInt("rateSource", {}, static_cast<std::int16_t>(source));
  const std::int16_t minimumStatus = workingWords[ww::minimumStatus];
  std::int16_t held = workingWords[ww::rateLookupStatus];
  workingWords[ww::rateLookupStatus] = (*probeStatus).Get();
  *probeStatus = held;
  *rateProbeOnly = 1;
  rating::ReadClassRates(block, program.machine().channels(), program.rules());
  *rateProbeOnly = 0;
  held = workingWords[ww::rateLookupStatus];
  workingWords[ww::rateLookupStatus] = (*probeStatus).Get();
  *probeStatus = held;
  workingWords[ww::minimumStatus] = minimumStatus;
  return *probeStatus == 1;
}

}  // namespace

void ChooseRateSource(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable workingWords(block, "workingWords");
  IntTable entryWords(block, "entryWords");
  RealTable workingReals(block, "workingReals");
  const int slot = block.Int("entryIndex");
  const int s = block.Int("sublineIndex");
  entryWords(slot, ww::classWord19) = workingWords[ww::classWord19].Get();
  entryWords(slot, ww::classWord26) = workingWords[ww::classWord26].Get();

  bool asked = false;
  if (workingWords[ww::exposureFlag] == 2 && s != 2) {
    const int word19 = workingWords[ww::classWord19];
    const bool bySourceTwo = rating::TestBit(workingWords[ww::classBits], kTransitionBySourceTwoBit) != 0;
    if (DirectClassCodeMode(block, program.rules())) {
      const int source = entryWords(slot, ww::classWord19) != 0 ? rating::kSourceRatiosByYear
                                                                  : rating::kSourceRatiosByColumn;
      asked = ProbeFindsRatios(program, source);
    } else {
      if (word19 != 0 || bySourceTwo) {
        block.SetInt("rateSource", {}, rating::kSourceRatiosByYear);
        if (((word19 == 1 || word19 == 3) && s == 0) || ((word19 == 2 || word19 == 3) && s == 1)) {
          asked = true;
        } else if (s == 0 && word19 == 0 && bySourceTwo) {
          block.SetInt("rateSource", {}, rating::kSourceRatiosByColumn);
          asked = true;
        }
      }
      if (!asked && program.rules().AdjustedPayrollQuestionEnabled) workingReals[wr::adjustedPayroll] = 0;
    }
  }
  if (asked) {
    AskTransitionExposure(program);
    return;
  }
  workingWords[ww::transitionAnswer] = kNo;
  workingReals[wr::oldExposure] = 0;
  workingReals[wr::transitionCleared] = 0;
}

}  // namespace glrate::class_entry
