// The printed worksheet: the output menu, the device it goes to, the paged
// body (policy block, exclusions, sublines, class entries with their rate
// development) and the totals block. Every block reserves its lines through
// PageBreak before it prints, so the pages break where the page words say.
#pragma once

#include <string>
#include <string_view>

#include "worksheet/worksheet_program.h"
#include "worksheet/worksheet_steps.h"
#include "worksheet/worksheet_storage.h"

namespace glrate::worksheet {

// OutputChoice.
inline constexpr int kScreenOutput = 1;
inline constexpr int kPrinterOutput = 2;
inline constexpr int kFileOutput = 3;
inline constexpr int kMemoChoice = 4;
inline constexpr int kCoverageNamesChoice = 5;

// controlWords: the device of the print, the lines left on the page and
// the page number.
inline constexpr int kOutputChoiceWord = 17;
inline constexpr int kLinesLeftWord = 18;
inline constexpr int kPageNumberWord = 19;

inline constexpr int kOutputChannel = 1;
inline constexpr int kMemoLength = 240;
inline constexpr int kPrintDescriptionLimit = 99;

// The print in progress: the block's page words and device texts, the
// channel and the screen. Every state it keeps lives in the block, so any
// routine of the print can make one.
class WorksheetOutput {
 public:
  // The storage is the pass's, for the entry listing; a print of one group
  // (the pass's own call) has none.
  explicit WorksheetOutput(RatingContext& ctx, WorksheetStorage* storage = nullptr);

  RatingContext& rating() { return ctx_; }
  WorksheetStorage* storage() { return storage_; }
  handover::Image& block() { return block_; }
  const rating::BuildRules& rules() const { return ctx_.rules; }
  platform::Channels& channels() { return ctx_.channels; }
  platform::Machine& machine() { return *ctx_.machine; }

  // blockLines := lines, blockExtraLines := extra (when given), PageBreak.
  void Reserve(int lines);
  void Reserve(int lines, int extra);
  void PageBreak();
  void Print(std::string_view text);
  void Line(std::string_view text = {});
  // Device text k of the set in use, without a line end.
  void Device(int k);
  void DeviceLine(int k) {
    Device(k);
    Line();
  }
  // The screen colour screenColors (k); nothing on the printer or in a file.
  void Colour(int k);
  bool ReturnPremiumMode() const { return block_.Int("returnPremiumMode") == -1; }
  int Section() const { return block_.Int("worksheetSection"); }

 private:
  RatingContext& ctx_;
  WorksheetStorage* storage_;
  handover::Image& block_;
};

// Part of the menu and the print.
void PrintWorksheet(WorksheetProgram& program);
void PrintWorksheetSections(WorksheetOutput& out);
void FinishOutput(WorksheetOutput& out);
void EnterMemo(WorksheetProgram& program);

// The body and its parts.
void PrintWorksheetBody(WorksheetOutput& out);
void PrintWorksheetHeader(WorksheetOutput& out);
void PrintExclusions(WorksheetOutput& out);
void PrintSublineBlock(WorksheetOutput& out);
void PrintLimitLines(WorksheetOutput& out, int s);
void PrintDeductibleLine(WorksheetOutput& out, int s);

// The class entries of the group in memory, slots 0..groupSize.
void PrintClassEntries(WorksheetOutput& out);
void PrintClassEntryLines(WorksheetOutput& out, int slot);
void PrintDescriptionLines(WorksheetOutput& out, int slot, int limit);
void PrintTransitionEligibility(WorksheetOutput& out, int slot);
void PrintEntryRating(WorksheetOutput& out, int slot);
void PrintRateDevelopment(WorksheetOutput& out, int slot, int column, bool specialSecond);
void BuildRateFormulaText(WorksheetOutput& out, int slot, int column);
void PrintFactorLines(WorksheetOutput& out, int slot);
// The rate development's two number forms: at least two decimals (A) or
// three (B), nine wide.
std::string RateDevelopmentValue(float value);
std::string RateDevelopmentMultiplier(float value);

// The totals block.
void PrintTotalsBlock(WorksheetOutput& out);
void PrintSublineTotals(WorksheetOutput& out);
void PrintSpecialCombinedMinimum(WorksheetOutput& out);
void PrintTotalPremium(WorksheetOutput& out);

// Filled where their screens and listings are written; they print nothing
// yet. ChooseWorksheetType leaves the reply as it found it.
void ChooseWorksheetType(WorksheetProgram& program);
void PrintModificationFactors(WorksheetOutput& out);
void PrintFactorTable(WorksheetOutput& out, int slot, int column, int lastRow);
void PrintCoverageNames(WorksheetOutput& out);
void PrintMemo(WorksheetOutput& out);

// The entries of every subline in entry order, group by group, as the
// rating pass walks them in print mode.
void ListClassEntries(WorksheetOutput& out);

}  // namespace glrate::worksheet
