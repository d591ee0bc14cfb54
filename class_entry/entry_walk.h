// The walk in which the rater adds class entries to the current subline, one
// page (entry group) at a time, and may step back over the entries just added
// and the latest earlier ones. Every slot of a page asks for its
// classification and then runs the class entry step machine: the fields and,
// on premises/operations, the entry's products companion on subline 1. A
// page is written when it is left; the end of the walk marks the sublines
// that have entries as set up.
#pragma once

#include <array>
#include <cstdint>

#include "class_entry/class_entry_program.h"

namespace glrate::class_entry {

// The whole walk of sublineIndex. Called by the subline step machine and by
// the subline action that adds entries.
void SublineClassEntries(ClassEntryProgram& program);

// The walk's routines, one object per walk: what it keeps besides the block
// is what each slot of the page held when the page was read, so that a
// stored entry whose answers change is rated again.
class EntryWalk {
 public:
  explicit EntryWalk(ClassEntryProgram& program);

  void SublineClassEntries();
  // Numbers the slots of the page at pageStart: new numbers after the last
  // entry, or the subline's entries behind (forwards) or before (after F1)
  // the page that was shown.
  void SetUpPage();
  void WalkClassEntries();
  void EnterClassEntry();
  void ClassEntrySteps();
  // The entry of the working set into its slot, numbered when new; the slot
  // index moves on. False when a new entry found entryRecordTable full (the
  // reply is then the F2 code, which ends the walk).
  bool CommitWorkingEntry();
  void EditCompanionEntry();
  void CompanionEntrySequence();
  void RenumberFreeSlots();
  void EndOfWalk();
  // Keeps what each slot of the page holds as the page is read, to tell at
  // a commit whether a stored entry was answered differently.
  void KeepPageAnswers();

 private:
  // What the rater answers for an entry, as a slot holds it.
  struct Answers {
    float classCode = 0, oldExposure = 0, exposure = 0, minimumRatio = 0, maximumRatio = 0;
    float baseRate = 0, entryMinimum = 0, exclusionRate = 0, excess = 0;
    std::array<std::int16_t, 13> words{};
    std::string description, territoryName, letter, suffix;
    bool operator==(const Answers&) const = default;
  };
  Answers SlotAnswers(int slot);
  Answers WorkingAnswers(int slot);
  // The next number for a slot of a new entry; 0 past the table's last row.
  std::int16_t ProvisionalNumber(int number) const;
  void PlaceEntry(int slot, int entry);
  void ClearSuffixes();

  ClassEntryProgram& program_;
  std::array<Answers, 6> loaded_{};
};

}  // namespace glrate::class_entry
