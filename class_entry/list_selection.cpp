/*
 * Drives two console screens from values kept in the shared block. The pick loop turns each answer
 * into a picked item or a change of state and hands picks to the routine that listMode selects.
 * State and mask live in stepWords, so what a handler changes there counts in the next pass. The
 * code list reads entries one after another into a slot of the group, prints those that fit the
 * current level and ends with their count.
 */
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

// Status 0 passes only filter 0. The ranges of the other two filters meet at 6, so status 3 passes
// filter 1, status 7 passes filter 2, and status 6 passes either.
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

// One pass is one question. A reply without a number, F3 apart, counts the state down: from
// removing (2) to selecting (1), and from selecting to 0, which ends the loop.
void RunListSelection(ClassEntryProgram& program) {
  Image& block = program.block();
  IntTable stepWords(block, "stepWords");
  block.SetText("titleText", {}, block.Text("substText", {kListTitleRow}));
  stepWords[step_word::selectionState] = kSelecting;
  block.SetText("promptText", {kEmptyKeyLinePrompt}, "");
  while (stepWords[step_word::selectionState] != 0) {
    block.SetText("titleText", {}, block.Text("substText", {kListTitleRow}));
    // Removal needs marked items. F3 pressed with an empty mask sets state 2 below, and this puts
    // it back to 1 before the next question is shown; the same happens once the mask has become
    // empty during removal.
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
    // Val gives 0 for text that does not start with a number, so a key code and a typed 0 both
    // come here and run no handler.
    if (platform::Val(block.Text("replyText")) == 0) {
      if (IsReply(block, "replyCodeF3")) {
        stepWords[step_word::selectionState] = kRemoving;
      } else {
        stepWords[step_word::selectionState] = static_cast<std::int16_t>(stepWords[step_word::selectionState] - 1);
      }
      continue;
    }
    // With any other listMode the pick is dropped and the loop asks again in the same state.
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
  // F3 switches to removal, so it is offered only while selecting with something marked; otherwise
  // 30 blanks take its place on the line.
  if (mask == 0 || state == kRemoving) {
    line += std::string(30, ' ');
  } else {
    line += "    To \\1\\Q \\0Press \\1F3";
    block.SetInt("F3Line", {}, kEmptyKeyLinePrompt);
  }
  block.SetText("promptText", {kHelpLinePrompt}, line);
}

namespace {

// The members the code list reads for every entry, found once a list.
struct CodeListViews {
  explicit CodeListViews(Image& block)
      : stepWords(block, "stepWords"),
        entryWords(block, "entryWords"),
        entryRecordTable(block, "entryRecordTable"),
        entryReals(block, "entryReals"),
        entryTexts(block, "entryTexts"),
        statusTexts(block, "statusTexts"),
        screenColors(block, "screenColors"),
        entryIndex(block, "entryIndex") {}
  IntTable stepWords, entryWords, entryRecordTable;
  handover::RealTable entryReals;
  handover::TextTable entryTexts, statusTexts;
  IntTable screenColors, entryIndex;
};

// Works on the slot entryIndex points to and overwrites what it held. ListClassCodes sets the
// index and listedCount to 0 first; ListClassCode takes both as it finds them.
void ListEntry(ClassEntryProgram& program, CodeListViews& v, int e) {
  const int slot = *v.entryIndex;
  // ReadClassEntry takes no arguments, so the entry number has to be in the slot before the call.
  v.entryWords(slot, 0) = static_cast<std::int16_t>(e);
  program.storage().ReadClassEntry();
  const int level = v.stepWords[step_word::actionLevel];
  // The subline is looked up after the read because it is taken from the slot. At level 2 or 3
  // with selectedItem 4, an entry whose subline column holds 4 is printed and one with 5 is
  // skipped; at other levels both are printed.
  const bool shown = (level != kSublineLevel && level != kClassLevel) ||
                     v.entryWords(slot, kSublineColumn) == v.stepWords[step_word::selectedItem];
  if (shown) {
    platform::Console& console = program.machine().console();
    console.Color(v.screenColors[3]);
    console.Print("Code Number" + platform::NumberText(static_cast<float>(e)) + "  " +
                  platform::PrintedNumber(v.entryReals(slot, 0)));
    console.Color(v.screenColors[1]);
    console.Print("  Rev. " + v.entryTexts(slot, 3).Get() + "  " + v.statusTexts[v.entryWords(slot, 2)].Get());
    console.NewLine();
    console.Color(v.screenColors[0]);
    // The description is the entry's text 0, up to 255 characters; the
    // list gives it one line.
    const std::string description = v.entryTexts(slot, 0);
    if (description.find_first_not_of(' ') != std::string::npos) {
      console.Print(std::string_view(description).substr(0, kDescriptionWidth));
      console.NewLine();
    }
    console.NewLine();
    // Counts printed entries only, so the total agrees with what was on the screen.
    v.stepWords[step_word::listedCount] = static_cast<std::int16_t>(v.stepWords[step_word::listedCount] + 1);
  }
  program.steps().PauseIfKeyPressed(v.screenColors[2]);
}

}  // namespace

void ListClassCodes(ClassEntryProgram& program) {
  Image& block = program.block();
  CodeListViews v(block);
  v.stepWords[step_word::listedCount] = 0;
  *v.entryIndex = 0;
  v.stepWords[step_word::progressDisplay] = 0;
  block.SetInt("promptNumber", {}, kCodeListHeadingPrompt);
  program.ShowTitledPrompt();
  const int filter = v.stepWords[step_word::codeListFilter];
  const int entryCount = block.Int("policyWords", {kEntryCountWord});
  for (int e = 1; e <= entryCount; ++e) {
    // Entries without a record are passed over before any read. The filter takes the status from
    // the table, while ListEntry prints the one in the slot it has just read.
    if (v.entryRecordTable(e, kRecordColumn) != 0 && PassesFilter(filter, v.entryRecordTable(e, kStatusColumn))) {
      ListEntry(program, v, e);
    }
  }
  ShowCodeTotals(program);
}

void ListClassCode(ClassEntryProgram& program, int e) {
  CodeListViews v(program.block());
  ListEntry(program, v, e);
}

void ShowCodeTotals(ClassEntryProgram& program) {
  Image& block = program.block();
  const int listed = block.Int("stepWords", {step_word::listedCount});
  block.SetText("promptText", {kEmptyKeyLinePrompt},
                listed == 0 ? "No Codes Found" : "Total Codes" + platform::NumberText(static_cast<float>(listed)));
  block.SetInt("promptNumber", {}, kEmptyKeyLinePrompt);
  block.SetInt("extraLine", {}, kHoldLinePrompt);
  program.CallScreenDriver();
  // Prompt 72 was borrowed for the total; BuildKeyHelpLine uses it as an empty F3 line.
  block.SetText("promptText", {kEmptyKeyLinePrompt}, "");
}

}  // namespace glrate::class_entry
