#include "worksheet/worksheet_program.h"

#include <cstdio>
#include <optional>
#include <string>

#include "handover/layout.h"
#include "handover/program_block.h"
#include "handover/views.h"
#include "rating/error_screen.h"
#include "rating/exit_and_chain.h"
#include "rating/step_words.h"
#include "screen/screen_call_block.h"
#include "screen/screen_field.h"
#include "screen/screen_title.h"
#include "worksheet/worksheet_steps.h"
#include "worksheet/worksheet_words.h"

namespace glrate::worksheet {

namespace step_word = rating::step_word;

namespace {

constexpr int kCoverageNamesKind = 4;   // policyKind 4 and above show the coverage names
constexpr int kNoCoverageNamesRun = 3;  // runMode
constexpr int kInteractiveRun = 1;      // runMode 0 and 1 hand back
constexpr int kHandBackRow = 5;
constexpr int kWorkRow = 6;
constexpr int kLastSlot = 5;

}  // namespace

WorksheetProgram::WorksheetProgram(platform::Machine& machine, handover::Image& block,
                                   const rating::BuildRules& rules)
    : machine_(machine),
      block_(block),
      rules_(rules),
      trap_(machine.channels(),
            [this](const platform::RuntimeError& error) { return WorksheetErrorHandler(error); }),
      multipliers_(machine.channels(), platform::kMultiplierChannel),
      rating_(block, machine.channels(), rules),
      storage_(block, machine.channels(), rules, machine.console(), [this] { ShowScreenTitle(); }) {
  rating_.multipliers = &multipliers_;
  rating_.machine = &machine_;
  rating_.MultiplierNotFound = [this](int territory) {
    rating::ShowMultiplierNotFound(MultiplierScreen(), territory, rules_.MultiplierNotFoundTrailingBlank);
  };
  steps_.RecomputePremiums = [this] { RecomputePremiums(*this); };
  steps_.StartRateReview = [this] { StartRateReview(*this); };
  steps_.CoverageNamesScreen = [this] { CoverageNamesScreen(*this); };
  steps_.OutputMenu = [this] { OutputMenu(*this); };
  steps_.SaveResults = [this] { SaveResults(*this); };
  starts_.InPlace = [this](std::string_view program) { handover::StartInPlace(machine_, program, block_); };
  starts_.Fresh = [this](std::string_view program) { machine_.FreshStart(program); };
}

int WorksheetProgram::StartWorksheetProgram() {
  machine_.keyboard().ShowSoftKeyLine(false);
  return trap_.Run([this] {
    // The header read is a procedure of its own: a failed read is reported
    // and the run goes on, rating as the flag then says.
    trap_.Call([this] { CheckMultiplierFile(); });
    const std::int16_t groupSize = block_.Int("policyWords", {policy_word::groupSize});
    block_.SetInt("startGroupSize", {}, groupSize);
    // The group has six slots; a size the caller got wrong is refused before
    // any entry is read into slots that are not there.
    if (groupSize < 0 || groupSize > kLastSlot) platform::Raise(platform::err::kIllegalFunctionCall);
    BindReplyKeys();
    MainSequence();
  });
}

void WorksheetProgram::CheckMultiplierFile() {
  const std::optional<rating::MultiplierHeader> header = rating::CheckMultiplierHeader(
      multipliers_, machine_.channels(), platform::kMultiplierChannel, MultiplierScreen(), rules_.MultiplierLineName);
  if (!header) return;
  block_.SetInt("firstMultiplierRecord", {}, static_cast<std::int16_t>(header->firstRecord));
  block_.SetText("lcmEffectiveDateText", {}, header->effectiveDate);
  block_.SetInt("rateDevelopmentOption", {}, static_cast<std::int16_t>(header->rateDevelopmentOption));
}

void WorksheetProgram::BindReplyKeys() {
  platform::Keyboard& keyboard = machine_.keyboard();
  keyboard.SetSoftKey(1, block_.Text("replyCodeF1") + "\r");
  keyboard.SetSoftKey(2, block_.Text("replyCodeF2") + "\r");
  keyboard.SetSoftKey(3, block_.Text("replyCodeF3") + "\r");
}

void WorksheetProgram::MainSequence() {
  handover::IntTable stepWords(block_, "stepWords");
  handover::IntTable controlWords(block_, "controlWords");
  if (stepWords[step_word::recomputeFlag] != 0) {
    trap_.Call(steps_.RecomputePremiums);
    stepWords[step_word::recomputeFlag] = 0;
  }
  if (stepWords[step_word::rateReviewRequest] != 0) {
    trap_.Call(steps_.StartRateReview);
    stepWords[step_word::rateReviewRequest] = 0;
  }
  if (block_.Int("policyKind") >= kCoverageNamesKind && controlWords[control_word::runMode] != kNoCoverageNamesRun) {
    trap_.Call(steps_.CoverageNamesScreen);
  }
  if (stepWords[step_word::outputMenuFlag] != 0) trap_.Call(steps_.OutputMenu);
  trap_.Call(steps_.SaveResults);
  if (controlWords[control_word::runMode] > kInteractiveRun) LeaveBy(&WorksheetProgram::LeaveWorksheet);
  LeaveBy(&WorksheetProgram::ReturnToClassEntry);
}

void WorksheetProgram::LeaveBy(void (WorksheetProgram::*procedure)()) {
  trap_.Call([this, procedure] { (this->*procedure)(); });
  // Back here only when the next program could not be started and the trap
  // has reported it: nothing of the line can go on.
  throw platform::ProgramEnd{platform::kExitAfterError};
}

void WorksheetProgram::ReturnToClassEntry() {
  handover::IntTable stepWords(block_, "stepWords");
  const int line = block_.Int("controlWords", {control_word::lineOfBusiness});
  // A line's first visit, or a policy change left with F2, comes back to
  // the action loop at policy level rather than to the first-visit steps.
  // replyText is what the worksheet's own last prompt left.
  if (stepWords[step_word::actionLevel] == 0 &&
      (block_.Int("lineStatus", {0, line}) == 0 ||
       (block_.Text("replyText") == block_.Text("replyCodeF2") && stepWords[step_word::policyChangeWord] != 0))) {
    stepWords[step_word::actionLevel] = 1;
  }
  platform::Console& console = machine_.console();
  block_.SetInt("firstRow", {}, kHandBackRow);
  ShowScreenTitle();
  block_.SetInt("firstRow", {}, kWorkRow);
  console.Color(block_.Int("screenColors", {5}));
  console.Print(block_.Text("substText", {kHeadingRow}));
  console.Color(block_.Int("screenColors", {1}));
  stepWords[step_word::policyChangeWord] = 0;
  stepWords[step_word::recomputeFlag] = 0;
  stepWords[step_word::outputMenuFlag] = 0;
  stepWords[step_word::globalStepMask] = 0;
  for (int key = 1; key <= platform::Keyboard::kSoftKeys; ++key) machine_.keyboard().SetSoftKey(key, "");
  starts_.InPlace(block_.Text("fileNames", {kClassEntryProgram}));
}

void WorksheetProgram::LeaveWorksheet() {
  // The worksheet has no gesture that abandons the line: a reply its own
  // screens left (F1 or F2 at the coverage names) must not make the end of
  // the line skip the line's pending status.
  block_.SetText("replyText", {}, "");
  rating::ExitAndChainArguments args(block_);
  rating::ExitAndChainHooks hooks;
  hooks.ShowScreenTitle = [this] { ShowScreenTitle(); };
  hooks.ShowTitledPrompt = [this] {
    ShowScreenTitle();
    screen::ScreenCallBlock call(block_);
    screen::ScreenField(call, machine_);
  };
  hooks.FreshStart = starts_.Fresh;
  rating::ExitAndChain(args, machine_.console(), machine_.channels(), hooks);
}

platform::AfterError WorksheetProgram::WorksheetErrorHandler(const platform::RuntimeError& error) {
  return rating::ShowErrorScreen(error, "TKF Error code", block_, machine_.console(), machine_.keyboard(),
                                 [this] { ShowScreenTitle(); });
}

void WorksheetProgram::ShowScreenTitle() {
  screen::ScreenTitleBlock title(block_);
  screen::ScreenTitle(title, machine_.console());
}

rating::MultiplierScreen WorksheetProgram::MultiplierScreen() {
  return {block_, machine_.console(), machine_.keyboard(), [this] { ShowScreenTitle(); }};
}

int RunWorksheetBuild(const rating::BuildRules& rules) {
  const handover::Layout* layout = handover::Layout::ForBuild(rules.ProgramName);
  if (layout == nullptr) {
    std::fprintf(stderr, "%.*s: no hand-over layout for this build\n", static_cast<int>(rules.ProgramName.size()),
                 rules.ProgramName.data());
    return platform::kExitCannotRun;
  }
  std::optional<platform::Machine> machine;
  try {
    machine.emplace(rules.ProgramName, platform::HandOverNeed::kRequired);
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  handover::Image block = handover::TakeBlock(*machine, *layout, rules.ProgramName);
  WorksheetProgram program(*machine, block, rules);
  try {
    return program.StartWorksheetProgram();
  } catch (const platform::ProgramEnd& end) {
    machine->channels().CloseAll();
    return end.status;
  }
}

}  // namespace glrate::worksheet
