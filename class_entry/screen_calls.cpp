// The screen-call wrappers of the class-entry program, its progress display,
// and the copying of one class entry between the group tables and the
// working set that the entry's step machines edit.
#include <string>

#include "class_entry/class_entry_program.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_text.h"
#include "rating/policy_words.h"
#include "rating/status_block.h"
#include "rating/working_set.h"
#include "screen/screen_call_block.h"
#include "screen/screen_field.h"
#include "screen/screen_title.h"

namespace glrate::class_entry {

namespace {

constexpr int kHeadingRow = 16;
using rating::kEntryGroupSizeWord;
namespace ww = rating::working_word;
namespace wr = rating::working_real;
constexpr int kMirroredWords = ww::mirroredCount;
constexpr int kMirroredTexts = rating::working_text::mirroredCount;
constexpr int kMirroredReals = wr::mirroredCount;
// Word 12 of an entry set to 1 keeps all its reals; otherwise only the
// class code and the exposure carry over.
constexpr int kKeepRealsWord = ww::transitionAnswer;

bool RealCarries(int item, bool keep_all) { return keep_all || item == wr::classCode || item == wr::exposure; }

// workingReals items that stand for FactorMatrix (slot, column, row).
struct MatrixItem {
  int item;
  int column;
  int row;
};
constexpr MatrixItem kMatrixItems[] = {
    {wr::baseRate, 0, 0}, {wr::entryMinimum, 1, 0}, {wr::exclusionRate, 0, 2}, {wr::secondSetCarry, 0, 7}};

}  // namespace

void ClassEntryProgram::CallScreenDriver() {
  screen::ScreenCallBlock call(block_);
  screen::ScreenField(call, machine_);
}

void ClassEntryProgram::ShowScreenTitle() {
  screen::ScreenTitleBlock title(block_);
  screen::ScreenTitle(title, machine_.console());
}

void ClassEntryProgram::ShowTitledPrompt() {
  ShowScreenTitle();
  CallScreenDriver();
}

void ClassEntryProgram::ShowTitleLinePrompt() {
  ShowScreenTitle();
  ShowTitleLine();
  CallScreenDriver();
}

void ClassEntryProgram::ShowTitleLine() {
  handover::IntTable workingWords(block_, "workingWords");
  handover::RealTable workingReals(block_, "workingReals");
  std::string t = "Code Number" + platform::NumberText(workingWords[ww::entryNumber]);
  const float classCode = workingReals[wr::classCode];
  if (classCode != 0) {
    t += platform::NumberText(classCode) + " " + block_.Text("entryCodeTexts", {workingWords[ww::codeTextIndex]});
  }
  if (workingWords[ww::locationNumber] != 0) t += " Location" + platform::NumberText(workingWords[ww::locationNumber]);
  block_.SetText("titleLineText", {}, t);
  platform::Console& console = machine_.console();
  console.Locate(4, 40 - static_cast<int>(t.size()) / 2);
  console.Color(block_.Int("screenColors", {2}));
  console.Print(t);
  console.NewLine();
  console.Color(block_.Int("screenColors", {0}));
  console.Locate(block_.Int("firstRow"), 1);
}

void ClassEntryProgram::ShowActionHeader() {
  rating::ShowActionHeader(block_, machine_.console(), [this] { ShowScreenTitle(); });
}

void ClassEntryProgram::ShowEntryStatus() { class_entry::ShowEntryStatus(block_, machine_.console()); }

// The title word is set before the header call and stays set even when the progress display is
// off. After the load entryIndex is 0, so a following LoadWorkingEntry takes slot 0.
void ClassEntryProgram::LoadEntryGroup() {
  handover::IntTable stepWords(block_, "stepWords");
  stepWords[step_word::progressTitle] = kReadTitle;
  ShowActionHeader();
  storage_.LoadEntryGroup();
  block_.SetInt("entryIndex", {}, 0);
}

namespace {

// The slot tables and the working set that the two copies move between.
struct WorkingSetTables {
  explicit WorkingSetTables(handover::Image& block)
      : entryWords(block, "entryWords"),
        entryRecordTable(block, "entryRecordTable"),
        workingWords(block, "workingWords"),
        entryTexts(block, "entryTexts"),
        workingTexts(block, "workingTexts"),
        entryReals(block, "entryReals"),
        workingReals(block, "workingReals"),
        FactorMatrix(block, "FactorMatrix") {}
  // The structured bindings in both copies name these members by position. A change of order here
  // must be made there as well: two swapped tables of one type would still compile and copy the
  // wrong data.
  handover::IntTable entryWords, entryRecordTable, workingWords;
  handover::TextTable entryTexts, workingTexts;
  handover::RealTable entryReals, workingReals, FactorMatrix;
};

}  // namespace

void ClassEntryProgram::LoadWorkingEntry() {
  const int slot = block_.Int("entryIndex");
  if (slot < 0 || slot > block_.Int("policyWords", {kEntryGroupSizeWord})) return;
  WorkingSetTables t(block_);
  auto& [entryWords, entryRecordTable, workingWords, entryTexts, workingTexts, entryReals, workingReals,
         FactorMatrix] = t;
  const int e = entryWords(slot, 0);
  // The excess of a split special class is the entry's own: taken from its
  // second column set at every load, never left over from another entry.
  const bool split = block_.Int("sublineIndex") == 2 &&
                     (rules_.SecondColumnResetAlways || block_.Int("secondColumnFlag") != 0);
  if (handover::RealTable excessExposure(block_, "excessExposure"); excessExposure.Present()) {
    *excessExposure = split && entryRecordTable(e, 2) != 0 ? FactorMatrix(slot, 2, 12).Get() : 0.0f;
  }
  if (entryRecordTable(e, 2) == 0) {
    // A slot without a work file record has nothing to copy yet; only the
    // words that tie the working set to this entry are set.
    workingWords[ww::entryNumber] = e;
    workingWords[ww::recordStatus] = 0;
    workingWords[ww::answeredBits] = 0;
    workingWords[ww::ratingStepMask] = 0;
    return;
  }
  entryWords(slot, 2) = entryRecordTable(e, 2).Get();
  for (int i = 0; i < kMirroredWords; ++i) workingWords[i] = entryWords(slot, i).Get();
  for (int i = 0; i < kMirroredTexts; ++i) workingTexts[i] = entryTexts(slot, i).Get();
  const bool keep = entryWords(slot, kKeepRealsWord) == 1;
  for (int i = 0; i < kMirroredReals; ++i) workingReals[i] = RealCarries(i, keep) ? entryReals(slot, i).Get() : 0.0f;
  for (const MatrixItem& m : kMatrixItems) workingReals[m.item] = FactorMatrix(slot, m.column, m.row).Get();
}

void ClassEntryProgram::StoreWorkingEntry() {
  // No group-size guard here, unlike the load: a store skipped in silence
  // would lose the entry's answers. A slot outside the tables is error 9.
  const int slot = block_.Int("entryIndex");
  WorkingSetTables t(block_);
  auto& [entryWords, entryRecordTable, workingWords, entryTexts, workingTexts, entryReals, workingReals,
         FactorMatrix] = t;
  for (int i = 0; i < kMirroredWords; ++i) entryWords(slot, i) = workingWords[i].Get();
  entryRecordTable(entryWords(slot, 0), 2) = entryWords(slot, 2).Get();
  for (int i = 0; i < kMirroredTexts; ++i) entryTexts(slot, i) = workingTexts[i].Get();
  const bool keep = entryWords(slot, kKeepRealsWord) == 1;
  for (int i = 0; i < kMirroredReals; ++i) entryReals(slot, i) = RealCarries(i, keep) ? workingReals[i].Get() : 0.0f;
  for (const MatrixItem& m : kMatrixItems) FactorMatrix(slot, m.column, m.row) = workingReals[m.item].Get();
}

}  // namespace glrate::class_entry
