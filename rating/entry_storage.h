// The class entry storage both programs share: the entry group (slots
// 0..groupSize of the hand-over block's entry tables) moved to and from the
// policy work file through entryRecordTable. Each entry keeps two records,
// its ClassEntryRecord and its ClassEntryTextRecord; a record number, once
// given out from lastRecordNumber, is never given out again. What differs
// between the programs (the worksheet's change dates, its progress header)
// stays with each program.
#pragma once

#include <cstdint>

#include <functional>

#include "handover/image.h"
#include "handover/views.h"
#include "platform/channels.h"
#include "platform/console.h"
#include "rating/build_rules.h"
#include "rating/policy_words.h"
#include "rating/step_words.h"
#include "rating/work_file_records.h"
#include "rating/working_set.h"

namespace glrate::rating {

// Hand-over block words the storage reads or writes.
inline constexpr int kReadTitle = 32;             // substText titles of the status line
inline constexpr int kWriteTitle = 31;
inline constexpr int kDeleteTitle = 30;

// Columns of entryRecordTable.
inline constexpr int kRecordColumn = 0;
inline constexpr int kSublineColumn = 1;
inline constexpr int kStatusColumn = 2;
inline constexpr int kLinkColumn = 3;
inline constexpr int kTextRecordColumn = 4;

// Words of a group slot.
inline constexpr int kCompanionAnswerWord = working_word::companionAnswer;
inline constexpr int kLinkedEntryWord = working_word::linkedEntry;
inline constexpr std::int16_t kHasCompanion = 1;
inline constexpr std::int16_t kNoCompanion = 2;

// The progress line of the entry in slot entryIndex, under the title
// substText (progressTitle); nothing unless progressDisplay is 1.
void ShowEntryStatus(handover::Image& block, platform::Console& console);
// The header above the progress lines: the program's screen title, the
// heading and the "Action" line; nothing unless progressDisplay is 1.
void ShowActionHeader(handover::Image& block, platform::Console& console,
                      const std::function<void()>& showScreenTitle);

class EntryStorage {
 public:
  EntryStorage(handover::Image& block, platform::Channels& channels, const BuildRules& rules,
              platform::Console& console);

  // The entry of slot entryIndex from its records; nothing when the entry
  // has no record number.
  void ReadClassEntry();
  // The entry of slot entryIndex onto its records, allocating them first
  // when it has none.
  void WriteClassEntry();
  // The stored entry of slot entryIndex blanked out, its partner unlinked on
  // file and, for a subline-0 entry, in the group.
  void DeleteClassEntry();
  // ReadClassEntry over slots 0..groupSize whose entry has a record.
  void LoadEntryGroup();
  // Slots 0..groupSize with an entry: deleted when its table status is 0,
  // written otherwise; entryIndex := 0 at the end.
  void SaveClassEntries();
  // ClearClassEntries over slots 0..groupSize.
  void ClearEntryGroup();

  // The next record number from lastRecordNumber, which is raised to it.
  int AllocateRecord();

  // Runs in WriteClassEntry once the slot holds the entry's table status and
  // before the record is packed: where a program stamps what it adds.
  std::function<void(int slot)> BeforePack;

 protected:
  void PatchPartner(int partner);
  void ShowStatus();
  // secondColumnFlag where the build's block has it, else 0.
  std::int16_t SecondColumn();

 private:
  // The slot's rule bits and carried values, which only the entry records
  // hold besides the block's group tables.
  EntrySlotExtras ExtrasOf(int slot);
  void KeepExtras(int slot, const EntrySlotExtras& extras);

  static constexpr int kGroupSlots = 6;

 protected:
  handover::Image& block_;
  platform::Channels& channels_;
  const BuildRules& rules_;
  platform::Console& console_;
  RecordVariant variant_;
  // Views looked up once: the storage runs for every entry of a policy.
  EntryGroupTables group_;
  handover::IntTable entryRecordTable_;
  handover::IntTable policyWords_;
  handover::IntTable stepWords_;
  handover::IntTable entryIndex_;
  handover::IntTable entryRuleBits_;
  handover::RealTable entryCarriedValues_;
  handover::IntTable secondColumnFlag_;
  handover::TextTable substText_;
  handover::IntTable screenColors_;
};

}  // namespace glrate::rating
