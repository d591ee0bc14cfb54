/*
 * Runs one subline's class entries page by page: it fills the group slots with entry numbers, lets
 * the rater answer each slot, saves the page and moves on until F2 or a step back past the first
 * page. The control words live in the shared block: entryIndex is the slot being edited,
 * partnerSlot the other half of a premises and companion pair, and replyText steers the loops
 * through the F1 and F2 codes. An entry is loaded into the working set, edited, compared with the
 * answers kept when its page was set up, and stored. Slot contents must be saved before the next
 * page is set up, because that step clears the group.
 */
#include "class_entry/entry_walk.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "class_entry/class_entry_storage.h"
#include "class_entry/class_selection.h"
#include "class_entry/entry_fields.h"
#include "class_entry/entry_options.h"
#include "class_entry/step_words.h"
#include "handover/views.h"
#include "platform/basic_text.h"
#include "platform/runtime_error.h"
#include "rating/bits.h"
#include "rating/policy_words.h"
#include "rating/steps.h"
#include "rating/table_helpers.h"
#include "rating/working_set.h"

namespace glrate::class_entry {

namespace {

using handover::Image;
using handover::IntTable;
using handover::RealTable;
using handover::TextTable;
namespace ww = rating::working_word;
namespace wr = rating::working_real;
namespace wt = rating::working_text;

using rating::kActiveEntryCountWord;
constexpr int kSublineEntryCountColumn = 3;  // sublineResultWords (s, 3)
constexpr int kGroupSlots = 6;
constexpr int kSublines = 3;
constexpr int kDateLength = 6;  // the change date: the last characters of fileNames (0)
constexpr int kFullTermPolicy = 3;
constexpr std::int16_t kNoReturnPremium = -1;
constexpr std::int16_t kAllSteps = -1;
// A stored entry with status 3 or 4 becomes 5 when it is answered differently; CommitWorkingEntry
// makes that change.
constexpr std::int16_t kCarried = 3, kCarriedUnchanged = 4, kChanged = 5;
constexpr int kCompanionSubline = 1;
// Must equal the highest case in CompanionEntrySequence, since the step loop uses it as its upper
// end.
constexpr int kCompanionSteps = 8;
// The transition answer doubles as the switch for keeping the reals: 1 means the old exposure and
// the ratios are kept with the entry.
constexpr int kKeepRealsWord = ww::transitionAnswer;

// The answer words of an entry compared when it is committed again.
constexpr int kAnswerWords[] = {ww::entrySubline,     ww::locationNumber,     ww::territoryChoice,
                                ww::territoryNumber,  ww::exposureUnit,       ww::exposureFlag,
                                ww::transitionAnswer, ww::exclusionAnswer,    ww::premiumBaseKind,
                                ww::premisesLimitTable, ww::productsLimitTable, ww::adjustedPayrollFlag,
                                ww::companionAnswer};

bool IsReply(const Image& block, const char* code) { return block.Text("replyText") == block.Text(code); }

// A rate the rater typed is kept negative; a computed one follows from the
// answers compared beside it (and the worksheet may have rated it since), so
// only a typed rate counts as an answer.
float Typed(float rate) { return rate < 0 ? rate : 0.0f; }

std::int16_t Word(int value) { return static_cast<std::int16_t>(value); }

// 1 + |NOT returnPremiumMode|: 2 for an entry or subline of a policy with
// return premium, 1 without. The mode is a truth value; any other value
// would give a status no program knows.
std::int16_t NewStatus(const Image& block) {
  const int mode = block.Int("returnPremiumMode");
  if (mode != 0 && mode != kNoReturnPremium) platform::Raise(platform::err::kIllegalFunctionCall);
  // The complement maps the two truth values: mode -1 gives ~(-1) = 0 and status 1, mode 0 gives
  // ~0 = -1 and status 2. Neither result is 0, which CommitWorkingEntry and EndOfWalk read as no
  // status yet.
  return Word(1 + std::abs(~mode));
}

std::string ChangeDate(const Image& block) { return platform::Right(block.Text("fileNames", {0}), kDateLength); }

// The table is full: the rater is told so and the walk ends with what was
// entered until now.
void ShowTableFull(ClassEntryProgram& program) {
  platform::Console& console = program.machine().console();
  console.Locate(kMessageRow, 1);
  console.Print(kEntryTableFullMessage);
  program.machine().keyboard().WaitKey();
}

}  // namespace

// The walker lives for one call, so the kept page answers do not outlast the walk of this subline.
void SublineClassEntries(ClassEntryProgram& program) {
  EntryWalk walk(program);
  walk.SublineClassEntries();
}

EntryWalk::EntryWalk(ClassEntryProgram& program) : program_(program) {}

// The number a slot would get if its entry were stored; nothing is reserved. With a capacity of
// 100, 99 is still given and 100 becomes 0, the mark of a slot without a number.
std::int16_t EntryWalk::ProvisionalNumber(int number) const {
  return number <= program_.rules().ClassEntryCapacity - 1 ? Word(number) : 0;
}

void EntryWalk::ClearSuffixes() {
  Image& block = program_.block();
  TextTable entryTexts2(block, "entryTexts2");
  // The group size is the highest slot index, not a count, hence the inclusive loop bound here and
  // in the other loops over the group.
  const int groupSize = block.Int("policyWords", {kEntryGroupSizeWord});
  for (int k = 0; k <= groupSize; ++k) {
    entryTexts2(k, 0) = std::string();
    entryTexts2(k, 1) = std::string();
  }
}

// The answers as they stand in the group slot. It must fill the same members in the same form as
// WorkingAnswers, because CommitWorkingEntry compares the two results; a member treated
// differently in one of them would make an untouched entry look changed.
EntryWalk::Answers EntryWalk::SlotAnswers(int slot) {
  Image& block = program_.block();
  IntTable entryWords(block, "entryWords");
  RealTable entryReals(block, "entryReals");
  RealTable FactorMatrix(block, "FactorMatrix");
  Answers a;
  a.classCode = entryReals(slot, wr::classCode);
  a.oldExposure = entryReals(slot, wr::oldExposure);
  a.exposure = entryReals(slot, wr::exposure);
  a.minimumRatio = entryReals(slot, wr::minimumRatio);
  a.maximumRatio = entryReals(slot, wr::maximumRatio);
  a.baseRate = Typed(FactorMatrix(slot, 0, 0));
  a.entryMinimum = Typed(FactorMatrix(slot, 1, 0));
  // Taken whole, without the sign test used for the base rate and the minimum, so any difference
  // in it counts as a changed answer.
  a.exclusionRate = FactorMatrix(slot, 0, 2);
  a.excess = FactorMatrix(slot, 2, 12);
  for (std::size_t i = 0; i < a.words.size(); ++i) a.words[i] = entryWords(slot, kAnswerWords[i]);
  // Texts as the records keep them, padded to their fields: only the words
  // count, so an entry read back and answered alike is not changed.
  a.description = platform::RTrim(block.Text("entryTexts", {slot, wt::description}));
  a.territoryName = platform::RTrim(block.Text("entryTexts", {slot, wt::territoryName}));
  a.letter = platform::RTrim(block.Text("entryTexts", {slot, wt::premiumBaseLetter}));
  a.suffix = platform::RTrim(block.Text("entryTexts2", {slot, 1}));
  return a;
}

// The same answers taken from the working set, in the form they will have once stored. The slot is
// needed for the two values that are read from the group rather than from the working set.
EntryWalk::Answers EntryWalk::WorkingAnswers(int slot) {
  Image& block = program_.block();
  IntTable workingWords(block, "workingWords");
  RealTable workingReals(block, "workingReals");
  // The reals as the store keeps them: only the class code and the exposure
  // unless the entry keeps all its reals.
  const bool keep = workingWords[kKeepRealsWord] == 1;
  Answers a;
  a.classCode = workingReals[wr::classCode];
  a.oldExposure = keep ? workingReals[wr::oldExposure].Get() : 0.0f;
  a.exposure = workingReals[wr::exposure];
  a.minimumRatio = keep ? workingReals[wr::minimumRatio].Get() : 0.0f;
  a.maximumRatio = keep ? workingReals[wr::maximumRatio].Get() : 0.0f;
  a.baseRate = Typed(workingReals[wr::baseRate]);
  a.entryMinimum = Typed(workingReals[wr::entryMinimum]);
  a.exclusionRate = workingReals[wr::exclusionRate];
  // The excess and, below, the suffix are read from the slot itself. A change to them still shows,
  // because the other side of the comparison is a copy made before the walk of the page.
  a.excess = block.Real("FactorMatrix", {slot, 2, 12});
  for (std::size_t i = 0; i < a.words.size(); ++i) a.words[i] = workingWords[kAnswerWords[i]];
  a.description = platform::RTrim(block.Text("workingTexts", {wt::description}));
  a.territoryName = platform::RTrim(block.Text("workingTexts", {wt::territoryName}));
  a.letter = platform::RTrim(block.Text("workingTexts", {wt::premiumBaseLetter}));
  a.suffix = platform::RTrim(block.Text("entryTexts2", {slot, 1}));
  return a;
}

// Copies the page's answers after loading and before any editing. The copy is not renewed at a
// commit, so an entry committed twice on one page is compared both times with its state at page
// set-up.
void EntryWalk::KeepPageAnswers() {
  const int groupSize = program_.block().Int("policyWords", {kEntryGroupSizeWord});
  for (int k = 0; k <= groupSize && k < kGroupSlots; ++k) loaded_[k] = SlotAnswers(k);
}

void EntryWalk::SublineClassEntries() {
  Image& block = program_.block();
  const int s = block.Int("sublineIndex");
  const int groupSize = block.Int("policyWords", {kEntryGroupSizeWord});
  // The group has six slots; on premises/operations a page needs a slot for
  // an entry and one for its companion.
  if (s < 0 || s >= kSublines || groupSize < 0 || groupSize >= kGroupSlots) {
    platform::Raise(platform::err::kSubscriptOutOfRange);
  }
  // With a group size of 0 the page's last slot would be (0 + 1) / 2 - 1 = -1, and no entry could
  // be walked.
  if (s == 0 && groupSize < 1) platform::Raise(platform::err::kIllegalFunctionCall);

  IntTable workingWords(block, "workingWords");
  TextTable workingTexts(block, "workingTexts");
  RealTable workingReals(block, "workingReals");
  rating::ClearEntryWork(workingWords, workingTexts, workingReals);
  program_.storage().ClearEntryGroup();
  ClearSuffixes();
  block.SetText("searchKey", {}, "");

  // pageStart counts slots from 1 across pages and pageLastSlot is the last entry slot within a
  // page. With a group size of 5, a premises page has entries in slots 0 to 2 and companions in 3
  // to 5, while another subline uses 0 to 5 for entries.
  IntTable pageStart(block, "pageStart");
  IntTable pageLastSlot(block, "pageLastSlot");
  *pageStart = 1;
  // A premises/operations page holds as many entries as companions, so that
  // every companion slot lies inside the group, whatever its size.
  *pageLastSlot = Word(s == 0 ? (groupSize + 1) / 2 - 1 : groupSize);
  IntTable entryWords(block, "entryWords");
  IntTable entryRecordTable(block, "entryRecordTable");
  // With three entries to a page the start runs 1, 4, 7 and so on; F1 takes 4 back to 1, and from
  // 1 to -2, which ends the walk.
  while (*pageStart >= 1 && !IsReply(block, "replyCodeF2")) {
    SetUpPage();
    bool stored = false;
    // Looks at the companion slots too. The group is read in when at least one slot's number has a
    // record; otherwise the page stays as cleared.
    for (int k = 0; k <= groupSize; ++k) {
      if (entryRecordTable(entryWords(k, 0), kRecordColumn) != 0) stored = true;
    }
    if (stored) program_.LoadEntryGroup();
    // Must follow the load, or stored entries would be compared with blank slots and all be taken
    // as changed.
    KeepPageAnswers();
    WalkClassEntries();
    // The page is saved whichever reply ended it, F1 and F2 included, so entries already committed
    // on it are kept.
    program_.storage().SaveClassEntries();
    const int step = *pageLastSlot + 1;
    *pageStart = Word(*pageStart + (IsReply(block, "replyCodeF1") ? -step : step));
  }
  EndOfWalk();
}

// Puts an entry number in its slot and, on premises/operations, its linked companion in the
// matching slot of the upper half: with a last slot of 2, the companion of slot 1 goes to slot 4.
void EntryWalk::PlaceEntry(int slot, int entry) {
  Image& block = program_.block();
  IntTable entryWords(block, "entryWords");
  entryWords(slot, 0) = Word(entry);
  if (block.Int("sublineIndex") != 0) return;
  const int linked = block.Int("entryRecordTable", {entry, kLinkColumn});
  if (linked != 0) entryWords(block.Int("pageLastSlot") + slot + 1, 0) = Word(linked);
}

// Chooses the entry numbers of the next page. The first page gets provisional numbers, a step back
// gets earlier entries of the subline, and a step forward gets later ones. Record contents are not
// read here; the caller loads them afterwards.
void EntryWalk::SetUpPage() {
  Image& block = program_.block();
  IntTable entryWords(block, "entryWords");
  IntTable entryRecordTable(block, "entryRecordTable");
  const int s = block.Int("sublineIndex");
  const int last = block.Int("pageLastSlot");
  const int groupSize = block.Int("policyWords", {kEntryGroupSizeWord});
  const int entryCount = block.Int("policyWords", {kEntryCountWord});
  if (block.Int("pageStart") == 1 && entryWords(0, 0) == 0) {
    // With 4 entries counted and a last slot of 2, the slots get 5, 6 and 7; a number past the
    // capacity becomes 0.
    for (int k = 0; k <= last; ++k) entryWords(k, 0) = ProvisionalNumber(entryCount + 1 + k);
    return;
  }
  // Both ends of the old page are taken before the group is cleared. The highest number covers
  // companion slots as well, since a companion may carry a higher number than the entries of its
  // page.
  const int lo = entryWords(0, 0);
  int hi = 0;
  for (int k = 0; k <= groupSize; ++k) hi = std::max<int>(hi, entryWords(k, 0));
  program_.storage().ClearEntryGroup();
  ClearSuffixes();
  if (IsReply(block, "replyCodeF1")) {
    // Filled from the last slot downwards so that numbers still rise with the slots. If the
    // subline's entries before number 7 are 2 and 5, a page with last slot 2 gets 5 in slot 2 and
    // 2 in slot 1, and slot 0 stays as cleared.
    int k = last;
    for (int n = lo - 1; n >= 1 && k >= 0; --n) {
      if (entryRecordTable(n, kSublineColumn) != s) continue;
      PlaceEntry(k, n);
      --k;
    }
    return;
  }
  int k = 0;
  for (int n = hi + 1; n <= entryCount && k <= last; ++n) {
    if (entryRecordTable(n, kSublineColumn) != s) continue;
    PlaceEntry(k, n);
    ++k;
  }
  if (last > k) {
    int number = std::max(hi + 1, entryCount + 1);
    for (int slot = k; slot <= last; ++slot) entryWords(slot, 0) = ProvisionalNumber(number++);
  }
}

// Walks the slots of one page, entering at the last one after F1 and at the first otherwise. The
// loop does not move entryIndex itself; CommitWorkingEntry and EditCompanionEntry do, so the index
// must be read afresh on each pass.
void EntryWalk::WalkClassEntries() {
  Image& block = program_.block();
  IntTable entryIndex(block, "entryIndex");
  const int last = block.Int("pageLastSlot");
  *entryIndex = Word(IsReply(block, "replyCodeF1") ? last : 0);
  while (*entryIndex >= 0 && *entryIndex <= last && !IsReply(block, "replyCodeF2")) {
    program_.LoadWorkingEntry();
    SelectClassCode(program_);
    EnterClassEntry();
  }
}

void EntryWalk::EnterClassEntry() {
  Image& block = program_.block();
  const int k = block.Int("entryIndex");
  // The class selection has run since the loop tested these conditions, so the slot and the reply
  // are tested again before any field is asked.
  if (k < 0 || k > block.Int("pageLastSlot") || IsReply(block, "replyCodeF2")) return;
  RealTable classCodeBands(block, "classCodeBands");
  block.SetInt("workingWords", {ww::codeTextIndex},
               rating::ClassCodeBand(block.Real("workingReals", {wr::classCode}), classCodeBands));
  ClassEntrySteps();
}

void EntryWalk::ClassEntrySteps() {
  Image& block = program_.block();
  IntTable stepWords(block, "stepWords");
  // Premises/operations has a second step for the companion; the other sublines have the fields
  // alone.
  const int count = block.Int("sublineIndex") == 0 ? 2 : 1;
  const std::string f1 = block.Text("replyCodeF1");
  stepWords[step_word::entryStep] = rating::FirstStep(count, block.Text("replyText"), f1);
  while (rating::StepInRange(stepWords[step_word::entryStep], count)) {
    if (stepWords[step_word::entryStep] == 1) {
      EditClassEntryFields(program_);
      // A failed commit means that no entry number was left, so the companion step must not run
      // for an entry that was not stored.
      if (!CommitWorkingEntry()) return;
    } else {
      EditCompanionEntry();
    }
    stepWords[step_word::entryStep] = rating::NextStep(stepWords[step_word::entryStep], block.Text("replyText"), f1);
  }
}

// Stores the working entry and moves entryIndex to the next slot. F1 stores nothing, leaves the
// index alone and still returns true, so that the caller can step back; false is returned when a
// new entry gets no number.
bool EntryWalk::CommitWorkingEntry() {
  Image& block = program_.block();
  if (IsReply(block, "replyCodeF1")) return true;
  IntTable workingWords(block, "workingWords");
  IntTable policyWords(block, "policyWords");
  const int slot = block.Int("entryIndex");
  const int s = block.Int("sublineIndex");
  if (workingWords[ww::recordStatus] == 0) {
    // Worked out before a number is requested, so a bad mode raises its error before the storage
    // is asked for one.
    const std::int16_t status = NewStatus(block);
    const int number = program_.storage().NewEntryNumber();
    if (number == 0) {
      program_.machine().keyboard().WaitKey();
      // Answering F2 on the rater's behalf ends both the slot loop and the page loop.
      block.SetText("replyText", {}, block.Text("replyCodeF2"));
      return false;
    }
    workingWords[ww::recordStatus] = status;
    block.SetText("workingTexts", {wt::changeDate}, ChangeDate(block));
    workingWords[ww::ratingStepMask] = kAllSteps;
    // Counted once, on the first commit: the status set above is no longer 0 when the entry is
    // committed again. EndOfWalk uses the subline count to decide whether the subline has entries.
    policyWords[kActiveEntryCountWord] = Word(policyWords[kActiveEntryCountWord] + 1);
    IntTable sublineResultWords(block, "sublineResultWords");
    sublineResultWords(s, kSublineEntryCountColumn) = Word(sublineResultWords(s, kSublineEntryCountColumn) + 1);
    workingWords[ww::entryNumber] = Word(number);
    workingWords[ww::entrySubline] = Word(s);
  } else if (!(WorkingAnswers(slot) == loaded_[slot])) {
    // A stored entry answered differently is rated again in full, and one
    // carried from the term before counts as changed.
    workingWords[ww::ratingStepMask] = kAllSteps;
    const int status = workingWords[ww::recordStatus];
    // In mode 0, status 3 or 4 becomes 5, while 1 and 2 stay. In mode -1 the status is kept and
    // just the rating steps are set again.
    if (block.Int("returnPremiumMode") != kNoReturnPremium && (status == kCarried || status == kCarriedUnchanged)) {
      workingWords[ww::recordStatus] = kChanged;
    }
  }
  program_.StoreWorkingEntry();
  block.SetInt("entryIndex", {}, Word(slot + 1));
  return true;
}

// Edits, adds or drops the products companion of a premises entry. Subline, title and entryIndex
// are switched to the companion for the duration and put back at the end, because the shared field
// routines take their subline and slot from those words.
void EntryWalk::EditCompanionEntry() {
  Image& block = program_.block();
  IntTable entryIndex(block, "entryIndex");
  IntTable partnerSlot(block, "partnerSlot");
  IntTable entryWords(block, "entryWords");
  IntTable entryRecordTable(block, "entryRecordTable");
  IntTable workingWords(block, "workingWords");
  IntTable policyWords(block, "policyWords");
  block.SetInt("sublineIndex", {}, kCompanionSubline);
  block.SetText("titleText", {}, block.Text("sublineNames", {kCompanionSubline}));
  // Coming forward, the commit has already moved the index past the premises entry; coming back
  // with F1 it still points at it.
  if (!IsReply(block, "replyCodeF1")) *entryIndex = Word(*entryIndex - 1);
  *partnerSlot = Word(block.Int("pageLastSlot") + *entryIndex + 1);
  // Swaps the two slots. With a last slot of 2 and premises slot 0, entryIndex goes from 0 to 3
  // and partnerSlot from 3 to 0, so c is 0 and companion is 3.
  std::int16_t held = *entryIndex;
  *entryIndex = (*partnerSlot).Get();
  *partnerSlot = held;
  const int c = *partnerSlot;
  const int companion = *entryIndex;

  if (entryRecordTable(entryWords(companion, 0), kStatusColumn) == 0) {
    const int number = policyWords[kEntryCountWord] + 1;
    if (entryWords(c, kCompanionAnswerWord) == kHasCompanion && ProvisionalNumber(number) == 0) {
      // No row is left for a companion: the entry stays without one.
      ShowTableFull(program_);
      // Changing the answer here sends the code below into its branch for no companion.
      entryWords(c, kCompanionAnswerWord) = kNoCompanion;
    }
    entryWords(companion, 0) = ProvisionalNumber(number);
    // The premises entry's answers are still in the working set at this point; these four are
    // reset so that they do not pass to a new companion.
    workingWords[ww::transitionAnswer] = 2;
    workingWords[ww::exclusionAnswer] = 2;
    workingWords[ww::companionAnswer] = 0;
    workingWords[ww::linkedEntry] = 0;
  }
  program_.LoadWorkingEntry();

  const int answer = entryWords(c, kCompanionAnswerWord);
  if (answer == kHasCompanion) {
    CompanionEntrySequence();
    // The commit moved the index past the companion, so it is set back before the link words are
    // written. After F1 or a failed commit no link is made.
    if (CommitWorkingEntry() && !IsReply(block, "replyCodeF1")) {
      *entryIndex = Word(*entryIndex - 1);
      // Each entry holds the other's number. The words go straight into the group slots because
      // both entries have already been stored from the working set.
      entryWords(c, kLinkedEntryWord) = entryWords(*entryIndex, 0).Get();
      entryWords(*entryIndex, kLinkedEntryWord) = entryWords(c, 0).Get();
    }
    RenumberFreeSlots();
  } else if (answer == kNoCompanion) {
    IntTable sublineResultWords(block, "sublineResultWords");
    const int number = entryWords(companion, 0);
    // Decided before the status is cleared below. A companion that was never stored was not
    // counted, so the counts must not be lowered for it.
    const bool stored = number != 0 && entryRecordTable(number, kStatusColumn) != 0;
    if (stored) {
      // The companion no longer counts as an entry in use; when it is the
      // newest entry its number is free again as well.
      policyWords[kActiveEntryCountWord] = Word(policyWords[kActiveEntryCountWord] - 1);
      sublineResultWords(kCompanionSubline, kSublineEntryCountColumn) =
          Word(sublineResultWords(kCompanionSubline, kSublineEntryCountColumn) - 1);
      // With 8 entries counted, dropping companion 8 lowers the count to 7 and empties its slot;
      // dropping companion 5 leaves the count at 8, since higher numbers are still in use.
      if (number == policyWords[kEntryCountWord]) {
        policyWords[kEntryCountWord] = Word(policyWords[kEntryCountWord] - 1);
        entryWords(companion, 0) = 0;
      }
    }
    // Uses the number read earlier, as the slot may have been set to 0 just above.
    entryRecordTable(number, kStatusColumn) = 0;
    entryWords(c, kLinkedEntryWord) = 0;
    RenumberFreeSlots();
  }

  block.SetInt("sublineIndex", {}, 0);
  block.SetText("titleText", {}, block.Text("sublineNames", {0}));
  held = *entryIndex;
  *entryIndex = (*partnerSlot).Get();
  *partnerSlot = held;
  // Brings the premises entry back into the working set after the subline and the slots are
  // restored, so a step back with F1 shows that entry and not its companion.
  program_.LoadWorkingEntry();
  if (!IsReply(block, "replyCodeF1")) *entryIndex = Word(*entryIndex + 1);
}

// The fields asked for a companion; it has no step for a class code or description. The rate
// source is chosen before the rating and ratio steps, which come after it in the walk.
void EntryWalk::CompanionEntrySequence() {
  Image& block = program_.block();
  IntTable stepWords(block, "stepWords");
  const ProgramSeams& seams = program_.steps();
  const std::string f1 = block.Text("replyCodeF1");
  stepWords[step_word::companionStep] = rating::FirstStep(kCompanionSteps, block.Text("replyText"), f1);
  while (rating::StepInRange(stepWords[step_word::companionStep], kCompanionSteps)) {
    switch (stepWords[step_word::companionStep]) {
      case 1:
        AskClassOption(program_);
        break;
      case 2:
        ChooseTerritory(program_);
        break;
      case 3:
        EnterPremiumBase(program_);
        break;
      case 4:
        // Asks nothing: the last code suffix is copied to the companion's slot. The reply of the
        // neighbouring step stays in place, so the walk passes through in the direction it was
        // going.
        block.SetText("entryTexts2", {block.Int("entryIndex"), 1}, block.Text("lastCodeSuffix"));
        break;
      case 5:
        ChooseRateSource(program_);
        break;
      case 6:
        seams.RateClassEntry();
        break;
      case 7:
        seams.AskClassMinimum();
        break;
      case 8:
        seams.AskTransitionRatios();
        break;
      default:
        break;
    }
    stepWords[step_word::companionStep] =
        rating::NextStep(stepWords[step_word::companionStep], block.Text("replyText"), f1);
  }
}

// Renews the provisional numbers after a companion has taken or released one. If entry 5 in slot 0
// gets companion 6, slots 1 and 2, which had 6 and 7, become 7 and 8.
void EntryWalk::RenumberFreeSlots() {
  Image& block = program_.block();
  IntTable entryWords(block, "entryWords");
  const int c = block.Int("partnerSlot");
  const int last = block.Int("pageLastSlot");
  int number = block.Int("policyWords", {kEntryCountWord}) + 1;
  for (int j = c + 1; j <= last; ++j) {
    if (entryWords(j, 2) == 0) entryWords(j, 0) = ProvisionalNumber(number++);
  }
  const int companion = last + c + 1;
  // A companion slot without a stored record gives up its number; otherwise SetUpPage would count
  // it in the highest number of the page.
  if (block.Int("entryRecordTable", {entryWords(companion, 0), kStatusColumn}) == 0) entryWords(companion, 0) = 0;
}

// Records the outcome of the walk in the step words and gives a first status to sublines that now
// have entries. A premises walk can mark products too, through its companions.
void EntryWalk::EndOfWalk() {
  Image& block = program_.block();
  const rating::BuildRules& rules = program_.rules();
  IntTable stepWords(block, "stepWords");
  IntTable policyWords(block, "policyWords");
  IntTable sublineResultWords(block, "sublineResultWords");
  const int s = block.Int("sublineIndex");
  const bool ownEntries = sublineResultWords(s, kSublineEntryCountColumn) != 0;
  const bool companions = s == 0 && sublineResultWords(kCompanionSubline, kSublineEntryCountColumn) != 0;
  // These builds end the walk of a subline without entries with the F1 code
  // it was left with, so the subline step machine steps back.
  const bool ends = !rules.WalkEndNeedsEntries || ownEntries || companions;
  if (ends) {
    stepWords[step_word::sublineSetupDone] = 1;
    block.SetText("replyText", {}, "");
  }
  auto mark = [&](int t) {
    // A subline that already has a status keeps it, together with its date and its selection bit.
    if (policyWords[t] != 0) return;
    if (rules.SublineStatusByReturnPremium) {
      policyWords[t] = NewStatus(block);
    } else {
      policyWords[t] = Word(block.Int("policyKind") == kFullTermPolicy ? 1 : 2);
    }
    stepWords[step_word::selectionMask] = rating::SetBit(stepWords[step_word::selectionMask], t);
    block.SetText("policyTexts", {t}, ChangeDate(block));
  };
  if (ownEntries) mark(s);
  if (companions) mark(kCompanionSubline);
  const int action = block.Int("actionNumber");
  if (ends && action != 0) {
    // Actions are numbered from 1 and bits from 0, so action 3 sets bit 2; action 0 sets none.
    stepWords[step_word::policyChangeWord] = rating::SetBit(stepWords[step_word::policyChangeWord], action - 1);
  }
}

}  // namespace glrate::class_entry
