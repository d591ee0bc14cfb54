#include "class_entry/list_selection.h"

#include <string>

#include "class_entry/class_entry_storage.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_text.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;

constexpr int kListTitleRow = 33;  // substText: the list's title
constexpr int kHelpLinePrompt = 73;
constexpr int kNoneMarkedPrompt = 70;
constexpr int kMarkedPrompt = 71;
constexpr int kEmptyKeyLinePrompt = 72;
constexpr int kHoldLinePrompt = 67;
constexpr int kCodeListHeadingPrompt = 68;
constexpr int kDescriptionWidth = 70;
constexpr int kSublineLevel = 2;
constexpr int kClassLevel = 3;
constexpr int kSelecting = 1, kRemoving = 2;
constexpr int kExclusionList = 1, kSublineList = 2;
constexpr int kAnyStatus = 0, kStatusesInUse = 1, kRemovedStatuses = 2;
constexpr int kLastStatusInUse = 6, kFirstRemovedStatus = 6;

bool IsReply(const Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

bool PassesFilter(int filter, int status) {
  switch (filter) {
    case kAnyStatus:
      return true;
    case kStatusesInUse:
      return status >= 1 && status <= kLastStatusInUse;
    case kRemovedStatuses:
      return status >= kFirstRemovedStatus;
    default:
      return false;
  }
}

}  // namespace

void RunListSelection(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  block.SetText("titleText", {}, block.Text("substText", {kListTitleRow}));
  stepWords[step_word::selectionState] = kSelecting;
  block.SetText("promptText", {kEmptyKeyLinePrompt}, "");
  while (stepWords[step_word::selectionState] != 0) {
    block.SetText("titleText", {}, block.Text("substText", {kListTitleRow}));
    if (stepWords[step_word::selectionState] == kRemoving && stepWords[step_word::selectionMask] == 0) {
      stepWords[step_word::selectionState] = kSelecting;
    }
    BuildKeyHelpLine(program);
    block.SetInt("promptNumber", {}, stepWords[step_word::listPrompt]);
    block.SetInt("markMask", {}, stepWords[step_word::selectionMask]);
    program.machine().console().Locate(block.Int("firstRow"), 1);
    block.SetInt("F2Line", {}, kHelpLinePrompt);
    program.ShowTitledPrompt();
    // Lowered after every answer, also one that picked nothing: the
    // handlers and every later reader take it as the list leaves it.
    stepWords[step_word::selectedItem] = static_cast<std::int16_t>(stepWords[step_word::selectedItem] - 1);
    if (platform::Val(block.Text("replyText")) == 0) {
      if (IsReply(block, "replyCodeF3")) {
        stepWords[step_word::selectionState] = kRemoving;
      } else {
        stepWords[step_word::selectionState] = static_cast<std::int16_t>(stepWords[step_word::selectionState] - 1);
      }
      continue;
    }
    switch (stepWords[step_word::listMode]) {
      case kExclusionList:
        program.steps().ExclusionListChoice();
        break;
      case kSublineList:
        program.steps().SublineListChoice();
        break;
      default:
        break;
    }
  }
}

void BuildKeyHelpLine(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  const int state = stepWords[step_word::selectionState];
  const int mask = stepWords[step_word::selectionMask];
  std::string line = state == kRemoving ? "  \\5\\Q\\0 \\G    " : "  \\1\\S\\0 \\G    ";
  line += block.Text("promptText", {mask == 0 ? kNoneMarkedPrompt : kMarkedPrompt});
  if (mask == 0 || state == kRemoving) {
    line += std::string(30, ' ');
  } else {
    line += "    To \\1\\Q \\0Press \\1F3";
    block.SetInt("F3Line", {}, kEmptyKeyLinePrompt);
  }
  block.SetText("promptText", {kHelpLinePrompt}, line);
}

void ListClassCodes(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  IntTable entryRecordTable(block, "entryRecordTable");
  stepWords[step_word::listedCount] = 0;
  block.SetInt("entryIndex", {}, 0);
  stepWords[step_word::progressDisplay] = 0;
  block.SetInt("promptNumber", {}, kCodeListHeadingPrompt);
  program.ShowTitledPrompt();
  const int filter = stepWords[step_word::codeListFilter];
  const int entryCount = block.Int("policyWords", {kEntryCountWord});
  for (int e = 1; e <= entryCount; ++e) {
    if (entryRecordTable(e, kRecordColumn) != 0 && PassesFilter(filter, entryRecordTable(e, kStatusColumn))) {
      ListClassCode(program, e);
    }
  }
  ShowCodeTotals(program);
}

void ListClassCode(ClassEntryProgram& program, int e) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  IntTable entryWords(block, "entryWords");
  const int slot = block.Int("entryIndex");
  entryWords(slot, 0) = static_cast<std::int16_t>(e);
  program.storage().ReadClassEntry();
  const int level = stepWords[step_word::actionLevel];
  const bool shown = (level != kSublineLevel && level != kClassLevel) ||
                     entryWords(slot, kSublineColumn) == stepWords[step_word::selectedItem];
  if (shown) {
    platform::Console& console = program.machine().console();
    console.Color(block.Int("screenColors", {3}));
    console.Print("Code Number" + platform::NumberText(static_cast<float>(e)) + "  " +
                  platform::PrintedNumber(block.Real("entryReals", {slot, 0})));
    console.Color(block.Int("screenColors", {1}));
    console.Print("  Rev. " + block.Text("entryTexts", {slot, 3}) + "  " +
                  block.Text("statusTexts", {entryWords(slot, 2)}));
    console.NewLine();
    console.Color(block.Int("screenColors", {0}));
    // The description is the entry's text 0, up to 255 characters; the
    // list gives it one line.
    const std::string& description = block.Text("entryTexts", {slot, 0});
    if (!platform::RTrim(description).empty()) {
      console.Print(platform::Left(description, kDescriptionWidth));
      console.NewLine();
    }
    console.NewLine();
    stepWords[step_word::listedCount] = static_cast<std::int16_t>(stepWords[step_word::listedCount] + 1);
  }
  program.steps().PauseIfKeyPressed(block.Int("screenColors", {2}));
}

void ShowCodeTotals(ClassEntryProgram& program) {
  Image& block = program.block();
  const int listed = block.Int("stepWords", {step_word::listedCount});
  block.SetText("promptText", {kEmptyKeyLinePrompt},
                listed == 0 ? "No Codes Found" : "Total Codes" + platform::NumberText(static_cast<float>(listed)));
  block.SetInt("promptNumber", {}, kEmptyKeyLinePrompt);
  block.SetInt("extraLine", {}, kHoldLinePrompt);
  program.CallScreenDriver();
  block.SetText("promptText", {kEmptyKeyLinePrompt}, "");
}

}  // namespace glrate::class_entry
